/*
 * Moves the volume of each fader's own AudioSource by a rate times deltaTime() per frame; fades
 * with a target snap to it once they pass it. Flags carry the state between frames: some are
 * requests, others remember that a target was reached or that play() has run. The hunt and teddy
 * faders share alarmMusicStep(), while fadeMusic and FadeHuntMusic share playStopRule().
 * FadeHuntMusic also sets momHunting on the fadeMusic found through musicHolder, which makes the
 * main music give way.
 */
#include "audio/music_faders.h"

#include "engine/audio_source.h"

using namespace eng;

namespace {
// The fader's own source; a missing one makes the step wait (flags stay as they are).
AudioSource* sourceOf(Component& c) { return c.getComponent<AudioSource>(); }

// Rates are volume per second. Neither helper knows a fader's target, so callers that have one
// test and snap after the step.
void rise(AudioSource& s, float rate, float dt) { s.setVolume(s.volume() + rate * dt); }
void fall(AudioSource& s, float rate, float dt) { s.setVolume(s.volume() - rate * dt); }
}  // namespace

// --- hunt and teddy music ------------------------------------------------------------------
namespace {
// The alarm-music rules both faders share; the teddy fader has no blow and no knock-out, so it
// passes null for those flags. The first rule that matches runs.
void alarmMusicStep(AudioSource& s, float dt, bool& playerCaught, bool* vorlaSmackPlayer, bool* vorlaDead,
                    bool& startFade, bool& musicOn, bool& startMusic) {
    // A null pointer counts as a flag that is not set, so the teddy fader gets the slow rate
    // below.
    const bool blow = vorlaSmackPlayer && *vorlaSmackPlayer;
    if (playerCaught || (vorlaDead && *vorlaDead)) {
        // A capture (fast after a blow) or a knock-out fades the music out and clears its trigger.
        musicOn = startMusic = false;
        // From 0.7, the fast rate reaches silence in about 0.67 s and the slow one in 14 s.
        fall(s, playerCaught && blow ? 1.05f : 0.05f, dt);
        if (s.volume() <= 0) {
            // Saved before playerCaught is cleared, because it decides which other flag is
            // cleared. With a capture and a knock-out both set, the capture is settled first and
            // vorlaDead on the next frame.
            const bool capture = playerCaught;
            // A trigger left raised would start the music again on the next frame.
            startFade = false;
            s.setVolume(0);
            s.stop();
            playerCaught = false;
            if (capture && vorlaSmackPlayer) *vorlaSmackPlayer = false;
            if (!capture && vorlaDead) *vorlaDead = false;
        }
    } else if (startFade) {
        // musicOn means the rise is done: 0 to 0.7 takes 3.5 s, and after that the volume is left
        // alone.
        if (!musicOn) {
            rise(s, 0.2f, dt);
            if (s.volume() >= 0.7f) {
                s.setVolume(0.7f);
                musicOn = true;
            }
        }
        // Keeps play() to one call per hunt instead of one per frame; the other two branches lower
        // the flag again.
        if (!startMusic) {
            startMusic = true;
            s.play();  // from the beginning: a hunt that starts again restarts the music
        }
    } else {
        // With both flags cleared, a startFade raised during this fade climbs from the volume
        // reached so far. Left to run, the fall from 0.7 takes 7 s.
        musicOn = startMusic = false;
        fall(s, 0.1f, dt);
        if (s.volume() <= 0) {
            s.setVolume(0);
            s.stop();
        }
    }
}
}  // namespace

void fadeUpDownVorlaHunt::describe(Fields& f) {
    f.field("playerCaught", playerCaught);
    f.field("vorlaSmackPlayer", vorlaSmackPlayer);
    f.field("vorlaDead", vorlaDead);
    f.field("startFade", startFade);
    f.field("musicOn", musicOn);
    f.field("startMusic", startMusic);
}

