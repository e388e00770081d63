/*
 * Plays the audio module's voices through OpenAL, on the default sound device or on a loopback
 * device that renders into memory. Each sounding voice has one OpenAL source, found by voice id,
 * while sample buffers are shared by voices that use the same clip. update runs with a whole mix:
 * it sets the listener and room, starts voices that lack a source, and writes the current values
 * to the rest. It does not remove sources; voiceStopped does that. Where the EFX extension works,
 * a low-pass per source dulls occluded voices and one reverb slot serves world sounds.
 */
#include "engine/audio_device.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/log.h"

namespace eng {

namespace {

// Our world is left-handed (+Z ahead); OpenAL's is right-handed (-Z ahead): mirror Z.
void toAl(const Vec3& v, float out[3]) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = -v.z;
}

}  // namespace

struct OpenAlAudio::Impl {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    bool loopback = false;
    LPALCRENDERSAMPLESSOFT renderSamples = nullptr;
    struct Source {
        ALuint id = 0;
        ALuint filter = 0;  // the direct-path low-pass (occlusion)
        // The state last applied by update, so that pause and play are issued only when it
        // changes.
        bool paused = false;
    };
    // Effects (ALC_EXT_EFX): a low-pass per source for occlusion, one reverb for the room.
    struct Efx {
        LPALGENFILTERS genFilters = nullptr;
        LPALDELETEFILTERS deleteFilters = nullptr;
        LPALFILTERI filteri = nullptr;
        LPALFILTERF filterf = nullptr;
        LPALGENEFFECTS genEffects = nullptr;
        LPALDELETEEFFECTS deleteEffects = nullptr;
        LPALEFFECTI effecti = nullptr;
        LPALEFFECTF effectf = nullptr;
        LPALGENAUXILIARYEFFECTSLOTS genSlots = nullptr;
        LPALDELETEAUXILIARYEFFECTSLOTS deleteSlots = nullptr;
        LPALAUXILIARYEFFECTSLOTI sloti = nullptr;
        ALuint slot = 0, reverb = 0;
        // Starts below any real size, so that the first setRoom(0) passes the 0.03 threshold and
        // writes the reverb.
        float room = -1;  // the room size the reverb is set for
    };
    // Becomes true only after initEfx has succeeded. The functions in fx and the filter, effect
    // and slot ids are used behind this flag.
    bool efx = false;
    Efx fx;
    std::map<uint32_t, Source> sources;
    // The key is the clip's address, and the shared pointer beside it keeps the clip alive, so no
    // other clip can take that address while the buffer exists.
    std::map<const AudioClip*, std::pair<std::shared_ptr<const AudioClip>, ALuint>> buffers;

    // Sources go first, because OpenAL refuses to delete buffers and effect slots that a source
    // still uses. The context must stay current for these calls, and it has to be gone before the
    // device can be closed. This also cleans up after a failed open.
    ~Impl() {
        if (context) {
            for (auto& [id, s] : sources) {
                alSourceStop(s.id);
                alDeleteSources(1, &s.id);
                if (efx) fx.deleteFilters(1, &s.filter);
            }
            if (efx) {
                fx.deleteSlots(1, &fx.slot);
                fx.deleteEffects(1, &fx.reverb);
            }
            for (auto& [clip, b] : buffers) alDeleteBuffers(1, &b.second);
            alcMakeContextCurrent(nullptr);
            alcDestroyContext(context);
        }
        if (device) alcCloseDevice(device);
    }

    // On failure the context may already be set; the destructor releases it along with the device.
    bool makeContext(const ALCint* attrs) {
        context = alcCreateContext(device, attrs);
        if (!context || !alcMakeContextCurrent(context)) return false;
        // Loudness comes from the audio module (roll-off included); the device only pans.
        alDistanceModel(AL_NONE);
        // Needs the current context, since it looks up and calls al functions.
        initEfx();
        return true;
    }

    template <class F>
    static F proc(const char* name) {
        return reinterpret_cast<F>(alGetProcAddress(name));
    }

