/*
 * Turns the command line into an Options value, leaving the caller's defaults where a flag is not
 * given. One pass over argv takes the flags in any order and checks numbers as they are met; the
 * rules that tie flags together follow it, when all flags are known. The first problem ends the
 * parse with a message, and fields set before it keep their new values, so the options are meant
 * for use only when true is returned.
 */
#include "fivedays/options.h"

#include <charconv>
#include <cstring>
#include <string_view>

namespace {
// True only when the whole text is one number: from_chars stops at the first character that does
// not fit, so "12x" reads 12 but fails the end check. Empty text, a leading space or plus sign,
// and overflow fail too.
bool parseNumber(std::string_view s, long long& out) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}
// The unsigned type takes seeds up to 2^64 - 1 and makes from_chars refuse a minus sign.
bool parseUnsigned(std::string_view s, uint64_t& out) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}
}  // namespace

const char* usageText() {
    return "usage: fivedays [--headless] [--scene NAME] [--frames N] [--dt SECONDS] [--seed S]\n"
           "                [--prefs FILE] [--record FILE] [--input FILE] [--hash] [--dump NAME]...\n"
           "                [--record-audio FILE.wav]\n"
           "                [--content DIR] [--gles] [--screenshot FILE --frames N [--size WxH]]\n"
           "                [--headless --bot NAME [--frames N]] [--bot NAME --screenshot FILE --frames N]\n"
           "Without --headless a window opens (or, with no display, the game runs headless).\n"
           "--bot plays the house with a pilot bot (caught, days, door, noisy, well) and prints what it did;\n"
           "--frames caps its play (with --screenshot, the picture is of its last frame); without\n"
           "--prefs it uses a settings file of its own, not the player's. --record-audio writes the\n"
           "game's mixed sound (stereo, 44.1 kHz) to a WAV file instead of playing it.\n";
}

bool parseOptions(int argc, char** argv, Options& o, std::string& error) {
    // An empty path is both the default and what an explicit "" gives; searching argv tells the
    // two apart for the file checks below.
    auto given = [&](std::string_view flag) {
        for (int i = 1; i < argc; ++i)
            if (flag == argv[i]) return true;
        return false;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                error = std::string(a) + " needs a value";
                return false;
            }
            // Moves the loop's own index on, so the value is not read as a flag next. It is taken
            // as it stands, even when it begins with dashes.
            out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--hash") {
            o.hash = true;
        } else if (a == "--help" || a == "-h") {
            // Parsing goes on, so a bad option after --help still fails.
            o.help = true;
        } else if (a == "--scene") {
            if (!value(o.scene)) return false;
        } else if (a == "--prefs") {
            if (!value(o.prefs)) return false;
        } else if (a == "--record") {
            if (!value(o.record)) return false;
        } else if (a == "--record-audio") {
            if (!value(o.recordAudio)) return false;
        } else if (a == "--input") {
            if (!value(o.input)) return false;
        } else if (a == "--dump") {
            if (!value(v)) return false;
            o.dumps.push_back(v);
        } else if (a == "--bot") {
            if (!value(o.bot)) return false;
        } else if (a == "--gles") {
            o.gles = true;
        } else if (a == "--screenshot") {
            if (!value(o.screenshot)) return false;
        } else if (a == "--size") {
            if (!value(v)) return false;
            const size_t x = v.find('x');
            long long w = 0, h = 0;
            // Split at the first x: "640x480x2" leaves "480x2", which parseNumber refuses. The
            // range test also keeps the casts to int below from overflowing.
            if (x == std::string::npos || !parseNumber(std::string_view(v).substr(0, x), w) ||
                !parseNumber(std::string_view(v).substr(x + 1), h) || w < 16 || h < 16 || w > 8192 || h > 8192) {
                error = "--size: expected WIDTHxHEIGHT (16..8192 each), got '" + v + "'";
                return false;
            }
            o.width = static_cast<int>(w);
            o.height = static_cast<int>(h);
        } else if (a == "--content") {
            if (!value(o.content)) return false;
        } else if (a == "--frames") {
            if (!value(v)) return false;
            // With negative counts refused, the default -1 (run until closed) comes only from
            // leaving the flag out.
            if (!parseNumber(v, o.frames) || o.frames < 0) {
                error = "--frames: expected a count >= 0, got '" + v + "'";
                return false;
            }
        } else if (a == "--seed") {
            if (!value(v)) return false;
            if (!parseUnsigned(v, o.seed)) {
                error = "--seed: expected an unsigned integer, got '" + v + "'";
                return false;
            }
        } else if (a == "--dt") {
            if (!value(v)) return false;
            char* end = nullptr;
            o.dt = std::strtod(v.c_str(), &end);
            // An end that has not moved means no number was read, as with empty text. The form
            // !(dt > 0) refuses NaN as well, which dt <= 0 would let through.
            if (end == v.c_str() || *end != '\0' || !(o.dt > 0) || o.dt > 1.0) {
                error = "--dt: expected seconds in (0, 1], got '" + v + "'";
                return false;
            }
        } else {
            error = "unknown option '" + std::string(a) + "'";
            return false;
        }
    }
    for (auto [flag, path] : {std::pair{"--prefs", &o.prefs},
                              {"--record", &o.record},
                              {"--input", &o.input},
                              {"--record-audio", &o.recordAudio}})
        if (given(flag) && path->empty()) {
            error = std::string(flag) + ": expected a file name, got ''";
            return false;
        }
    if (!o.bot.empty() && !o.input.empty()) {
        error = "--bot drives the input itself and cannot be used with --input";
        return false;
    }
    // A bot alone runs without a window; one with --screenshot keeps it, since the picture has to
    // be drawn.
    if (!o.bot.empty() && o.screenshot.empty()) o.headless = true;
    if (!o.screenshot.empty() && o.headless) {
        error = "--screenshot draws frames and cannot be used with --headless";
        return false;
    }
    // The picture is of the last frame, number N - 1 counting from 0, so neither 0 nor the default
    // -1 has a frame to capture.
    if (!o.screenshot.empty() && o.frames < 1) {
        error = "--screenshot needs --frames N (N >= 1)";
        return false;
    }
    if (!o.record.empty() && !o.input.empty()) {
        error = "--record and --input cannot be used together";
        return false;
    }
    return true;
}