void fadeUpDownVorlaHunt::update() {
    if (AudioSource* s = sourceOf(*this))
        alarmMusicStep(*s, deltaTime(), playerCaught, &vorlaSmackPlayer, &vorlaDead, startFade, musicOn, startMusic);
}

void fadeUpDownTeddyMusic::describe(Fields& f) {
    f.field("playerCaught", playerCaught);
    f.field("startFade", startFade);
    f.field("musicOn", musicOn);
    f.field("startMusic", startMusic);
}

void fadeUpDownTeddyMusic::update() {
    if (AudioSource* s = sourceOf(*this))
        alarmMusicStep(*s, deltaTime(), playerCaught, nullptr, nullptr, startFade, musicOn, startMusic);
}

// --- night ambience ------------------------------------------------------------------------
void FadeNightSound::describe(Fields& f) {
    f.field("soundLow", soundLow);
    f.field("soundHigh", soundHigh);
    f.field("gameStart", gameStart);
    f.op("fadeUp", &FadeNightSound::fadeUp);
    f.op("fadeDown", &FadeNightSound::fadeDown);
    f.op("stopAudio", &FadeNightSound::stopAudio);
}

// Begins the slow fade-in that update() carries out: silence to 0.4 at 0.05 per second takes 8 s.
void FadeNightSound::start() { gameStart = true; }

// The high, low and start fades are separate tests, not alternatives, so more than one can move
// the volume in the same frame.
void FadeNightSound::update() {
    AudioSource* s = sourceOf(*this);
    if (!s) return;
    const float dt = deltaTime();
    if (soundHigh && s->volume() < 0.4f) {
        rise(*s, 0.4f, dt);
        if (s->volume() > 0.4f) {
            soundHigh = false;
            s->setVolume(0.4f);
        }
    }
    if (soundLow && s->volume() <= 0.4f) {
        fall(*s, 0.4f, dt);
        // The low level is a floor, not silence; from 0.4 it is reached in about 0.63 s. A request
        // made below it, say at 0.05 during the fade-in, lifts the volume straight to 0.15.
        if (s->volume() < 0.15f) {
            soundLow = false;
            s->setVolume(0.15f);
        }
    }
    // A low request wins over a high one.
    if (soundLow)
        soundHigh = false;
    else if (soundHigh)
        soundLow = false;
    // A low request does not cancel this fade: once soundLow is done, an unfinished start fade
    // carries the volume on to 0.4.
    if (gameStart) {
        rise(*s, 0.05f, dt);
        if (s->volume() >= 0.4f) {
            gameStart = false;
            s->setVolume(0.4f);
        }
    }
}

void FadeNightSound::stopAudio() {
    if (AudioSource* s = sourceOf(*this)) s->stop();
}

// --- crickets ------------------------------------------------------------------------------
void fadecrickers::describe(Fields& f) { f.field("startFade", startFade); }
void fadecrickers::start() { startRoutine(StartLater()); }
// A coroutine, so the wait does not hold up the frame; update() returns early until the flag is
// raised.
Routine fadecrickers::StartLater() {
    co_await wait(7.0f);
    startFade = true;
}
void fadecrickers::update() {
    if (!startFade) return;
    if (AudioSource* s = sourceOf(*this)) rise(*s, 0.2f, deltaTime());  // the source caps it at 1
}

// --- the ducking pair ----------------------------------------------------------------------
namespace {
// Plays when asked and stops when no longer asked.
void playStopRule(AudioSource& s, bool playMusic, bool& musicOn) {
    // musicOn records the last action, so play() and stop() run once per change of playMusic and
    // not every frame.
    if (playMusic && !musicOn) {
        musicOn = true;
        s.play();
    } else if (!playMusic && musicOn) {
        musicOn = false;
        s.stop();
    }
}
}  // namespace

void fadeMusic::describe(Fields& f) {
    f.field("playMusic", playMusic);
    f.field("musicOn", musicOn);
    f.field("momHunting", momHunting);
    f.field("stopFade", stopFade);
}