    // An early return leaves efx false, and playback goes on without filters or reverb.
    void initEfx() {
        if (!alcIsExtensionPresent(device, "ALC_EXT_EFX")) {
            logInfo("audio: no EFX on this device; no occlusion filter or room reverb");
            return;
        }
        fx.genFilters = proc<LPALGENFILTERS>("alGenFilters");
        fx.deleteFilters = proc<LPALDELETEFILTERS>("alDeleteFilters");
        fx.filteri = proc<LPALFILTERI>("alFilteri");
        fx.filterf = proc<LPALFILTERF>("alFilterf");
        fx.genEffects = proc<LPALGENEFFECTS>("alGenEffects");
        fx.deleteEffects = proc<LPALDELETEEFFECTS>("alDeleteEffects");
        fx.effecti = proc<LPALEFFECTI>("alEffecti");
        fx.effectf = proc<LPALEFFECTF>("alEffectf");
        fx.genSlots = proc<LPALGENAUXILIARYEFFECTSLOTS>("alGenAuxiliaryEffectSlots");
        fx.deleteSlots = proc<LPALDELETEAUXILIARYEFFECTSLOTS>("alDeleteAuxiliaryEffectSlots");
        fx.sloti = proc<LPALAUXILIARYEFFECTSLOTI>("alAuxiliaryEffectSloti");
        if (!fx.genFilters || !fx.deleteFilters || !fx.filteri || !fx.filterf || !fx.genEffects || !fx.deleteEffects ||
            !fx.effecti || !fx.effectf || !fx.genSlots || !fx.deleteSlots || !fx.sloti)
            return;
        // Clears any older error, so the check below speaks for the reverb and slot calls alone.
        alGetError();
        fx.genEffects(1, &fx.reverb);
        fx.effecti(fx.reverb, AL_EFFECT_TYPE, AL_EFFECT_REVERB);
        fx.genSlots(1, &fx.slot);
        if (alGetError() != AL_NO_ERROR) {
            logInfo("audio: the device gave no reverb; no room reverb");
            return;
        }
        efx = true;
        setRoom(0);
    }

    // Small rooms ring briefly and close; halls and the night outside carry long and late.
    void setRoom(float size) {
        // Compared with the size last written, not the last one asked for, so a slow drift still
        // gets through: after 0.50, a size of 0.52 is skipped and 0.55 is applied.
        if (!efx || std::abs(size - fx.room) < 0.03f) return;
        fx.room = size;
        // A size of 0 gives a decay of 0.35 s, and 1 gives 2.75 s.
        fx.effectf(fx.reverb, AL_REVERB_DECAY_TIME, 0.35f + 2.4f * size);
        fx.effectf(fx.reverb, AL_REVERB_DENSITY, 1.0f - 0.5f * size);
        fx.effectf(fx.reverb, AL_REVERB_GAIN, 0.22f + 0.12f * size);
        fx.effectf(fx.reverb, AL_REVERB_GAINHF, 0.7f);
        fx.effectf(fx.reverb, AL_REVERB_REFLECTIONS_DELAY, 0.004f + 0.04f * size);
        fx.effectf(fx.reverb, AL_REVERB_LATE_REVERB_DELAY, 0.008f + 0.05f * size);
        // The slot copies the effect's values when it is attached, so it must be attached again
        // for the changes above to be heard.
        fx.sloti(fx.slot, AL_EFFECTSLOT_EFFECT, static_cast<ALint>(fx.reverb));
    }

    // Converts a clip to 16-bit samples on first use and returns the same buffer afterwards.
    // Buffers stay until the device object is destroyed.
    ALuint bufferFor(const std::shared_ptr<const AudioClip>& clip) {
        if (auto it = buffers.find(clip.get()); it != buffers.end()) return it->second.second;
        std::vector<int16_t> pcm(clip->samples().size());
        // The clamp keeps the cast in range: 1.5 becomes 32767, and -1 becomes -32767.
        for (size_t i = 0; i < pcm.size(); ++i)
            pcm[i] = static_cast<int16_t>(std::lround(std::clamp(clip->samples()[i], -1.0f, 1.0f) * 32767.0f));
        ALuint b = 0;
        alGenBuffers(1, &b);
        alBufferData(b, clip->channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm.data(),
                     static_cast<ALsizei>(pcm.size() * sizeof(int16_t)), clip->sampleRate());
        buffers.emplace(clip.get(), std::make_pair(clip, b));
        return b;
    }

