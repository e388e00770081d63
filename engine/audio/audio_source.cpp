/*
 * Turns calls on a sound source into voices held by the audio module, and reports listeners to it
 * as they come and go. The source keeps only its settings, a pause flag and the resolved clip; the
 * playing position lives in the module's Voice, so time() and isPlaying() look it up on each call.
 * Without an engine or an audio module, the calls that start or stop voices do nothing.
 */
#include <algorithm>
#include <cmath>

#include "engine/audio_source.h"
#include "engine/log.h"

namespace eng {

namespace {
AudioModule* moduleOf(const Component& c) { return c.hasEngine() ? c.engine().module<AudioModule>() : nullptr; }
}  // namespace

void AudioSource::describe(Fields& f) {
    f.field("clip", m_clipName);
    f.field("volume", m_volume);
    f.field("pitch", m_pitch);
    f.field("loop", m_loop);
    f.field("playOnAwake", m_playOnAwake);
    f.field("mute", m_mute);
    f.field("spatialBlend", m_spatialBlend);
    f.field("minDistance", m_minDistance);
    f.field("maxDistance", m_maxDistance);
    f.field("rollOff", m_rollOff);
}

AudioModule* AudioSource::module() const { return hasEngine() ? engine().module<AudioModule>() : nullptr; }

void AudioSource::onEnable() {
    if (m_playOnAwake && clip()) play();
}

void AudioSource::onDisable() { stop(); }

std::shared_ptr<const AudioClip> AudioSource::clip() {
    // The name is recorded before the lookup, so a name that yields null is looked up once and not
    // on every call.
    if (m_resolvedName != m_clipName) {
        m_resolvedName = m_clipName;
        AudioModule* m = module();
        m_clip = m ? m->clip(m_clipName) : nullptr;
    }
    return m_clip;
}

void AudioSource::setClip(std::string name) {
    if (name == m_clipName) return;
    if (AudioModule* m = module()) m->stopVoices(*this, true);
    m_clipName = std::move(name);
}

void AudioSource::setClip(std::shared_ptr<const AudioClip> c) {
    if (c == m_clip && m_resolvedName == m_clipName) return;
    if (AudioModule* m = module()) m->stopVoices(*this, true);
    m_clip = std::move(c);
    m_clipName = m_clip ? m_clip->name() : std::string();
    // Matching names keep clip() from replacing this pointer with a lookup, so a clip the module
    // does not know still plays.
    m_resolvedName = m_clipName;
}

float AudioSource::volume() const { return std::isfinite(m_volume) ? std::clamp(m_volume, 0.0f, 1.0f) : 1.0f; }
float AudioSource::spatialBlend() const {
    return std::isfinite(m_spatialBlend) ? std::clamp(m_spatialBlend, 0.0f, 1.0f) : 0.0f;
}
// std::max returns its first argument when the second is NaN, so a NaN distance reads as 0 here
// and as minDistance() below.
float AudioSource::minDistance() const { return std::max(0.0f, m_minDistance); }
float AudioSource::maxDistance() const { return std::max(minDistance(), m_maxDistance); }

void AudioSource::play() {
    AudioModule* m = module();
    if (!m) return;
    if (!isActiveAndEnabled()) {
        logWarn("AudioSource on '", object().path(), "': play() on an inactive or disabled source is ignored");
        return;
    }
    auto c = clip();
    m_paused = false;
    // Stops only the main voice, so one-shots play on. This happens even when the clip is null,
    // and then nothing replaces it.
    m->stopVoices(*this, true);
    if (c) m->startVoice(*this, std::move(c), false, 1);
}

void AudioSource::playOneShot(std::shared_ptr<const AudioClip> c, float volumeScale) {
    AudioModule* m = module();
    if (!m || !c) return;
    if (!isActiveAndEnabled()) {
        logWarn("AudioSource on '", object().path(), "': playOneShot() on an inactive or disabled source is ignored");
        return;
    }
    m->startVoice(*this, std::move(c), true, volumeScale);
}

void AudioSource::playOneShot(std::string_view name, float volumeScale) {
    if (AudioModule* m = module()) playOneShot(m->clip(name), volumeScale);
}

void AudioSource::stop() {
    m_paused = false;
    if (AudioModule* m = module()) m->stopVoices(*this);
}

void AudioSource::pause() { m_paused = true; }
void AudioSource::unpause() { m_paused = false; }

bool AudioSource::isPlaying() const {
    AudioModule* m = module();
    return m && !m_paused && m->mainVoice(*this);
}

double AudioSource::time() const {
    AudioModule* m = module();
    const Voice* v = m ? m->mainVoice(*this) : nullptr;
    return v ? v->time : 0.0;
}

void AudioSource::setTime(double t) {
    AudioModule* m = module();
    Voice* v = m ? m->mainVoice(*this) : nullptr;
    // A NaN would pass through clamp, hence the finite test. On a 2 s clip, setTime(5) lands at
    // 2.0 and setTime(-1) at 0.
    if (v && v->clip && std::isfinite(t)) v->time = std::clamp(t, 0.0, v->clip->length());
}

size_t AudioSource::oneShotCount() const {
    AudioModule* m = module();
    return m ? m->oneShotCount(*this) : 0;
}

void AudioListener::onEnable() {
    if (AudioModule* m = moduleOf(*this)) m->listenerEnabled(*this);
}

void AudioListener::onDisable() {
    if (AudioModule* m = moduleOf(*this)) m->listenerDisabled(*this);
}

}  // namespace eng
