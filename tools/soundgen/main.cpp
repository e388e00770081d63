// soundgen: the game's sound clips from a compact JSON description.
//
//   soundgen DESCRIPTION.json OUTPUT_FOLDER
//
// The description is a list of clips:
//   { "name": "ping", "kind": "tone" | "noise" | "sweep" | "chirp", "frequency": Hz,
//     "endFrequency": Hz (sweep, chirp), "duration": s, "attack": s, "decay": s, "volume": 0..1,
//     "repeats": n (default 1), "gap": s between repeats (default 0), "sampleRate": Hz (22050) }
// tone: a sine; noise: white noise through a one-pole low-pass at `frequency`; sweep: a linear
// glide to endFrequency (default frequency / 2); chirp: an exponential glide to endFrequency
// (default frequency × 2). The envelope rises over `attack` and falls to silence over the last
// `decay` seconds of each repeat. Output: OUTPUT_FOLDER/NAME.wav, 16-bit PCM mono. A clip entry
// with a bad field is reported (file, index, field) and skipped; the others are still written.
//
// An entry with "recipe" (step, creak, door, drawer, impact, bell, mech, gunshot, twang, engine,
// creature, voice, sting, ambience, music) is made by that recipe (recipes.cpp) from the entry's
// other fields; the recipe comment says which fields it reads.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "recipes.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

struct ClipDesc {
    std::string name;
    std::string kind;
    double frequency = 440;
    double endFrequency = 0;
    double duration = 0.5;
    double attack = 0.01;
    double decay = 0.1;
    double volume = 0.8;
    int repeats = 1;
    double gap = 0;
    int sampleRate = 22050;
    std::string recipe;  // empty: the plain kinds above
    nlohmann::json params;
};

// Small deterministic noise so a rebuild writes the same bytes.
struct Noise {
    uint32_t s;
    float next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return static_cast<float>(s) / 2147483648.0f - 1.0f;
    }
};

std::vector<float> synthesize(const ClipDesc& d) {
    if (!d.recipe.empty()) return synth::makeRecipe(d.recipe, d.name, d.params, d.sampleRate);
    const int rate = d.sampleRate;
    const auto one = static_cast<size_t>(std::llround(d.duration * rate));
    const auto gap = static_cast<size_t>(std::llround(d.gap * rate));
    std::vector<float> out;
    out.reserve((one + gap) * static_cast<size_t>(d.repeats));
    uint32_t seed = 2166136261u;
    for (char c : d.name) seed = (seed ^ static_cast<unsigned char>(c)) * 16777619u;
    Noise noise{seed | 1u};
    for (int r = 0; r < d.repeats; ++r) {
        if (r > 0) out.insert(out.end(), gap, 0.0f);
        double phase = 0, low = 0;
        for (size_t i = 0; i < one; ++i) {
            const double t = static_cast<double>(i) / rate;
            const double u = d.duration > 0 ? t / d.duration : 0;
            double f = d.frequency;
            if (d.kind == "sweep") f = d.frequency + (d.endFrequency - d.frequency) * u;
            if (d.kind == "chirp") f = d.frequency * std::pow(d.endFrequency / d.frequency, u);
            double v;
            if (d.kind == "noise") {
                const double a = 1 - std::exp(-2 * kPi * d.frequency / rate);
                low += a * (noise.next() - low);
                v = std::clamp(low * 1.5, -1.0, 1.0);  // low-passed noise is quieter; lift it, keep it in range
            } else {
                phase += 2 * kPi * f / rate;
                v = std::sin(phase);
            }
            double env = 1;
            if (d.attack > 0 && t < d.attack) env = t / d.attack;
            const double left = d.duration - t;
            if (d.decay > 0 && left < d.decay) env = std::min(env, left / d.decay);
            out.push_back(static_cast<float>(std::clamp(v * env * d.volume, -1.0, 1.0)));
        }
    }
    return out;
}