// stopFade true means this music is fully ducked. A fade runs only while momHunting and stopFade
// differ, and flips stopFade when it ends. The way between 0 and 0.3 takes 1.5 s in either
// direction.
void fadeMusic::update() {
    AudioSource* s = sourceOf(*this);
    if (!s) return;
    const float dt = deltaTime();
    // Runs before the fades, so a playMusic change made below is acted on in the next frame.
    playStopRule(*s, playMusic, musicOn);
    if (!momHunting && stopFade) {
        playMusic = true;
        rise(*s, 0.2f, dt);
        if (s->volume() > 0.3f) {
            s->setVolume(0.3f);
            stopFade = false;
        }
    } else if (momHunting && !stopFade) {
        fall(*s, 0.2f, dt);
        if (s->volume() <= 0) {
            s->setVolume(0);
            stopFade = true;
            playMusic = false;
        }
    }
}

void FadeHuntMusic::describe(Fields& f) {
    f.field("huntingMusic", huntingMusic);
    f.field("fightIlvaneMusic", fightIlvaneMusic);
    f.field("headHuntMusic", headHuntMusic);
    f.field("bookMusic", bookMusic);
    f.field("playMusic", playMusic);
    f.field("musicOn", musicOn);
    f.field("momHunt", momHunt);
    f.field("stopFade", stopFade);
    f.field("musicHolder", musicHolder);
    f.op("fightIlvane", &FadeHuntMusic::fightIlvane);
    f.op("NotfightIlvane", &FadeHuntMusic::NotfightIlvane);
    f.op("headHuntStarts", &FadeHuntMusic::headHuntStarts);
    f.op("bookMusicStarts", &FadeHuntMusic::bookMusicStarts);
}

void FadeHuntMusic::start() {
    // Only the default clip is set here; play() waits for playStopRule() in update().
    if (AudioSource* s = sourceOf(*this)) s->setClip(huntingMusic);
}

// stopFade has the opposite sense to the one in fadeMusic: true means this music has reached its
// full 0.5 and is due a fade-out once momHunt drops.
void FadeHuntMusic::update() {
    AudioSource* s = sourceOf(*this);
    if (!s) return;
    const float dt = deltaTime();
    playStopRule(*s, playMusic, musicOn);
    fadeMusic* main = musicHolder ? musicHolder->getComponent<fadeMusic>() : nullptr;
    if (momHunt) {
        if (!stopFade) {
            playMusic = true;
            // Ducks the main music while this one rises, which takes about 1.7 s from silence.
            // Without a holder this music plays with no ducking.
            if (main) main->momHunting = true;
            rise(*s, 0.3f, dt);
            if (s->volume() > 0.5f) {
                s->setVolume(0.5f);
                stopFade = true;
            }
        }
    } else if (stopFade) {
        // The main music is released as the fade-out begins, so it can return while this one still
        // needs 5 s to fall from 0.5.
        if (main) main->momHunting = false;
        fall(*s, 0.1f, dt);
        if (s->volume() <= 0) {
            s->setVolume(0);
            stopFade = false;
            playMusic = false;
        }
    }
}

// Changes the clip only; starting is left to playMusic, which update() raises under momHunt.
void FadeHuntMusic::fightIlvane() {
    if (AudioSource* s = sourceOf(*this)) s->setClip(fightIlvaneMusic);
}
void FadeHuntMusic::NotfightIlvane() {
    if (AudioSource* s = sourceOf(*this)) s->setClip(huntingMusic);
}
void FadeHuntMusic::headHuntStarts() {
    if (AudioSource* s = sourceOf(*this)) s->setClip(headHuntMusic);
}
void FadeHuntMusic::bookMusicStarts() {
    if (AudioSource* s = sourceOf(*this)) {
        // With looping off the book clip ends after one pass. The other clip methods do not touch
        // the loop setting.
        s->setClip(bookMusic);
        s->setLoop(false);
    }
}
