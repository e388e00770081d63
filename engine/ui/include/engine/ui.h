#pragma once
/// Screen-space user interface: canvases, rects, images, texts and widgets (button, toggle,
/// drop-down, slider), plus the pointer routing that turns this frame's touches into handler
/// calls. Everything here is plain state; a renderer walks the canvases later.
///
/// Coordinates: screen pixels from the bottom-left corner, y up (the same as touches). A canvas
/// lays out in canvas units from a 1280×720 reference and scales to the screen.
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/engine.h"
#include "engine/input.h"

namespace eng {

class Input;
class UiModule;

/// An axis-aligned rectangle, min corner and max corner.
struct UiBox {
    Vec2 min{0};
    Vec2 max{0};
    Vec2 size() const { return max - min; }
    Vec2 center() const { return (min + max) * 0.5f; }
    bool contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
};

/// The root of a piece of UI. Its rect is the whole screen; UiRects below it lay out inside it.
class Canvas : public Component {
    ENGINE_COMPONENT(Canvas)
public:
    /// Higher sort orders draw later and so are hit first; equal orders: later-made canvas first.
    int sortOrder = 0;
    Vec2 referenceResolution{1280, 720};
    /// 0 scales with the screen width, 1 with the height, in between blends (logarithmically).
    float matchWidthOrHeight = 0;

    void describe(Fields& f) override;
    void onEnable() override;
    void onDisable() override;

    /// Canvas units → pixels.
    float scaleFactor() const;
    /// The screen in canvas units.
    UiBox canvasBox() const;

private:
    friend class UiModule;
    uint64_t m_enableOrder = 0;
};

/// Layout of a UI object inside its parent's rect (or the canvas).
class UiRect : public Component {
    ENGINE_COMPONENT(UiRect)
public:
    /// Fractions of the parent rect; equal min and max pin a point, different ones stretch.
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    /// Fraction of this rect that sits on the anchor point (plus anchoredPosition).
    Vec2 pivot{0.5f, 0.5f};
    /// Size added to the anchors' span (the size itself when the anchors meet).
    Vec2 sizeDelta{100, 100};
    /// Pivot's offset from the anchor point, in canvas units.
    Vec2 anchoredPosition{0, 0};

    /// Scene files give each of these as [x, y, 0].
    void describe(Fields& f) override;

    /// This rect in canvas units (the canvas's own box is 0,0 to screen / scale).
    UiBox canvasRect() const;
    /// This rect in screen pixels, bottom-left origin, y up.
    UiBox screenRect() const;
    /// Size in canvas units.
    Vec2 rectSize() const { return canvasRect().size(); }
    /// The canvas this rect lays out in (nearest ancestor-or-self), null when none.
    Canvas* canvas() const;

    /// Lays out a child box from a parent box (both in canvas units).
    UiBox layout(const UiBox& parent) const;
};

/// Something drawn: a colour and a separate fade multiplier. Neither alpha affects hit tests.
class Graphic : public Component {
public:
    Color color{1, 1, 1, 1};
    /// Whether touches stop here (and so reach this object's handlers).
    bool raycastTarget = true;

    /// Animates the fade multiplier from its current value to `alpha` over `duration` seconds
    /// (scaled time, or real time with ignoreTimeScale). A new request replaces the old one.
    void crossFadeAlpha(float alpha, float duration, bool ignoreTimeScale);
    float fadeAlpha() const { return m_fadeAlpha; }
    /// Sets the multiplier at once and stops any running fade.
    void setFadeAlpha(float a);
    bool isFading() const { return m_fadeDuration > 0; }
    /// Colour the renderer draws: colour with its alpha times the fade multiplier.
    Color drawColor() const { return {color.r, color.g, color.b, color.a * m_fadeAlpha}; }

    void update() override;

protected:
    void describeGraphic(Fields& f);

private:
    float m_fadeAlpha = 1;
    float m_fadeFrom = 1, m_fadeTo = 1;
    float m_fadeDuration = 0, m_fadeElapsed = 0;
    bool m_fadeRealtime = false;
};

/// An image: a sprite by name, drawn whole or partly filled.
class Image : public Graphic {
    ENGINE_COMPONENT(Image)
public:
    enum class Type { Simple, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial360 };
    /// Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial360: 0 bottom, 1 right,
    /// 2 top, 3 left.
    std::string sprite;
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;
    bool fillClockwise = true;