void put16(std::ofstream& o, uint16_t v) {
    const char b[2] = {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
    o.write(b, 2);
}
void put32(std::ofstream& o, uint32_t v) {
    put16(o, static_cast<uint16_t>(v & 0xFFFF));
    put16(o, static_cast<uint16_t>(v >> 16));
}

bool writeWav(const std::filesystem::path& path, const std::vector<float>& s, int rate) {
    const auto tmp = std::filesystem::path(path).concat(".tmp");
    {
        std::ofstream o(tmp, std::ios::binary);
        if (!o) return false;
        const auto dataBytes = static_cast<uint32_t>(s.size() * 2);
        o.write("RIFF", 4);
        put32(o, 36 + dataBytes);
        o.write("WAVEfmt ", 8);
        put32(o, 16);
        put16(o, 1);  // PCM
        put16(o, 1);  // mono
        put32(o, static_cast<uint32_t>(rate));
        put32(o, static_cast<uint32_t>(rate) * 2);
        put16(o, 2);
        put16(o, 16);
        o.write("data", 4);
        put32(o, dataBytes);
        for (float v : s) put16(o, static_cast<uint16_t>(static_cast<int16_t>(std::lround(v * 32767.0f))));
        if (!o) return false;
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    return !ec;
}

// Reads one clip entry; false (with a line naming the file, entry and field) when it is unusable.
bool readClip(const nlohmann::json& j, const std::string& file, size_t index, ClipDesc& d) {
    const std::string where = file + ": [" + std::to_string(index) + "]";
    if (!j.is_object()) {
        std::cerr << where << ": not an object; skipped\n";
        return false;
    }
    auto num = [&](const char* key, double& out, double lo, double hi) {
        if (!j.contains(key)) return true;
        if (!j[key].is_number() || j[key].get<double>() < lo || j[key].get<double>() > hi) {
            std::cerr << where << "." << key << ": expected a number in " << lo << ".." << hi << "; clip skipped\n";
            return false;
        }
        out = j[key].get<double>();
        return true;
    };
    if (!j.contains("name") || !j["name"].is_string() || j["name"].get<std::string>().empty() ||
        j["name"].get<std::string>().find_first_of("/\\") != std::string::npos) {
        std::cerr << where << ".name: expected a plain file name; clip skipped\n";
        return false;
    }
    d.name = j["name"].get<std::string>();
    if (j.contains("recipe")) {
        if (!j["recipe"].is_string() || !synth::isRecipe(j["recipe"].get<std::string>())) {
            std::cerr << where << ".recipe: unknown recipe; clip skipped\n";
            return false;
        }
        d.recipe = j["recipe"].get<std::string>();
        d.params = j;
        double rate = 22050;
        if (!num("sampleRate", rate, 4000, 96000)) return false;
        d.sampleRate = static_cast<int>(rate);
        return true;
    }
    d.kind = j.value("kind", std::string("tone"));
    if (d.kind != "tone" && d.kind != "noise" && d.kind != "sweep" && d.kind != "chirp") {
        std::cerr << where << ".kind: unknown kind '" << d.kind << "' (tone, noise, sweep, chirp); clip skipped\n";
        return false;
    }
    double repeats = 1, rate = 22050;
    bool ok = num("frequency", d.frequency, 1, 20000) && num("endFrequency", d.endFrequency, 0, 20000) &&
              num("duration", d.duration, 0.001, 60) && num("attack", d.attack, 0, 60) &&
              num("decay", d.decay, 0, 60) && num("volume", d.volume, 0, 1) && num("repeats", repeats, 1, 100) &&
              num("gap", d.gap, 0, 60) && num("sampleRate", rate, 4000, 96000);
    if (!ok) return false;
    d.repeats = static_cast<int>(repeats);
    d.sampleRate = static_cast<int>(rate);
    if (d.endFrequency <= 0) d.endFrequency = d.kind == "chirp" ? d.frequency * 2 : d.frequency / 2;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: soundgen DESCRIPTION.json OUTPUT_FOLDER\n";
        return 2;
    }
    const std::string file = argv[1];
    std::ifstream in(file);
    if (!in) {
        std::cerr << file << ": cannot read\n";
        return 1;
    }
    nlohmann::json desc = nlohmann::json::parse(in, nullptr, false);
    if (desc.is_discarded() || !desc.is_array()) {
        std::cerr << file << ": expected a JSON list of clips\n";
        return 1;
    }
    std::error_code ec;
    std::filesystem::create_directories(argv[2], ec);
    int written = 0;
    for (size_t i = 0; i < desc.size(); ++i) {
        ClipDesc d;
        if (!readClip(desc[i], file, i, d)) continue;
        const auto path = std::filesystem::path(argv[2]) / (d.name + ".wav");
        if (!writeWav(path, synthesize(d), d.sampleRate)) {
            std::cerr << path.string() << ": cannot write\n";
            continue;
        }
        ++written;
    }
    std::cout << "soundgen: " << written << " clip(s) written to " << argv[2] << "\n";
    return 0;
}