    // Occlusion dulls a voice: the direct path's highs drop with it (its level is in the gain).
    void filter(const Source& src, const Voice& v) {
        if (!efx) return;
        // Scaled by the spatial blend, so a voice with blend 0 keeps its highs whatever its
        // occlusion.
        const float hf = 1 - kOcclusionHighLoss * v.occlusion * v.spatialBlend;
        fx.filterf(src.filter, AL_LOWPASS_GAIN, 1.0f);
        fx.filterf(src.filter, AL_LOWPASS_GAINHF, std::clamp(hf, 0.0f, 1.0f));
        // A source takes a copy of the filter's values, so it has to be set again after each
        // change.
        alSourcei(src.id, AL_DIRECT_FILTER, static_cast<ALint>(src.filter));
    }

    void place(ALuint s, const Voice& v) {
        alSourcef(s, AL_GAIN, std::max(0.0f, v.gain));
        // OpenAL needs a pitch above zero. Voices with a pitch of zero or less are held by update
        // instead.
        alSourcef(s, AL_PITCH, std::clamp(v.pitch, 0.01f, 4.0f));
        alSourcei(s, AL_LOOPING, v.loop ? AL_TRUE : AL_FALSE);
        if (v.spatialBlend > 0) {
            float p[3];
            toAl(v.position, p);
            alSourcei(s, AL_SOURCE_RELATIVE, AL_FALSE);
            alSourcefv(s, AL_POSITION, p);
        } else {
            const float zero[3] = {0, 0, 0};
            // Position zero relative to the listener plays without direction, wherever the
            // listener stands.
            alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
            alSourcefv(s, AL_POSITION, zero);
        }
    }

    void start(const Voice& v) {
        // Clips with no frames get no source, and a voice that already has one is left alone,
        // which lets both voiceStarted and update call this.
        if (!v.clip || v.clip->frames() == 0 || sources.count(v.id)) return;
        Source src;
        alGenSources(1, &src.id);
        alSourcei(src.id, AL_BUFFER, static_cast<ALint>(bufferFor(v.clip)));
        if (efx) {
            fx.genFilters(1, &src.filter);
            fx.filteri(src.filter, AL_FILTER_TYPE, AL_FILTER_LOWPASS);
            // sounds in the world echo in the listener's room; music and the ambience do not
            if (v.spatialBlend > 0)
                alSource3i(src.id, AL_AUXILIARY_SEND_FILTER, static_cast<ALint>(fx.slot), 0, AL_FILTER_NULL);
            filter(src, v);
        }
        // Gain, position and filter are set before playing, so the first samples already sound
        // right.
        place(src.id, v);
        // A voice that is already under way joins at its own time. The offset needs the buffer
        // attached above.
        if (v.time > 0) alSourcef(src.id, AL_SEC_OFFSET, static_cast<float>(v.time));
        // Plays even if the voice is paused; the next update finds paused still false and holds
        // it.
        alSourcePlay(src.id);
        sources.emplace(v.id, src);
    }
};

OpenAlAudio::OpenAlAudio(std::unique_ptr<Impl> impl) : m(std::move(impl)) {}
OpenAlAudio::~OpenAlAudio() = default;

std::unique_ptr<OpenAlAudio> OpenAlAudio::openDevice() {
    auto impl = std::make_unique<Impl>();
    impl->device = alcOpenDevice(nullptr);
    if (!impl->device) {
        logInfo("audio: no sound device opened; sounds go to the null mixer");
        return nullptr;
    }
    if (!impl->makeContext(nullptr)) {
        logError("audio: the sound device gave no context; sounds go to the null mixer");
        // Dropping impl here closes the device again through its destructor.
        return nullptr;
    }
    return std::make_unique<OpenAlAudio>(std::move(impl));
}

