#pragma once
// The game's shared helper: clip operations by partial name, child lookup, smooth turning,
// find-or-create singletons and the current UI selection.
#include <string>
#include <string_view>

#include "engine/clip_player.h"
#include "engine/engine.h"

class MyHelper {
public:
    /// The name of the first clip of `player`, in its own order, whose name contains `text`;
    /// the empty text when none does (or there is no player).
    static std::string getAnimationName(const eng::ClipPlayer* player, std::string_view text);

    // The same operation of the player on the clip getAnimationName finds. A missing player or
    // no matching clip does nothing (the empty name plays nothing and never reads as playing).
    static void PlayAnim(eng::ClipPlayer* player, std::string_view text);
    static void StopAnim(eng::ClipPlayer* player, std::string_view text);
    /// Cross-fades with the engine's default fade time.
    static void CrossFade(eng::ClipPlayer* player, std::string_view text);
    /// The clip's state (speed, normalised time, weight), or null when no clip matches.
    static eng::ClipState* AnimState(eng::ClipPlayer* player, std::string_view text);
    static bool IsPlaying(const eng::ClipPlayer* player, std::string_view text);

    // Overloads taking the object that carries the player.
    static void PlayAnim(eng::SceneObject* holder, std::string_view text) { PlayAnim(playerOf(holder), text); }
    static void StopAnim(eng::SceneObject* holder, std::string_view text) { StopAnim(playerOf(holder), text); }
    static void CrossFade(eng::SceneObject* holder, std::string_view text) { CrossFade(playerOf(holder), text); }
    static eng::ClipState* AnimState(eng::SceneObject* holder, std::string_view text) {
        return AnimState(playerOf(holder), text);
    }
    static bool IsPlaying(eng::SceneObject* holder, std::string_view text) { return IsPlaying(playerOf(holder), text); }

    /// The direct child named `name`; else, for each child in order, a depth-first search of its
    /// descendants; null when nothing matches. Inactive children count.
    static eng::SceneObject* FindChild(const eng::SceneObject* parent, std::string_view name);
    /// The component of class T on the child FindChild finds, or null.
    template <class T>
    static T* FindChild(const eng::SceneObject* parent, std::string_view name) {
        eng::SceneObject* c = FindChild(parent, name);
        return c ? c->getComponent<T>() : nullptr;
    }

    /// Turns `obj` toward the look rotation of `direction`, interpolating by frame time × rate;
    /// a direction of squared length below 1e-10 leaves it unchanged.
    static void LookAtTarget(const eng::Vec3& direction, eng::SceneObject* obj, float rate);

    /// The existing component of class T among the loaded objects, else a new object named after
    /// the class carrying a new T, kept alive across scene loads.
    template <class T>
    static T& Create(eng::Engine& e) {
        if (T* t = e.findObjectOfType<T>()) return *t;
        eng::SceneObject& o = e.createObject(T::staticType().name);
        e.keepAlive(o);
        return *o.addComponent<T>();
    }

    /// The name of the user-interface object currently selected, or the empty text.
    static std::string EventSystemCurrentObj(eng::Engine& e);

private:
    static eng::ClipPlayer* playerOf(eng::SceneObject* holder) {
        return holder ? holder->getComponent<eng::ClipPlayer>() : nullptr;
    }
};