    float fillAmount() const { return m_fillAmount; }
    /// Clamped to [0, 1].
    void setFillAmount(float v);

    void describe(Fields& f) override;
    void awake() override;

private:
    float m_fillAmount = 1;
};

/// A line of text in any script (UTF-8). Not a raycast target unless asked.
class Text : public Graphic {
    ENGINE_COMPONENT(Text)
public:
    enum class Align {
        UpperLeft,
        UpperCenter,
        UpperRight,
        MiddleLeft,
        MiddleCenter,
        MiddleRight,
        LowerLeft,
        LowerCenter,
        LowerRight
    };
    std::string text;
    int fontSize = 24;
    Align alignment = Align::MiddleCenter;

    Text() { raycastTarget = false; }
    void describe(Fields& f) override;
};

// --- pointer handlers: a component implements the ones it wants ---------------------------

struct PointerEvent {
    int fingerId = 0;
    Vec2 position{0};
    Vec2 delta{0};
    /// The object the touch hit at this moment (null over nothing).
    SceneObject* hit = nullptr;
};

class PointerDownHandler {
public:
    virtual ~PointerDownHandler() = default;
    virtual void onPointerDown(const PointerEvent& e) = 0;
};
/// Up goes to the object that got the down, if it is still active.
class PointerUpHandler {
public:
    virtual ~PointerUpHandler() = default;
    virtual void onPointerUp(const PointerEvent& e) = 0;
};
class PointerEnterHandler {
public:
    virtual ~PointerEnterHandler() = default;
    virtual void onPointerEnter(const PointerEvent& e) = 0;
};
class PointerExitHandler {
public:
    virtual ~PointerExitHandler() = default;
    virtual void onPointerExit(const PointerEvent& e) = 0;
};
/// Released over the same object that got the down.
class PointerClickHandler {
public:
    virtual ~PointerClickHandler() = default;
    virtual void onPointerClick(const PointerEvent& e) = 0;
};
/// Moves while pressed go to the object that got the down.
class PointerDragHandler {
public:
    virtual ~PointerDragHandler() = default;
    virtual void onPointerDrag(const PointerEvent& e) = 0;
};

// --- widgets ---------------------------------------------------------------------------------

/// Base of the widgets a user can operate. Not interactable: pointer input does nothing, code
/// can still set values.
class Selectable : public Component {
public:
    bool interactable = true;
    /// Interactable, enabled and on an active object.
    bool operable() const { return interactable && isActiveAndEnabled(); }

protected:
    void describeSelectable(Fields& f) { f.field("interactable", interactable); }
};

/// A push button: a press fires on release over the same active, interactable button.
class Button : public Selectable, public PointerDownHandler, public PointerUpHandler, public PointerClickHandler {
    ENGINE_COMPONENT(Button)
public:
    /// Scene-file click entries, each "object/path:Operation"; the operation is called by name on
    /// the first component of that (active) object that has it.
    std::vector<std::string> onClickCalls;

    /// Adds a C++ click handler; returns its id for removeOnClick.
    int addOnClick(std::function<void()> fn);
    void removeOnClick(int id);
    /// Runs every handler (C++ first, then the scene entries), as a press does.
    void click();
    bool isPressed() const { return m_pressed; }