std::unique_ptr<OpenAlAudio> OpenAlAudio::openLoopback(int sampleRate) {
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
        logError("audio: ALC_SOFT_loopback is missing; no loopback device");
        return nullptr;
    }
    // The extension's functions are looked up with a null device, because none is open yet.
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto impl = std::make_unique<Impl>();
    impl->renderSamples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    impl->device = open ? open(nullptr) : nullptr;
    if (!impl->device || !impl->renderSamples) {
        logError("audio: the loopback device did not open");
        return nullptr;
    }
    // Pairs of name and value, ended by 0. Stereo floats match the layout render writes into, and
    // HRTF is switched off.
    const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT,
                            ALC_STEREO_SOFT,
                            ALC_FORMAT_TYPE_SOFT,
                            ALC_FLOAT_SOFT,
                            ALC_FREQUENCY,
                            sampleRate,
                            ALC_HRTF_SOFT,
                            ALC_FALSE,
                            0};
    if (!impl->makeContext(attrs)) {
        logError("audio: the loopback device gave no context");
        return nullptr;
    }
    impl->loopback = true;
    return std::make_unique<OpenAlAudio>(std::move(impl));
}

void OpenAlAudio::voiceStarted(const Voice& v) { m->start(v); }

void OpenAlAudio::voiceStopped(uint32_t id) {
    auto it = m->sources.find(id);
    // A voice may have no source, for instance when its clip was empty, so an unknown id is
    // ignored.
    if (it == m->sources.end()) return;
    alSourceStop(it->second.id);
    alDeleteSources(1, &it->second.id);
    if (m->efx) m->fx.deleteFilters(1, &it->second.filter);
    m->sources.erase(it);
}

void OpenAlAudio::update(const AudioMix& mix) {
    float pos[3], orient[6];
    toAl(mix.listener.position, pos);
    // OpenAL wants the forward vector followed by the up vector. An unrotated listener gives (0,
    // 0, -1) and (0, 1, 0) after mirroring.
    toAl(mix.listener.rotation * Vec3(0, 0, 1), orient);
    toAl(mix.listener.rotation * Vec3(0, 1, 0), orient + 3);
    alListenerfv(AL_POSITION, pos);
    alListenerfv(AL_ORIENTATION, orient);
    alListenerf(AL_GAIN, 1);  // master volume is already in each voice's gain
    m->setRoom(mix.roomSize);
    for (const Voice& v : mix.voices) {
        auto it = m->sources.find(v.id);
        if (it == m->sources.end()) {
            m->start(v);
            it = m->sources.find(v.id);
            if (it == m->sources.end()) continue;
        }
        Impl::Source& s = it->second;
        m->place(s.id, v);
        m->filter(s, v);
        const bool hold = mix.paused || v.paused || v.pitch <= 0;
        // Play on a source that is already playing would restart it from the beginning, so both
        // calls are made only on a change of state.
        if (hold && !s.paused) alSourcePause(s.id);
        if (!hold && s.paused) alSourcePlay(s.id);
        s.paused = hold;
    }
}

// Appends to out and keeps what it already holds: 480 frames add 960 floats, left and right in
// turn. On a normal device out is left as it was.
void OpenAlAudio::render(int frames, std::vector<float>& out) {
    if (!m->loopback || frames <= 0) return;
    const size_t at = out.size();
    out.resize(at + static_cast<size_t>(frames) * 2);
    m->renderSamples(m->device, out.data() + at, frames);
}

bool OpenAlAudio::isLoopback() const { return m->loopback; }
size_t OpenAlAudio::sourceCount() const { return m->sources.size(); }

// Returns false without touching the module's backend when no device opens, so the caller can go
// on without one.
bool installAudioDevice(Engine& engine) {
    AudioModule* audio = engine.module<AudioModule>();
    if (!audio) {
        logError("audio: the engine has no audio module; install the simulation modules first");
        return false;
    }
    auto dev = OpenAlAudio::openDevice();
    if (!dev) return false;
    audio->setBackend(std::move(dev));
    return true;
}

}  // namespace eng
