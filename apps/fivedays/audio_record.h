#pragma once
// --record-audio FILE: the game's sound as the device mixes it, written as a stereo WAV. A
// loopback OpenAL device takes the place of the sound card and renders each frame's share of
// samples after the voices were placed, so the file is what a player would have heard. Beside
// it, FILE.cues lists each sound as it starts: when, which clip, and where from.
#include <memory>
#include <string>

#include "engine/engine.h"

namespace recordaudio {

/// Puts a recording loopback device on the engine's audio module, writing to `path`. False,
/// with a message on stderr naming the file, when the device or the file cannot be opened.
bool start(eng::Engine& engine, const std::string& path);
/// Finishes the file (its header carries the length). False when a write failed.
bool finish(eng::Engine& engine);

}  // namespace recordaudio
