/*
 * Turns sound names into clips and keeps the list of playing voices, deciding their time and
 * loudness. A source starts a voice, and each lateStep takes the listener's pose, refreshes and
 * advances the voices, removes the finished ones and hands the result to the backend. The backend
 * hears of every start and stop and knows voices by id. Voices refer weakly to their source, so a
 * destroyed source ends its voices at the next step.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <utility>

#include "engine/audio.h"
#include "engine/audio_source.h"
#include "engine/content_names.h"
#include "engine/log.h"

#ifndef FIVEDAYS_GENERATED_SOUNDS
#define FIVEDAYS_GENERATED_SOUNDS ""
#endif

namespace eng {

namespace {

// The room is measured again after this much time or this much listener movement, whichever comes
// first.
constexpr double kRoomRemeasureSeconds = 1.0;
constexpr float kRoomRemeasureMetres = 0.5f;

// Depends on the order of calls as well as on the values, so swapping two voices changes the
// result.
void mix(uint64_t& h, uint64_t v) { h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2); }
uint64_t bitsOf(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

}  // namespace

// Stores the clip's name instead of the clip, so this record keeps no samples alive.
void NullAudioBackend::voiceStarted(const Voice& v) {
    m_voices[v.id] = Mirror{v.clip ? v.clip->name() : std::string(), v.time, v.gain, v.oneShot};
}

void NullAudioBackend::update(const AudioMix& mix) {
    ++m_updates;
    for (const Voice& v : mix.voices) {
        auto it = m_voices.find(v.id);
        // An update does not create a record; only voiceStarted does.
        if (it == m_voices.end()) continue;
        it->second.time = v.time;
        it->second.gain = mix.paused ? 0.0f : v.gain;
    }
}

// The null backend is there from the start, so the calls to m_backend need no null test. Folders
// are searched in the order added, content first.
AudioModule::AudioModule(Engine& e) : m_engine(&e), m_backend(std::make_unique<NullAudioBackend>()) {
    m_folders.push_back((std::filesystem::path(e.config().contentRoot) / "sounds").string());
    const std::string generated = FIVEDAYS_GENERATED_SOUNDS;
    if (!generated.empty()) m_folders.push_back(generated);
}
AudioModule::~AudioModule() = default;

void AudioModule::setSoundFolders(std::vector<std::string> folders) {
    m_folders = std::move(folders);
    // Clips already found stay; names that were missing get another look.
    for (auto it = m_clips.begin(); it != m_clips.end();) it = it->second ? std::next(it) : m_clips.erase(it);
}

// Failures are cached as null too, so a bad name is logged and looked up on disk once.
// setSoundFolders drops those null entries, and addClip can replace them.
std::shared_ptr<AudioClip> AudioModule::clip(std::string_view name) {
    if (name.empty()) return nullptr;
    if (auto it = m_clips.find(name); it != m_clips.end()) return it->second;
    std::shared_ptr<AudioClip> found;
    bool exists = false;
    if (!isContentName(name)) {
        contentFile({}, {}, name, ".wav", "sound");  // logs the refusal
        m_clips.emplace(std::string(name), nullptr);
        return nullptr;
    }
    for (const std::string& folder : m_folders) {
        const auto path = contentFile(folder, {}, name, ".wav", "sound");
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path, ec)) continue;
        // Set before loading, so a file that is present but broken ends the search and is not
        // reported as missing as well.
        exists = true;
        found = AudioClip::loadWav(path.string(), std::string(name));  // a broken file logs itself
        break;
    }
    if (!exists) {
        std::string where;
        for (const auto& f : m_folders) where += (where.empty() ? "" : ", ") + f;
        logError("sound '", name, "': no ", name, ".wav in [", where, "]");
    }
    m_clips.emplace(std::string(name), found);
    return found;
}

// Replaces any entry of that name, even a cached failure. Voices already playing hold their own
// pointer and keep the old clip.
void AudioModule::addClip(std::shared_ptr<AudioClip> c) {
    if (c) m_clips[c->name()] = std::move(c);
}

// A NaN or infinite value leaves the volume as it was.
void AudioModule::setMasterVolume(float v) { m_master = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : m_master; }

// The temporary object is listed in m_pointObjects, and lateStep destroys it once no voice plays
// from it. Callers should therefore not keep the returned pointer past the sound.
SceneObject* AudioModule::playClipAtPoint(std::shared_ptr<const AudioClip> c, const Vec3& position, float volume) {
    if (!m_engine) {
        logError("playClipAtPoint: the audio module is not bound to an engine");
        return nullptr;
    }
    if (!c) {
        logWarn("playClipAtPoint: no clip; nothing played");
        return nullptr;
    }
    SceneObject& obj = m_engine->createObject("One shot audio");
    obj.setPosition(position);
    auto* src = obj.addComponent<AudioSource>();
    src->setPlayOnAwake(false);
    src->setClip(c);
    src->setVolume(volume);
    src->setSpatialBlend(1);
    src->setRollOff(RollOff::Logarithmic);
    src->setMinDistance(1);
    src->setMaxDistance(500);
    src->play();
    m_pointObjects.emplace_back(&obj);
    return &obj;
}

// The listener enabled earliest wins, as listenerEnabled appends to the list. Disabling one and
// enabling it again moves it to the back.
AudioListener* AudioModule::activeListener() const {
    for (const auto& l : m_listeners)
        if (l && l->isActiveAndEnabled()) return l.get();
    return nullptr;
}

void AudioModule::listenerEnabled(AudioListener& l) {
    if (std::find(m_listeners.begin(), m_listeners.end(), &l) == m_listeners.end()) m_listeners.emplace_back(&l);
    size_t live = 0;
    for (const auto& r : m_listeners) live += (r && r->isActiveAndEnabled()) ? 1 : 0;
    // More than one live listener also guarantees that activeListener below is not null. The flag
    // keeps the warning from repeating.
    if (live > 1 && !m_warnedListeners) {
        m_warnedListeners = true;
        logWarn("several audio listeners are enabled; sound is heard at '", activeListener()->object().path(), "'");
    }
}

void AudioModule::listenerDisabled(AudioListener& l) {
    std::erase_if(m_listeners, [&](const Ref<AudioListener>& r) { return !r || r.get() == &l; });
}

// The new backend has missed the earlier starts, so the current voices are announced to it again.
// Passing null brings back the null backend.
void AudioModule::setBackend(std::unique_ptr<AudioBackend> b) {
    m_backend = b ? std::move(b) : std::make_unique<NullAudioBackend>();
    for (const Voice& v : m_voices) m_backend->voiceStarted(v);
}

// The lower bound on minD prevents a division by zero. Linear with minD 1 and maxD 5 gives 1 - 2 /
// 4 = 0.5 at distance 3; Logarithmic with minD 1 gives 0.25 at distance 4.
float AudioModule::rollOffGain(RollOff mode, float d, float minD, float maxD) {
    minD = std::max(minD, 0.0001f);
    maxD = std::max(maxD, minD);
    if (d <= minD) return 1;
    if (mode == RollOff::Linear) return maxD > minD ? std::clamp(1 - (d - minD) / (maxD - minD), 0.0f, 1.0f) : 0.0f;
    // Logarithmic: halves with every doubling of distance past minDistance; holds beyond max.
    return minD / std::min(d, maxD);
}

uint32_t AudioModule::startVoice(AudioSource& src, std::shared_ptr<const AudioClip> c, bool oneShot, float scale) {
    Voice v;
    v.id = m_nextVoiceId++;
    v.clip = std::move(c);
    v.source = Ref<AudioSource>(&src);
    v.oneShot = oneShot;
    v.volumeScale = std::isfinite(scale) ? std::max(0.0f, scale) : 1.0f;
    v.startFrame = m_engine ? m_engine->time().frameCount : 0;
    // Fills in gain and position before the backend sees the voice, using the listener pose from
    // the latest lateStep.
    refreshVoice(v, m_listener);
    m_voices.push_back(v);
    m_backend->voiceStarted(m_voices.back());
    return v.id;
}

void AudioModule::removeVoiceAt(size_t i) {
    // Copied first because the erase destroys the voice. Later voices move down one index, so
    // loops that remove run from the back.
    const uint32_t id = m_voices[i].id;
    m_voices.erase(m_voices.begin() + static_cast<std::ptrdiff_t>(i));
    m_backend->voiceStopped(id);
}

void AudioModule::stopVoices(const AudioSource& src, bool mainOnly) {
    for (size_t i = m_voices.size(); i-- > 0;) {
        const Voice& v = m_voices[i];
        if (v.source.get() == &src && (!mainOnly || !v.oneShot)) removeVoiceAt(i);
    }
}

const Voice* AudioModule::mainVoice(const AudioSource& src) const {
    for (const Voice& v : m_voices)
        if (!v.oneShot && v.source.get() == &src) return &v;
    return nullptr;
}

// Going through the const overload avoids calling itself; the cast is allowed because this object
// is not const. The pointer leads into m_voices and must not be kept across a start or a removal.
Voice* AudioModule::mainVoice(const AudioSource& src) {
    return const_cast<Voice*>(std::as_const(*this).mainVoice(src));
}

size_t AudioModule::oneShotCount(const AudioSource& src) const {
    return static_cast<size_t>(std::count_if(m_voices.begin(), m_voices.end(),
                                             [&](const Voice& v) { return v.oneShot && v.source.get() == &src; }));
}

// Copies the source's current settings, so changes to a playing source take effect at the next
// step. One-shots never loop, whatever the source says. With the source gone, the voice keeps its
// last values.
void AudioModule::refreshVoice(Voice& v, const ListenerPose& l) const {
    AudioSource* s = v.source.get();
    if (!s) return;
    v.loop = !v.oneShot && s->loop();
    v.paused = s->isPaused();
    v.pitch = s->pitch();
    v.spatialBlend = s->spatialBlend();
    v.minDistance = s->minDistance();
    v.maxDistance = s->maxDistance();
    v.rollOff = s->rollOff();
    v.position = s->object().position();
    const float base = s->mute() ? 0.0f : s->volume() * v.volumeScale * m_master;
    const float far = rollOffGain(v.rollOff, glm::length(v.position - l.position), v.minDistance, v.maxDistance);
    v.occlusion = 0;
    if (m_acoustics && l.present && v.spatialBlend > 0)
        v.occlusion = std::clamp(m_acoustics->occlusion(l.position, v.position, &s->object()), 0.0f, 1.0f);
    const float world = far * (1 - kOcclusionLoss * v.occlusion);
    // Blends a flat share with one weakened by distance and occlusion. With base 0.4, blend 0.5,
    // far 0.25 and no occlusion, the gain is 0.4 * (0.5 + 0.5 * 0.25) = 0.25.
    v.gain = std::clamp(base * ((1 - v.spatialBlend) + v.spatialBlend * world), 0.0f, 1.0f);
}

void AudioModule::lateStep(float /*scaledDt*/, float realDt) {
    // 1. The listener: where the active listening camera is now.
    m_listener = ListenerPose{};
    if (AudioListener* l = activeListener()) {
        m_listener.position = l->object().position();
        m_listener.rotation = l->object().rotation();
        m_listener.present = true;
    }

    m_roomAge += std::isfinite(realDt) ? std::max(0.0f, realDt) : 0.0f;
    // Without acoustics or a listener the measurement is dropped, so the room is measured at once
    // when both are back.
    if (!m_acoustics || !m_listener.present) {
        m_roomSize = 0;
        m_roomMeasured = false;
    } else if (!m_roomMeasured || m_roomAge >= kRoomRemeasureSeconds ||
               glm::distance(m_listener.position, m_roomMeasuredAt) >= kRoomRemeasureMetres) {
        m_roomSize = std::clamp(m_acoustics->roomSize(m_listener.position), 0.0f, 1.0f);
        m_roomMeasuredAt = m_listener.position;
        m_roomAge = 0;
        m_roomMeasured = true;
    }

    // 2. Voices advance in real time unless paused (all, or by their source). A voice started
    //    during this frame starts counting next frame: no time has passed since its play call.
    const uint64_t frame = m_engine ? m_engine->time().frameCount : 0;
    const double dt = std::isfinite(realDt) ? std::max(0.0f, realDt) : 0.0;
    // Backwards, so removing a voice does not skip another. Paused voices are still refreshed, and
    // still removed if their source is gone.
    for (size_t i = m_voices.size(); i-- > 0;) {
        Voice& v = m_voices[i];
        if (!v.source || !v.clip) {  // its source was destroyed
            removeVoiceAt(i);
            continue;
        }
        refreshVoice(v, m_listener);
        if (m_paused || v.paused || v.startFrame >= frame) continue;
        // A negative pitch counts as 0: the voice stands still and does not run backwards.
        v.time += dt * std::max(0.0f, v.pitch);
        const double len = v.clip->length();
        if (v.time < len) continue;
        // A clip of zero length ends here even when set to loop, which also keeps fmod from a zero
        // divisor.
        if (v.loop && len > 0) {
            // Keeps the overshoot so loops stay in time: with length 2, reaching 2.2 continues at
            // 0.2, even after a step of several loops.
            v.time = std::fmod(v.time, len);
        } else {
            removeVoiceAt(i);
        }
    }

    // 3. Point one-shot objects go once their clip has ended.
    std::erase_if(m_pointObjects, [&](const Ref<SceneObject>& r) {
        if (!r) return true;
        // Any voice still held by the object's source, paused or not, keeps the object. Ended
        // voices are already gone from the list, so the object can go in the same step.
        for (const Voice& v : m_voices)
            if (v.source && &v.source->object() == r.get()) return false;
        // Skips an object that something else has already marked for destruction.
        if (m_engine && !r->isDestroyPending()) m_engine->destroy(*r);
        return true;
    });

    // 4. The device mixes what is there now.
    m_backend->update(AudioMix{m_voices, m_listener, m_master, m_paused, static_cast<float>(dt), m_roomSize});
}

// Uses clip names and not pointers, which differ between runs. Gain and position are left out.
void AudioModule::hashState(uint64_t& h) const {
    mix(h, bitsOf(m_master));
    mix(h, m_paused ? 1 : 0);
    mix(h, m_voices.size());
    for (const Voice& v : m_voices) {
        mix(h, std::hash<std::string>{}(v.clip ? v.clip->name() : std::string()));
        // Rounded to milliseconds, so tiny differences in time mostly leave the hash unchanged:
        // 1.2341 and 1.2344 both give 1234.
        mix(h, static_cast<uint64_t>(std::llround(v.time * 1000.0)));
    }
}

}  // namespace eng
