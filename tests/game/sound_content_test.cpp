// The sounds the content names: each exists, and unlike sounds sound unlike (a spectral distance
// over band energies and the envelope), so a door's creak, a fall and her step are never one clip.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/audio.h"
#include "engine/audio_clip.h"
#include "engine/sim_modules.h"
#include "test_content.h"

using namespace eng;
using nlohmann::json;

namespace {

// Every (field, clip) the content names, with where.
struct Named {
    std::string field, clip, where;
};

void collect(const json& j, const std::string& where, const std::string& field, std::vector<Named>& out) {
    if (j.is_object()) {
        const std::string here =
            j.contains("name") && j["name"].is_string() ? where + "/" + j["name"].get<std::string>() : where;
        for (const auto& [k, v] : j.items()) collect(v, here, k, out);
    } else if (j.is_array()) {
        for (const auto& v : j) collect(v, where, field, out);
    } else if (j.is_string()) {
        out.push_back({field, j.get<std::string>(), where});
    }
}

std::vector<Named> contentStrings() {
    std::vector<Named> out;
    const std::string root = std::string(FIVEDAYS_SOURCE_DIR) + "/content";
    for (const char* dir : {"/scenes", "/prefabs"}) {
        for (const auto& f : std::filesystem::directory_iterator(root + dir)) {
            if (f.path().extension() != ".json" || f.path().stem() == "render_test") continue;
            std::ifstream in(f.path());
            collect(json::parse(in), f.path().filename().string(), "", out);
        }
    }
    return out;
}

std::set<std::string> generatedSounds() {
    std::set<std::string> out;
    for (const auto& f :
         std::filesystem::directory_iterator(std::string(FIVEDAYS_BINARY_DIR) + "/content-generated/sounds"))
        if (f.path().extension() == ".wav") out.insert(f.path().stem().string());
    return out;
}

// Variants of one sound ("step_wood_1", "step_wood_2") are one family.
std::string family(const std::string& clip) { return std::regex_replace(clip, std::regex("_[0-9]+$"), ""); }

void fft(std::vector<std::complex<double>>& a) {
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> w = std::polar(1.0, -2 * 3.14159265358979 / static_cast<double>(len));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> wn(1);
            for (size_t k = 0; k < len / 2; ++k) {
                const auto u = a[i + k], v = a[i + k + len / 2] * wn;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                wn *= w;
            }
        }
    }
}

constexpr int kBands = 20;
constexpr size_t kFrame = 1024;

// Long-term band levels (dB, level removed) and the envelope: attack, length, how much of it is loud.
struct Print {
    std::vector<double> bands;
    double attack = 0, length = 0, dense = 0;
};

Print fingerprint(const AudioClip& c) {
    const auto& s = c.samples();
    const size_t ch = static_cast<size_t>(c.channels()), frames = s.size() / ch;
    std::vector<double> energy(kBands, 1e-12);
    std::vector<double> frameRms;
    for (size_t at = 0; at + kFrame / 2 < frames + kFrame / 2; at += kFrame / 2) {
        std::vector<std::complex<double>> a(kFrame);
        double sum = 0;
        for (size_t i = 0; i < kFrame; ++i) {
            const double v = at + i < frames ? s[(at + i) * ch] : 0.0;
            sum += v * v;
            a[i] = v * (0.5 - 0.5 * std::cos(2 * 3.14159265358979 * static_cast<double>(i) / kFrame));
        }
        frameRms.push_back(std::sqrt(sum / kFrame));
        fft(a);
        for (size_t k = 1; k < kFrame / 2; ++k) {
            const double f = static_cast<double>(k) * c.sampleRate() / kFrame;
            // log-spaced bands from 40 Hz to 10 kHz
            const int b = static_cast<int>(std::floor(std::log(f / 40.0) / std::log(10000.0 / 40.0) * kBands));
            if (b >= 0 && b < kBands) energy[static_cast<size_t>(b)] += std::norm(a[k]);
        }
        if (at > frames) break;
    }
    Print p;
    double mean = 0;
    for (double e : energy) p.bands.push_back(10 * std::log10(e)), mean += p.bands.back() / kBands;
    for (double& b : p.bands) b -= mean;
    const double peak = *std::max_element(frameRms.begin(), frameRms.end());
    const double hop = static_cast<double>(kFrame / 2) / c.sampleRate();
    size_t loud = 0, first = 0;
    for (size_t i = 0; i < frameRms.size(); ++i) {
        if (frameRms[i] > peak * 0.1) ++loud;
        if (frameRms[i] >= peak * 0.9 && first == 0) first = i + 1;
    }
    p.attack = std::log10(0.01 + static_cast<double>(first) * hop);
    p.length = std::log10(c.length());
    p.dense = static_cast<double>(loud) / static_cast<double>(frameRms.size());
    return p;
}