    void describe(Fields& f) override;
    void onPointerDown(const PointerEvent&) override;
    void onPointerUp(const PointerEvent&) override;
    void onPointerClick(const PointerEvent&) override;
    void onDisable() override { m_pressed = false; }

private:
    std::vector<std::pair<int, std::function<void()>>> m_onClick;
    int m_nextId = 1;
    bool m_pressed = false;
};

/// Runs a widget's scene-file entries, each "object/path:Operation": the operation is called by
/// name on the first component of that (active) object that has it, with `value` as its argument
/// (null: none). A malformed entry or a missing object or operation logs the widget, the field
/// and the entry, and the rest still run.
void runSceneCalls(Component& self, std::string_view field, const std::vector<std::string>& entries,
                   const std::string* value);

/// Whether a touch of this frame in `phase` lies on the object's on-screen rectangle (its UiRect
/// laid out in screen pixels, so it holds on any screen size and canvas scale). `firstOnly` looks
/// at the first touch alone. False for an object without a UiRect.
bool touchOnRect(const Input& input, const SceneObject& obj, TouchPhase phase, bool firstOnly = false);

class Toggle;

/// Toggles in one group: at most one is on (exactly one unless allowSwitchOff).
class ToggleGroup : public Component {
    ENGINE_COMPONENT(ToggleGroup)
public:
    bool allowSwitchOff = false;
    void describe(Fields& f) override { f.field("allowSwitchOff", allowSwitchOff); }
    /// Members that are on an active object and enabled.
    std::vector<Toggle*> activeMembers() const;

private:
    friend class Toggle;
    std::vector<Ref<Toggle>> m_members;
};

class Toggle : public Selectable, public PointerClickHandler {
    ENGINE_COMPONENT(Toggle)
public:
    Ref<ToggleGroup> group;
    /// Shown while on (a renderer draws it); activated and deactivated with the value.
    Ref<SceneObject> checkmark;
    /// Scene-file entries "object/path:Operation" called on every change with the new state
    /// ("1" on, "0" off; an operation taking a bool reads it as such).
    std::vector<std::string> onValueChangedCalls;

    bool isOn() const { return m_isOn; }
    /// Fires value-changed at once, only when the value changes; turns group mates off.
    void setIsOn(bool on);
    void setGroup(ToggleGroup* g);
    int addOnValueChanged(std::function<void(bool)> fn);

    void describe(Fields& f) override;
    void onEnable() override;
    void onDisable() override;
    void onPointerClick(const PointerEvent&) override;

private:
    void apply(bool on, bool notify);
    std::vector<std::function<void(bool)>> m_onChanged;
    bool m_isOn = false;
    ToggleGroup* m_registered = nullptr;
};

/// A value between min and max, set by code or by pressing and dragging along its rect.
class Slider : public Selectable, public PointerDownHandler, public PointerDragHandler {
    ENGINE_COMPONENT(Slider)
public:
    enum class Direction { LeftToRight, BottomToTop };
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    Direction direction = Direction::LeftToRight;
    /// Scene-file entries "object/path:Operation" called on every change with the new value.
    std::vector<std::string> onValueChangedCalls;
    /// A filled image that shows the value (its fill amount follows the normalised value).
    Ref<Image> fill;

    float value() const { return m_value; }
    /// Clamped to [min, max] (rounded when wholeNumbers); fires value-changed only on a change.
    void setValue(float v);
    float normalizedValue() const;
    void setNormalizedValue(float t);
    int addOnValueChanged(std::function<void(float)> fn);

    void describe(Fields& f) override;
    void awake() override;
    void onPointerDown(const PointerEvent& e) override;
    void onPointerDrag(const PointerEvent& e) override;

private:
    float fit(float v) const;
    void fromPointer(Vec2 p);
    std::vector<std::function<void(float)>> m_onChanged;
    float m_value = 0;
};

/// A closed box showing one option; a press opens a list of the options above everything else
/// on its canvas, a press on an option selects it, a press anywhere else closes the list.
class Dropdown : public Selectable, public PointerClickHandler {
    ENGINE_COMPONENT(Dropdown)
public:
    std::vector<std::string> options;
    /// Shows the chosen option's text, if set.
    Ref<Text> captionText;
    /// Scene-file entries "object/path:Operation" called on every change with the new index.
    std::vector<std::string> onValueChangedCalls;

    int value() const { return m_value; }
    /// Clamped to the options; fires value-changed only on a change.
    void setValue(int v);
    int addOnValueChanged(std::function<void(int)> fn);
    bool isOpen() const { return static_cast<bool>(m_list); }
    void open();
    void close();
    /// The open list's option objects in order (empty when closed).
    std::vector<SceneObject*> optionObjects() const;

