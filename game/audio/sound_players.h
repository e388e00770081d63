#pragma once
// Small sound volumes and players: ambience switches, the night-sound triggers, the forest
// sound, a floor-contact sound, the generator, the ending's sound, pause-all, a plain music
// player and the sword-and-pain effects.
#include <string>

#include "engine/engine.h"

/// When the player enters: `fadeDown` on Sound1's ambience, `fadeUp` on Sound2's.
class fadeBGsounds : public eng::Behaviour {
    ENGINE_COMPONENT(fadeBGsounds)
public:
    eng::Ref<eng::SceneObject> Sound1, Sound2;
    void describe(eng::Fields& f) override;
    void onTriggerEnter(eng::Collider& other) override;
};

/// The same, and it switches the landing volume on.
class fadeBGsoundsBR : public eng::Behaviour {
    ENGINE_COMPONENT(fadeBGsoundsBR)
public:
    eng::Ref<eng::SceneObject> Sound1, Sound2, landSoundTrigger;
    void describe(eng::Fields& f) override;
    void onTriggerEnter(eng::Collider& other) override;
};

class TriggerNightSoundHigh : public eng::Behaviour {
    ENGINE_COMPONENT(TriggerNightSoundHigh)
public:
    eng::Ref<eng::SceneObject> nightSoundHolder;  // has FadeNightSound
    void describe(eng::Fields& f) override;
    void onTriggerEnter(eng::Collider& other) override;
};

class TriggerNightSoundLow : public eng::Behaviour {
    ENGINE_COMPONENT(TriggerNightSoundLow)
public:
    eng::Ref<eng::SceneObject> nightSoundHolder;  // has FadeNightSound
    void describe(eng::Fields& f) override;
    void onTriggerEnter(eng::Collider& other) override;
};

/// When the player enters: the forest sound object comes on for 30 s.
class triggerForestSound : public eng::Behaviour {
    ENGINE_COMPONENT(triggerForestSound)
public:
    eng::Ref<eng::SceneObject> soundHolder;
    void describe(eng::Fields& f) override;
    void onTriggerEnter(eng::Collider& other) override;
    eng::Routine SwitchOffLater();
};

/// A falling object that sounds on the floor without calling the enemy.
class onlySound : public eng::Behaviour {
    ENGINE_COMPONENT(onlySound)
public:
    std::string ObjectLjud;
    void describe(eng::Fields& f) override;
    void onTriggerEnter(eng::Collider& other) override;
    void onCollisionEnter(const eng::Collision& c) override;

private:
    void touched(const eng::SceneObject& other);
};

class generatorSound : public eng::Behaviour {
    ENGINE_COMPONENT(generatorSound)
public:
    std::string generatorStart;
    void describe(eng::Fields& f) override;
    void startGen();
    void runGen();
    eng::Routine genTimer();
};

class endSound : public eng::Behaviour {
    ENGINE_COMPONENT(endSound)
public:
    std::string playerEnd;
    void describe(eng::Fields& f) override;
    void start() override;
    void startEndSound();
};

class StopAllSound : public eng::Behaviour {
    ENGINE_COMPONENT(StopAllSound)
public:
    void describe(eng::Fields& f) override;
    void stopSounds();
    void startSounds();
};

class PlayMusic : public eng::Behaviour {
    ENGINE_COMPONENT(PlayMusic)
public:
    void describe(eng::Fields& f) override;
    void start() override;
    void fadeUp();
    void fadeDown();
    void stopAudio();
};

class soundEffects2 : public eng::Behaviour {
    ENGINE_COMPONENT(soundEffects2)
public:
    std::string sword, pain, die;
    void describe(eng::Fields& f) override;
    void start() override;
    void swordSwing();
    void ilvanePain();
    void ilvaneDie();

private:
    void playClip(const std::string& clip);
};

/// The menu's music holder: plays its source when music is on ("musikOnOff" 0), and switches it.
class stopMusik : public eng::Behaviour {
    ENGINE_COMPONENT(stopMusik)
public:
    int musicOnOff = 0;  // the stored value read when the object started
    void describe(eng::Fields& f) override;
    void start() override;
    void turnOn();
    void turnOff();
};