// dB per band (rms over bands), plus the envelope terms scaled to count like a few dB.
double distance(const Print& a, const Print& b) {
    double d = 0;
    for (int i = 0; i < kBands; ++i) d += (a.bands[i] - b.bands[i]) * (a.bands[i] - b.bands[i]);
    d = std::sqrt(d / kBands);
    return d + 6 * std::abs(a.attack - b.attack) + 6 * std::abs(a.length - b.length) + 8 * std::abs(a.dense - b.dense);
}

}  // namespace

TEST(ContentSounds, EveryNamedSoundExistsAndUnlikeSoundsDiffer) {
    const auto strings = contentStrings();
    const auto made = generatedSounds();
    // the fields that carry clips: those naming a generated sound somewhere in the content
    std::set<std::string> clipFields;
    for (const Named& n : strings)
        if (made.count(n.clip)) clipFields.insert(n.field);
    ASSERT_GT(clipFields.size(), 20u);
    std::set<std::string> named;
    for (const Named& n : strings) {
        if (!clipFields.count(n.field) || n.clip.empty()) continue;
        if (n.field == "name" || n.field == "type" || n.field == "tag") continue;
        // a field that names clips somewhere may name objects elsewhere ("sound" on a trigger)
        if (!made.count(n.clip) && n.clip.find('/') == std::string::npos && std::islower(n.clip[0]) &&
            n.clip.find('_') != std::string::npos)
            ADD_FAILURE() << n.where << "." << n.field << " names the missing sound \"" << n.clip << "\"";
        if (made.count(n.clip)) named.insert(n.clip);
    }
    ASSERT_GT(named.size(), 80u);  // the house names many sounds, not a handful of shared ones

    Engine engine;
    installSimModules(engine);
    AudioModule& audio = *engine.module<AudioModule>();
    std::map<std::string, Print> prints;
    for (const std::string& n : named) {
        auto clip = audio.clip(n);
        ASSERT_NE(clip, nullptr) << n;
        prints[n] = fingerprint(*clip);
    }
    double closest = 1e9;
    std::string pair;
    for (auto a = prints.begin(); a != prints.end(); ++a) {
        for (auto b = std::next(a); b != prints.end(); ++b) {
            if (family(a->first) == family(b->first)) continue;
            const double d = distance(a->second, b->second);
            if (d < closest) closest = d, pair = a->first + " / " + b->first;
            EXPECT_GT(d, 1.5) << a->first << " and " << b->first << " sound alike";
        }
    }
    std::cout << "closest unlike pair: " << pair << " at " << closest << "\n";
}

TEST(ContentSounds, UnlikeRolesNeverShareAClip) {
    // Within one component the open, shut and locked sounds of a door, the two directions of a
    // drawer, and her steps against the player's differ.
    const std::vector<std::vector<std::string>> apart = {
        {"doorOpen", "doorClose", "doorLockedLjud", "doorUnLockedLjud"},
        {"doorLjud", "doorLjud2"},
        {"LodaUt", "LodaIn"},
        {"footstepConcrete", "footstepGrus", "footstepConcreteSticky", "footstepVorla", "footstepGrusVorla"},
    };
    const auto strings = contentStrings();
    for (const auto& group : apart) {
        std::map<std::string, std::set<std::string>> clipsOf;  // field -> its clips, over the content
        for (const Named& n : strings)
            if (std::find(group.begin(), group.end(), n.field) != group.end()) clipsOf[n.field].insert(n.clip);
        for (auto a = clipsOf.begin(); a != clipsOf.end(); ++a)
            for (auto b = std::next(a); b != clipsOf.end(); ++b)
                for (const std::string& c : a->second)
                    EXPECT_FALSE(b->second.count(c)) << a->first << " and " << b->first << " share \"" << c << "\"";
    }
}