    void describe(Fields& f) override;
    void awake() override;
    void onDisable() override { close(); }
    void onPointerClick(const PointerEvent&) override;

private:
    friend class DropdownItem;
    friend class DropdownBlocker;
    void refreshCaption();
    std::vector<std::function<void(int)>> m_onChanged;
    int m_value = 0;
    Ref<SceneObject> m_list;  // blocker + items, built while open
};

/// One option of an open drop-down list.
class DropdownItem : public Component, public PointerClickHandler {
    ENGINE_COMPONENT(DropdownItem)
public:
    Ref<Dropdown> owner;
    int index = 0;
    void onPointerClick(const PointerEvent&) override;
};

/// The full-canvas catcher behind an open list: a press on it closes the list.
class DropdownBlocker : public Component, public PointerClickHandler {
    ENGINE_COMPONENT(DropdownBlocker)
public:
    Ref<Dropdown> owner;
    void onPointerClick(const PointerEvent&) override;
};

// --- the module ------------------------------------------------------------------------------

/// Hit testing and pointer routing. Runs in phase 1 after the Input module (installSimModules
/// adds Input first).
class UiModule : public EngineModule {
public:
    explicit UiModule(Engine& e) : m_engine(&e) {}

    /// Screen size in pixels, set by the platform; 1280×720 headless.
    Vec2 screenSize() const { return m_screen; }
    void setScreenSize(Vec2 px);

    /// The front-most active raycast-target graphic under `p` (pixels), null over nothing.
    SceneObject* hitTest(Vec2 p) const;
    /// The same for many points with one walk of the canvases (out[i] for points[i]).
    void hitTestMany(const std::vector<Vec2>& points, std::vector<SceneObject*>& out) const;
    /// Whether a touch still held (or ended this frame) began over a raycast target.
    bool touchOwnedByUi(int fingerId) const;

    /// The selected object (a widget that got a press, or set by code); null when none.
    SceneObject* currentSelection() const;
    /// Its name, or the empty text.
    std::string currentSelectionName() const;
    void setSelection(SceneObject* obj);

    /// Active canvases, front-most first.
    std::vector<Canvas*> canvasesFrontToBack() const;

    void inputPhase() override;
    void sceneUnloading() override;

private:
    friend class Canvas;
    struct Target {
        Graphic* graphic;
        UiBox box;  // pixels
    };
    struct Finger {
        int id;
        Ref<SceneObject> press;  // got the down (down or click handler)
        Ref<SceneObject> hover;  // entered
        Ref<SceneObject> drag;
        bool overUi = false;
        bool seen = false;
    };
    static constexpr uint8_t kKindGraphic = 1, kKindRect = 2;
    uint8_t kindOf(const Component& c) const;
    void walk(const SceneObject& o, const UiBox& parentBox, bool isRoot, float scale) const;
    void collectTargets(std::vector<Target>& out) const;
    void routeTouch(Finger& f, const Touch& t, SceneObject* hit);
    void setHover(Finger& f, SceneObject* obj, const PointerEvent& e);

    Engine* m_engine = nullptr;
    Vec2 m_screen{1280, 720};
    std::vector<Ref<Canvas>> m_canvases;
    uint64_t m_canvasOrder = 0;
    std::vector<Finger> m_fingers;
    std::unordered_map<int, size_t> m_fingerIndex;  // finger id -> index in m_fingers
    Ref<SceneObject> m_selection;
    mutable std::vector<Target> m_scratch;
    mutable std::vector<Target> m_drawn;
    mutable std::vector<std::pair<const TypeInfo*, uint8_t>> m_kinds;
};

/// The nearest ancestor-or-self of `obj` with an active, enabled component implementing H.
template <class H>
H* findHandler(SceneObject* obj, SceneObject** where = nullptr) {
    for (SceneObject* o = obj; o; o = o->parent()) {
        for (auto& c : o->components()) {
            if (!c->isActiveAndEnabled()) continue;
            if (auto* h = dynamic_cast<H*>(c.get())) {
                if (where) *where = o;
                return h;
            }
        }
    }
    return nullptr;
}

}  // namespace eng
