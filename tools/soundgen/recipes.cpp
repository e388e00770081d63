/*
 * Turns a recipe name and a JSON object of parameters into one finished clip of float samples.
 * makeRecipe seeds a random generator from the clip's name, looks the recipe up in a static map,
 * runs it and clamps the result. The recipes pick a branch by a string parameter, then layer the
 * shared pieces (struck bodies, creaks, hisses, notes) into a buffer at offsets in seconds, and
 * most finish with reverb and then a normalize to the "volume" parameter. One generator is passed
 * by reference through the whole chain, so adding, dropping or reordering a random draw changes
 * every random value drawn after it in that clip.
 */
#include "recipes.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

namespace synth {

namespace {

using Json = nlohmann::json;

// Reads leniently: a missing key or a value of another type gives the fallback instead of an
// exception. JSON booleans do not count as numbers, so a flag such as "loop" has to be written as
// 1; true would give the fallback of 0. contains() has to come first, because indexing a const
// object with an absent key is undefined.
double num(const Json& p, const char* key, double fallback) {
    return p.contains(key) && p[key].is_number() ? p[key].get<double>() : fallback;
}
// Same leniency as num, for strings. The recipes compare the result with known words and end in a
// plain else, so a misspelt word selects the last branch rather than failing.
std::string str(const Json& p, const char* key, const std::string& fallback) {
    return p.contains(key) && p[key].is_string() ? p[key].get<std::string>() : fallback;
}

// --- shared pieces --------------------------------------------------------------------------

/// A struck body: a click through the material's modes. `size` scales the pitch down.
Buf strike(const std::string& material, double size, double force, double rate, Rng& rng) {
    std::vector<Mode> m;
    double bright = 3000, len = 0.6, grit = 0;
    // Every mode frequency is multiplied by s, so a body of size 2 gives s = 0.5 and wood's lowest
    // mode drops from 190 to 95 Hz. The floor of 0.2 caps s at 5, so smaller sizes go no higher in
    // pitch, though the click below still uses the unclamped size.
    const double s = 1.0 / std::max(0.2, size);
    if (material == "metal") {
        m = {{520 * s, 0.9, 1}, {1435 * s, 0.7, 0.7}, {2810 * s, 0.5, 0.5}, {4640 * s, 0.35, 0.3}};
        bright = 7000, len = 1.0;
    } else if (material == "brass") {
        m = {{640 * s, 1.6, 1}, {1710 * s, 1.2, 0.6}, {3050 * s, 0.8, 0.4}, {4400 * s, 0.5, 0.25}};
        bright = 6000, len = 1.6;
    } else if (material == "stone") {
        m = {{95 * s, 0.12, 1}, {240 * s, 0.08, 0.6}, {610 * s, 0.05, 0.3}};
        bright = 1800, len = 0.4, grit = 0.35;
    } else if (material == "porcelain") {
        m = {{2250 * s, 0.35, 1}, {3620 * s, 0.25, 0.7}, {5200 * s, 0.2, 0.5}, {1100 * s, 0.1, 0.3}};
        bright = 9000, len = 0.5;
    } else if (material == "glass") {
        m = {{3100 * s, 0.5, 1}, {4700 * s, 0.4, 0.6}, {6900 * s, 0.3, 0.4}};
        bright = 10000, len = 0.6;
    } else if (material == "fabric") {
        m = {{75 * s, 0.05, 1}, {160 * s, 0.03, 0.3}};
        bright = 500, len = 0.2;
    } else if (material == "flesh") {
        m = {{110 * s, 0.06, 1}, {260 * s, 0.04, 0.5}};
        bright = 900, len = 0.25, grit = 0.15;
    } else if (material == "plastic") {
        m = {{900 * s, 0.08, 1}, {2100 * s, 0.05, 0.6}, {3900 * s, 0.04, 0.3}};
        bright = 6000, len = 0.25;
    } else {  // wood
        // Any unknown material lands here too, and rMech relies on that when it hands over its
        // part names unchecked.
        m = {{190 * s, 0.16, 1}, {455 * s, 0.12, 0.7}, {910 * s, 0.08, 0.45}, {1620 * s, 0.05, 0.25}};
        bright = 3500, len = 0.4;
    }
    // Force opens up the click: at force 1 it has the full brightness, at force 0 half of it. A
    // larger body also gets a longer click, 8 ms at size 1 and 12 ms at size 2.
    Buf ex = click(0.004 + 0.004 * size, bright * (0.5 + 0.5 * force), rate, rng);
    // The click lasts only milliseconds, so it is padded with silence to give the modes time to
    // ring; size 1 metal goes from 8 ms to a full second.
    ex.resize(static_cast<size_t>(len * rate), 0.0f);
    Buf out = modal(ex, m, rate);
    // Rough materials get a short burst of band-passed noise over the ring, mixed in at four times
    // grit, so stone's 0.35 becomes a gain of 1.4.
    if (grit > 0) {
        Buf g = noise(0.08 * size + 0.03, rate, rng);
        Biquad bp = Biquad::bandpass(1500, 0.8, rate);
        bp.process(g);
        envAD(g, 0.001, 0.02 * size + 0.01, rate);
        mixAt(out, g, 0, grit * 4, rate);
    }
    // Force also sets the final level, so a weaker strike is both duller and quieter. Callers that
    // want only a level change should use the gain of mixAt instead.
    normalize(out, force);
    return out;
}

/// Stick-slip friction: a jittery pulse train exciting a wooden (or metal) body; the sound of
/// hinges, boards and springs. `f0` and `f1` are the hinge's speed at the start and the end; the
/// rasp runs at kSlipsPerTurn times that, so 35 → 14 is a groan gliding from 210 Hz to 84 Hz.
Buf creak(double f0, double f1, double seconds, double body, double metal, double rate, Rng& rng) {
    constexpr double kSlipsPerTurn = 6;
    f0 *= kSlipsPerTurn;
    f1 *= kSlipsPerTurn;
    Buf ex = silence(seconds, rate);
    double phase = 0;
    for (size_t i = 0; i < ex.size(); ++i) {
        const double u = static_cast<double>(i) / ex.size();
        // The slip rate glides in a straight line from f0 to f1, with a slow wobble of at most 25
        // % on top. Adding f0 to the sine's argument makes creaks of different speeds wobble
        // differently.
        const double f = (f0 + (f1 - f0) * u) * (1 + 0.25 * std::sin(u * 7.3 + f0) * std::sin(u * 23.1));
        phase += f / rate * (1 + 0.3 * rng.next());
        if (phase >= 1) {
            // Subtracting 1 instead of resetting to 0 keeps the overshoot, so the average slip
            // rate stays true to f although pulses can only fall on whole samples.
            phase -= 1;
            ex[i] = static_cast<float>(0.6 + 0.4 * rng.uni());
        }
    }
    // swell in the middle, as a hinge catches and lets go
    for (size_t i = 0; i < ex.size(); ++i) {
        const double u = static_cast<double>(i) / ex.size();
        ex[i] = static_cast<float>(ex[i] * std::pow(std::sin(kPi * u), 0.6));
    }
    // metal acts as a switch at 0.5 here, not as a blend: the lowest mode gets a decay of 0.5
    // above it and 0.07 at or below it. rDoor picks its slam material with the same threshold, so
    // the two should be changed together.
    const double d = metal > 0.5 ? 0.25 : 0.035;
    std::vector<Mode> m = {{body, d * 2, 1}, {body * 2.31, d * 1.5, 0.8}, {body * 3.93, d, 0.6}, {body * 5.7, d, 0.4}};
    Buf out = modal(ex, m, rate);
    // Cuts what lies below the body's lowest mode, so the slip rate itself does not come through
    // as a low hum; a body of 300 Hz is cut from 210 Hz down.
    Biquad hp = Biquad::highpass(body * 0.7, 0.7, rate);
    hp.process(out);
    normalize(out, 0.8);
    return out;
}

/// Filtered noise with an attack/decay envelope.
Buf hiss(double seconds, double lo, double hi, double attack, double tau, double rate, Rng& rng) {
    Buf b = noise(seconds, rate, rng);
    // Two filters in a row leave the band between lo and hi. The result is not normalized here, so
    // its level depends on the width of the band, and callers that need a known level normalize it
    // themselves.
    Biquad h = Biquad::highpass(lo, 0.7, rate), l = Biquad::lowpass(hi, 0.7, rate);
    h.process(b);
    l.process(b);
    // Callers that want a steady bed pass a tau of 1e9, which makes the decay too slow to matter
    // over any clip.
    envAD(b, attack, tau, rate);
    return b;
}

/// Gravel: many small stones knocking against each other over `seconds`.
Buf crunch(double seconds, double density, double band, double rate, Rng& rng) {
    // The extra 0.05 s leaves room for a grain that starts right at the end, since each is cut to
    // 0.02 s.
    Buf out = silence(seconds + 0.05, rate);
    // Rounds down, so a light gravel step with density 260 over 0.16 s gets 41 grains, and a
    // product below 1 gets none.
    const int grains = static_cast<int>(density * seconds);
    for (int g = 0; g < grains; ++g) {
        const double u = rng.uni();
        // Squaring u crowds the grains towards the start, as a foot lands hard and then settles: u
        // = 0.5 falls at only 20 % of the length, plus up to 20 % of scatter. The gain below uses
        // the same u, so late grains are also weaker, down to 40 % of an early one.
        const double t = seconds * u * u * 0.8 + seconds * 0.2 * rng.uni();
        Buf c = click(0.0015, band * rng.range(1.0, 2.5), rate, rng);
        std::vector<Mode> m = {{band * rng.range(0.6, 1.6), 0.012, 1}};
        Buf s = modal(c, m, rate);
        s.resize(static_cast<size_t>(0.02 * rate));
        mixAt(out, s, t, rng.range(0.3, 1.0) * (1 - 0.6 * u), rate);
    }
    normalize(out, 0.8);
    return out;
}

// --- notes for the music ----------------------------------------------------------------------

double midi(double n) { return 440.0 * std::pow(2.0, (n - 69) / 12.0); }

/// One note of an instrument: "pad", "string", "bell", "piano", "box" (music box), "bass", "choir".
Buf note(const std::string& inst, double freq, double seconds, double rate, Rng& rng) {
    Buf b = silence(seconds, rate);
    // The length is kept as a double for the release at the end, which counts the time left in the
    // note.
    const double n = static_cast<double>(b.size());
    if (inst == "bell" || inst == "box") {
        const std::vector<std::pair<double, double>> partials =
            inst == "box" ? std::vector<std::pair<double, double>>{{1, 1}, {3.9, 0.3}, {7.1, 0.1}}
                          : std::vector<std::pair<double, double>>{{0.5, 0.5}, {1, 1},       {1.19, 0.6}, {1.5, 0.5},
                                                                   {2, 0.4},   {2.51, 0.25}, {3.01, 0.15}};
        for (size_t i = 0; i < b.size(); ++i) {
            const double t = static_cast<double>(i) / rate;
            double v = 0;
            for (const auto& [ratio, amp] : partials) {
                // Higher partials die sooner, as tau is divided by the ratio: a bell's partial at
                // 2 fades with 1.25 s against 2.5 s at the fundamental. The low partial at 0.5
                // lasts longest, with 5 s.
                const double tau = (inst == "box" ? 0.9 : 2.5) / ratio;
                v += amp * std::exp(-t / tau) * std::sin(2 * kPi * freq * ratio * t);
            }
            // The 2 ms ramp starts the note from zero and avoids a click. There is no release
            // here, so a note shorter than its decay ends abruptly unless later sound covers it.
            b[i] = static_cast<float>(v * 0.3 * std::min(1.0, t / 0.002));
        }
        return b;
    }
    if (inst == "piano") {
        for (size_t i = 0; i < b.size(); ++i) {
            const double t = static_cast<double>(i) / rate;
            double v = 0;
            for (int h = 1; h <= 8; ++h) {
                // Stretches the overtones slightly as a stiff string does: the eighth lands at
                // about 8.10 times the fundamental instead of 8. Each overtone also starts weaker
                // and decays faster, at 1.3 per second for the first and 4.8 for the eighth.
                const double f = freq * h * std::sqrt(1 + 0.0004 * h * h);
                v += std::exp(-t * (0.8 + 0.5 * h)) / h * std::sin(2 * kPi * f * t);
            }
            b[i] = static_cast<float>(v * 0.35 * std::min(1.0, t / 0.003));
        }
        // The strings may still be sounding when the note's length runs out, so the last 50 ms are
        // faded to avoid a click.
        fadeOut(b, 0.05, rate);
        return b;
    }
    // sustained: detuned saws through a low-pass, with a slow attack and release
    const double detune[3] = {0.996, 1.0, 1.005};
    const int voices = inst == "bass" ? 1 : 3;
    // An instrument name that is not known gets the 400 Hz cutoff meant for "bass", but three
    // voices and the slow envelope of the pad.
    double cutoff = inst == "pad" ? 900 : inst == "string" ? 2400 : inst == "choir" ? 1200 : 400;
    // Random starting phases keep the detuned voices from beginning in step. All three are drawn
    // even for the single-voiced bass, so each sustained note uses up the same number of draws.
    double ph[3] = {rng.uni(), rng.uni(), rng.uni()};
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const double vib = inst == "string" ? 1 + 0.004 * std::sin(2 * kPi * 5.5 * t) : 1.0;
        double v = 0;
        for (int k = 0; k < voices; ++k) {
            // With one voice the index moves to the middle entry, 1.0, so the bass plays exactly
            // in tune instead of at 0.996.
            ph[k] += freq * detune[k + (voices == 1 ? 1 : 0)] * vib / rate;
            // Keeps the phase in 0..1, which the next line maps to a saw between -1 and 1.
            ph[k] -= std::floor(ph[k]);
            v += 2 * ph[k] - 1;
        }
        b[i] = static_cast<float>(v / voices);
    }
    Biquad lp = Biquad::lowpass(cutoff, 0.8, rate);
    lp.process(b);
    if (inst == "choir") {
        // Both bands are filtered from copies of the same low-passed signal and then replace it,
        // which gives the saws a vowel colour. Filtering b in place would feed the second band
        // with what the first had left.
        Buf a = b, o = b;
        Biquad f1 = Biquad::bandpass(700, 4, rate), f2 = Biquad::bandpass(1150, 5, rate);
        f1.process(a);
        f2.process(o);
        for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<float>(a[i] * 2 + o[i] * 1.2);
    }
    const double att = inst == "bass" ? 0.02 : inst == "string" ? 0.15 : 0.6, rel = inst == "bass" ? 0.1 : 0.5;
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = static_cast<double>(i) / rate, left = (n - static_cast<double>(i)) / rate;
        // The smallest of the three limits wins, so a note too short for both ramps never reaches
        // full level: a pad of 1 s, with 0.6 s of attack and 0.5 s of release, peaks at about 0.91
        // of it.
        b[i] = static_cast<float>(b[i] * std::min({1.0, t / att, left / rel}) * 0.4);
    }
    return b;
}

/// A sequence of notes: {start beat, length in beats, midi note, gain}.
struct Ev {
    double beat, len, midiNote, g;
};
void play(Buf& dst, const std::string& inst, const std::vector<Ev>& evs, double bpm, double rate, Rng& rng,
          double tailBeats = 0) {
    // Seconds per beat; at 150 bpm a beat lasts 0.4 s.
    const double spb = 60.0 / bpm;
    for (const Ev& e : evs) {
        // tailBeats lengthens each note without moving the next one, so plucked notes ring over
        // their successors. For the last notes this can run past the end of the loop, and wrapTo
        // folds that part back.
        Buf nb = note(inst, midi(e.midiNote), (e.len + tailBeats) * spb, rate, rng);
        mixAt(dst, nb, e.beat * spb, e.g, rate);
    }
}

/// Folds anything past `len` samples back onto the start so the clip loops without a seam.
void wrapTo(Buf& b, size_t len) {
    // With len 100, samples 130 and 230 are both added to sample 30, so tails longer than a whole
    // loop are kept as well. len must be above 0 for the modulo. A buffer shorter than len skips
    // the loop and is padded with silence by the resize.
    for (size_t i = len; i < b.size(); ++i) b[i % len] += b[i];
    b.resize(len);
}

// --- the recipes --------------------------------------------------------------------------------

Buf rStep(const Json& p, double rate, Rng& rng) {
    const std::string surface = str(p, "surface", "wood");
    const double heavy = num(p, "heavy", 0);  // her steps: heavier, slower, dragging
    // Divides the mode frequencies and multiplies the strike sizes below, so a heavy step sounds
    // lower: heavy 1 gives 1.6 and takes the hollow stair mode from 68 to 42.5 Hz.
    const double sz = 1 + 0.6 * heavy;
    Buf out;
    if (surface == "gravel") {
        // A light step is 0.16 s of stones around 2600 Hz; heavy 1 makes it 0.26 s, denser, and
        // around 1700 Hz.
        out = crunch(0.16 + 0.1 * heavy, 260 + 200 * heavy, 2600 - 900 * heavy, rate, rng);
        mixAt(out, strike("stone", 1.4 * sz, 0.35, rate, rng), 0, 0.6, rate);
    } else if (surface == "grass") {
        out = hiss(0.28 + 0.1 * heavy, 900, 4200 - 1500 * heavy, 0.03, 0.07, rate, rng);
        normalize(out, 0.5);
        mixAt(out, strike("fabric", 1.2 * sz, 0.5, rate, rng), 0.01, 0.6, rate);
        // A second, brighter swish 0.12 s later, as the blades spring back.
        Buf sw = hiss(0.15, 2500, 6000, 0.05, 0.05, rate, rng);
        mixAt(out, sw, 0.12, 0.15, rate);
    } else if (surface == "stairs") {
        out = strike("wood", 1.9 * sz, 0.8, rate, rng);
        // The tread's own strike is joined by two low modes for the hollow space under the stair.
        // The click is padded to 0.4 s so that they can ring.
        std::vector<Mode> hollow = {{68 / sz, 0.3, 1}, {141 / sz, 0.2, 0.6}};
        Buf ex = click(0.006, 900, rate, rng);
        ex.resize(static_cast<size_t>(0.4 * rate));
        Buf boom = modal(ex, hollow, rate);
        normalize(boom, 0.9);
        mixAt(out, boom, 0, 1, rate);
        Buf cr = creak(90, 60, 0.18, 420 / sz, 0, rate, rng);
        mixAt(out, cr, 0.03, 0.25 + 0.2 * heavy, rate);
    } else if (surface == "stone") {
        out = strike("stone", 0.6 * sz, 0.7, rate, rng);
        mixAt(out, hiss(0.06, 2500, 8000, 0.001, 0.015, rate, rng), 0.005, 0.4, rate);
    } else if (surface == "sticky") {
        out = strike("flesh", 1.0 * sz, 0.6, rate, rng);
        std::vector<double> pitch(static_cast<size_t>(0.2 * rate));
        // The pitch rises from 60 towards 260 Hz over 0.2 s, which gives the pull of a sole coming
        // unstuck. It starts 0.04 s after the strike, once the foot is down.
        for (size_t i = 0; i < pitch.size(); ++i) pitch[i] = 60 + 200 * double(i) / pitch.size();
        Buf squelch = voice(pitch, {{350, 3, 1}, {900, 4, 0.5}}, 0.7, rate, rng);
        envAD(squelch, 0.05, 0.06, rate);
        normalize(squelch, 0.6);
        mixAt(out, squelch, 0.04, 1, rate);
    } else {  // wood floorboards
        out = strike("wood", 1.3 * sz, 0.8, rate, rng);
        std::vector<Mode> board = {{105 / sz, 0.12, 1}, {230 / sz, 0.08, 0.4}};
        Buf ex = click(0.005, 1200, rate, rng);
        ex.resize(static_cast<size_t>(0.3 * rate));
        Buf th = modal(ex, board, rate);
        normalize(th, 0.8);
        mixAt(out, th, 0, 1, rate);
    }
    if (heavy > 0) {
        // the toe after the heel, and the hem of a long dress dragging over the floor
        Buf toe = out;
        gain(toe, 0.45);
        mixAt(out, toe, 0.11, 1, rate);
        mixAt(out, hiss(0.25, 300, 1200, 0.06, 0.06, rate, rng), 0.02, 0.06, rate);
    }
    normalize(out, num(p, "volume", 0.85));
    return out;
}

// One creak with its room. The default speeds of 40 and 20 become a rasp from 240 down to 120 Hz,
// as creak multiplies them by its slips per turn.
Buf rCreak(const Json& p, double rate, Rng& rng) {
    Buf out = creak(num(p, "from", 40), num(p, "to", 20), num(p, "duration", 0.8), num(p, "body", 300),
                    num(p, "metal", 0), rate, rng);
    reverb(out, num(p, "room", 0.3), 0.25, 0.5, rate);
    normalize(out, num(p, "volume", 0.8));
    return out;
}

/// Doors: action open (latch, creak), close (short creak, slam, latch), locked (the handle
/// rattled against the bolt), unlock (a key turning). `body` Hz sets the door's panel, `metal`
/// 0..1 how much of it rings, `glass` 0..1 the panes that buzz on a slam.
Buf rDoor(const Json& p, double rate, Rng& rng) {
    const std::string action = str(p, "action", "open");
    const double body = num(p, "body", 260), metal = num(p, "metal", 0), glass = num(p, "glass", 0);
    const double size = num(p, "size", 1);
    const std::string mat = metal > 0.5 ? "metal" : "wood";
    Buf out;
    // Adds one short metal tick to out at the given time. The strike rings for up to a second on
    // its own, so a fast decay cuts it down to a click.
    auto latch = [&](double at, double g) {
        Buf l = strike("metal", 0.25, 0.7, rate, rng);
        envAD(l, 0, 0.03, rate);
        mixAt(out, l, at, g, rate);
    };
    if (action == "open") {
        latch(0, 0.5);
        Buf c = creak(num(p, "from", 35), num(p, "to", 14), num(p, "duration", 1.1) * size, body, metal, rate, rng);
        mixAt(out, c, 0.08, 1, rate);
    } else if (action == "close") {
        // The two speeds are swapped and raised, so the hinge gets faster as the door falls shut:
        // by default 22.4 to 45.5, against 35 to 14 when opening.
        Buf c = creak(num(p, "to", 14) * 1.6, num(p, "from", 35) * 1.3, 0.35 * size, body * 1.1, metal, rate, rng);
        mixAt(out, c, 0, 0.6, rate);
        Buf slam = strike(mat, 2.2 * size, 1.0, rate, rng);
        std::vector<Mode> frame = {{body * 0.3, 0.25, 1}, {body * 0.55, 0.15, 0.5}};
        Buf ex = click(0.01, 1500, rate, rng);
        ex.resize(static_cast<size_t>(0.5 * rate));
        Buf thud = modal(ex, frame, rate);
        normalize(thud, 1.0);
        // Slam and frame thud share a start at 0.33 * size, just before the creak ends at 0.35 *
        // size. The panes at 0.34 and the latch at 0.36 are set from the same scale, so the order
        // holds for a door of any size.
        mixAt(out, slam, 0.33 * size, 0.8, rate);
        mixAt(out, thud, 0.33 * size, 1.0, rate);
        if (glass > 0) {
            for (int i = 0; i < 6; ++i)
                mixAt(out, strike("glass", 0.8, 0.4, rate, rng), 0.34 * size + 0.012 * i, glass * 0.25, rate);
        }
        latch(0.36 * size, 0.4);
    } else if (action == "locked") {
        const int n = static_cast<int>(num(p, "count", 4));
        for (int i = 0; i < n; ++i) {
            // The first rattle is always at 0. The random spacing is multiplied by i, so the
            // fourth can land anywhere from 0.27 to 0.42 s, which keeps the rhythm uneven.
            const double t = i * rng.range(0.09, 0.14);
            latch(t, 0.8);
            Buf knock = strike(mat, 1.4 * size, 0.5, rate, rng);
            mixAt(out, knock, t + 0.01, 0.5, rate);
        }
    } else {  // unlock: key in, turn, bolt back
        latch(0, 0.3);
        // A brief, very high and metallic creak stands for the key scraping in the lock; the
        // louder latch at 0.32 s and the strike right after it are the bolt.
        Buf turn = creak(120, 200, 0.18, 2400, 1, rate, rng);
        mixAt(out, turn, 0.12, 0.3, rate);
        latch(0.32, 0.9);
        mixAt(out, strike("metal", 0.6, 0.8, rate, rng), 0.34, 0.6, rate);
    }
    reverb(out, num(p, "room", 0.4), 0.3, 0.6, rate);
    normalize(out, num(p, "volume", 0.85));
    return out;
}

// A sliding noise that ends in a stop. Only "in" counts as closing; any other action opens, with a
// softer stop and a small metal rattle after it.
Buf rDrawer(const Json& p, double rate, Rng& rng) {
    const bool in = str(p, "action", "out") == "in";
    const double body = num(p, "body", 420), dur = num(p, "duration", 0.45);
    Buf slide = hiss(dur, 300, 2200, 0.03, dur, rate, rng);
    // wood on wood judders: a rough amplitude
    double j = 0;
    for (size_t i = 0; i < slide.size(); ++i) {
        // Draws a new level 38 times a second and holds it in between, every 1160 samples at a
        // rate of 44100. Sample 0 also draws, so the starting value of 0 is never heard.
        if (i % static_cast<size_t>(rate / 38) == 0) j = rng.range(0.3, 1.0);
        slide[i] = static_cast<float>(slide[i] * j);
    }
    // The slide is heard twice: through the drawer's resonant body here, and directly at a lower
    // gain two lines below, which keeps the scrape audible over the resonance.
    Buf out = modal(slide, {{body, 0.05, 1}, {body * 2.2, 0.04, 0.5}}, rate);
    normalize(out, 0.5);
    mixAt(out, slide, 0, 0.4, rate);
    Buf stop = strike("wood", in ? 1.1 : 0.8, in ? 0.9 : 0.5, rate, rng);
    mixAt(out, stop, dur, in ? 1.0 : 0.6, rate);
    if (!in) mixAt(out, strike("metal", 0.3, 0.3, rate, rng), dur + 0.02, 0.3, rate);  // what lies inside
    reverb(out, 0.3, 0.25, 0.4, rate);
    normalize(out, num(p, "volume", 0.8));
    return out;
}

// One strike followed by bounces that come closer together and weaker, with optional shards and
// rattling glass on top.
Buf rImpact(const Json& p, double rate, Rng& rng) {
    const std::string mat = str(p, "material", "wood");
    const double size = num(p, "size", 1);
    const int bounces = static_cast<int>(num(p, "bounces", 2));
    Buf out;
    double t = 0, g = 1, gap = 0.16 * std::sqrt(size);
    // The bounds are inclusive, so bounces counts the hits after the first. With the defaults
    // there are three, at 0, 0.16 and 0.256 s, with forces of 1, 0.45 and about 0.2. The falling g
    // goes in as force, so later hits are duller as well as quieter.
    for (int b = 0; b <= bounces; ++b) {
        mixAt(out, strike(mat, size * (1 + 0.05 * b), g, rate, rng), t, 1, rate);
        t += gap;
        gap *= 0.6;
        g *= 0.45;
    }
    if (num(p, "shatter", 0) > 0) {  // shards scatter after the break
        for (int i = 0; i < 40; ++i)
            mixAt(out, strike(mat, rng.range(0.3, 0.7), rng.range(0.1, 0.4), rate, rng),
                  0.01 + 0.4 * rng.uni() * rng.uni(), 0.5, rate);
    }
    if (num(p, "glassPane", 0) > 0) {  // a picture's glass rattling in its frame
        for (int i = 0; i < 8; ++i) mixAt(out, strike("glass", 0.9, 0.3, rate, rng), 0.01 + 0.018 * i, 0.3, rate);
    }
    reverb(out, num(p, "room", 0.4), 0.3, 0.6, rate);
    normalize(out, num(p, "volume", 0.9));
    return out;
}

// Bell strokes with a clapper knock on each and a soft ticking underneath.
Buf rBell(const Json& p, double rate, Rng& rng) {
    const int strikes = static_cast<int>(num(p, "strikes", 3));
    const double f = num(p, "frequency", 330), gap = num(p, "gap", 1.2);
    Buf out;
    for (int i = 0; i < strikes; ++i) {
        // Each stroke lasts 2.5 s longer than the gap, so it keeps ringing under the next ones.
        mixAt(out, note("bell", f, gap + 2.5, rate, rng), i * gap, 1, rate);
        mixAt(out, strike("metal", 0.4, 0.3, rate, rng), i * gap, 0.3, rate);
    }
    // the clockwork between strikes
    for (double t = 0; t < strikes * gap; t += 0.5)
        mixAt(out, strike("wood", 0.25, 0.15, rate, rng), t + 0.25, 0.25, rate);
    reverb(out, 0.6, 0.3, 1.0, rate);
    normalize(out, num(p, "volume", 0.8));
    return out;
}

/// Mechanisms: a list of {time, material, size, gain} knocks and {time, "creak"|"hiss"|"whine"...}.
Buf rMech(const Json& p, double rate, Rng& rng) {
    // Starts with a little silence, so a missing or empty "parts" list still leaves a buffer to
    // process.
    Buf out = silence(0.05, rate);
    if (p.contains("parts") && p["parts"].is_array()) {
        for (const Json& e : p["parts"]) {
            const double t = num(e, "t", 0), g = num(e, "gain", 1);
            const std::string k = str(e, "k", "metal");
            if (k == "creak") {
                mixAt(out,
                      creak(num(e, "from", 40), num(e, "to", 20), num(e, "d", 0.3), num(e, "body", 500),
                            num(e, "metal", 0), rate, rng),
                      t, g, rate);
            } else if (k == "hiss") {
                mixAt(out,
                      hiss(num(e, "d", 0.3), num(e, "lo", 1500), num(e, "hi", 8000), num(e, "a", 0.01),
                           num(e, "tau", 0.1), rate, rng),
                      t, g, rate);
            } else if (k == "tone") {
                Buf b = silence(num(e, "d", 0.2), rate);
                // f1 falls back to f0, so a tone without "f1" holds its pitch.
                const double f0 = num(e, "f", 800), f1 = num(e, "f1", f0);
                double ph = 0;
                for (size_t i = 0; i < b.size(); ++i) {
                    // The phase is accumulated from the current frequency; computing it as
                    // frequency times time would bend the glide away from f1.
                    ph += (f0 + (f1 - f0) * double(i) / b.size()) / rate;
                    b[i] = static_cast<float>(std::sin(2 * kPi * ph) * 0.5);
                }
                envAD(b, 0.005, num(e, "tau", 0.1), rate);
                mixAt(out, b, t, g, rate);
            } else {
                // Any k other than "creak", "hiss" or "tone" is taken as a material name, and
                // strike plays unknown ones as wood.
                mixAt(out, strike(k, num(e, "size", 0.5), num(e, "force", 0.8), rate, rng), t, g, rate);
            }
        }
    }
    reverb(out, num(p, "room", 0.3), num(p, "wet", 0.25), 0.5, rate);
    normalize(out, num(p, "volume", 0.8));
    return out;
}

// A crack of wide-band noise with a very fast attack, over a low boom from two modes. Both are
// normalized before mixing, so the 0.9 is the true balance between them; the boom's buffer is
// twice as long and outlasts the crack.
Buf rGunshot(const Json& p, double rate, Rng& rng) {
    Buf out = hiss(0.4, 80, 6000, 0.0005, 0.04, rate, rng);
    normalize(out, 1);
    Buf ex = click(0.01, 800, rate, rng);
    ex.resize(static_cast<size_t>(0.8 * rate));
    Buf boom = modal(ex, {{55, 0.5, 1}, {90, 0.35, 0.6}}, rate);
    normalize(boom, 1);
    mixAt(out, boom, 0, 0.9, rate);
    reverb(out, num(p, "room", 0.7), 0.5, 1.6, rate);
    normalize(out, num(p, "volume", 0.95));
    return out;
}

// A plucked string cut short by its envelope, a rush of air that swells just after it, and a
// wooden knock at the moment of release. The parts are levelled one by one, so the mix does not
// depend on the pitch.
Buf rTwang(const Json& p, double rate, Rng& rng) {
    Buf out = pluck(num(p, "frequency", 98), 0.7, 0.995, rate, rng);
    envAD(out, 0, 0.2, rate);
    normalize(out, 0.8);
    Buf whoosh = hiss(0.35, 600, 3000, 0.05, 0.08, rate, rng);
    normalize(whoosh, 0.5);
    mixAt(out, whoosh, 0.02, 1, rate);
    mixAt(out, strike("wood", 0.7, 0.9, rate, rng), 0, 0.7, rate);
    reverb(out, 0.4, 0.2, 0.5, rate);
    normalize(out, num(p, "volume", 0.85));
    return out;
}

/// Engines: a crank of `crank` seconds, then firing at `rpm` (turns a minute) for `duration`.
Buf rEngine(const Json& p, double rate, Rng& rng) {
    // Two firings per turn: 900 rpm is 15 turns a second and so 30 pulses a second.
    const double crank = num(p, "crank", 0), dur = num(p, "duration", 2), fire = num(p, "rpm", 900) / 60 * 2;
    const double body = num(p, "body", 80);
    Buf out = silence(crank + dur, rate);
    double ph = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const bool cranking = t < crank;
        // While cranking, the pulses come slowly and unevenly, between 6 and 12 a second;
        // afterwards they run at the firing rate with a 3 % drift. The phase carries over, so
        // there is no jump where the engine catches.
        const double f = cranking ? 9 + 3 * std::sin(t * 3) : fire * (1 + 0.03 * std::sin(t * 2.1));
        ph += f / rate;
        if (ph >= 1) {
            ph -= 1;
            out[i] = static_cast<float>(cranking ? 0.5 : 0.7 + 0.3 * rng.uni());
        }
    }
    Buf res = modal(out, {{body, 0.08, 1}, {body * 2.1, 0.05, 0.6}, {body * 4.3, 0.03, 0.3}}, rate);
    // A steady noise bed, as the huge tau switches off the decay. The loop below keeps it louder
    // while cranking, 0.3 against 0.08 once the engine runs.
    Buf whine = hiss(crank + dur, 200, 1500, 0.01, 1e9, rate, rng);
    for (size_t i = 0; i < whine.size(); ++i)
        whine[i] = static_cast<float>(whine[i] * (static_cast<double>(i) / rate < crank ? 0.3 : 0.08));
    normalize(res, 0.8);
    mixAt(res, whine, 0, 1, rate);
    if (num(p, "loop", 0) > 0) {
        // A looping clip gets no fade, as that would leave a dip at each repeat. The loop covers
        // the crank too, so a crank above 0 is heard again every time round.
        wrapTo(res, static_cast<size_t>((crank + dur) * rate));
    } else {
        fadeOut(res, 0.3, rate);
    }
    normalize(res, num(p, "volume", 0.8));
    return res;
}

/// Creatures: "rat" squeaks and scuttles, "bat" wings and chirps, "spider" legs on wood and a
/// hiss, "ghost" a whisper falling away.
Buf rCreature(const Json& p, double rate, Rng& rng) {
    const std::string kind = str(p, "kind", "rat");
    Buf out = silence(0.1, rate);
    if (kind == "rat") {
        for (int i = 0; i < 3; ++i) {
            const double t = 0.05 + i * rng.range(0.15, 0.3), d = rng.range(0.06, 0.12), f = rng.range(3200, 4800);
            Buf b = silence(d, rate);
            double ph = 0;
            for (size_t k = 0; k < b.size(); ++k) {
                const double u = double(k) / b.size();
                // Each squeak bends up by about a quarter at its middle and back, with a fine
                // tremble on top, and the sine window below starts and ends it at zero.
                ph += f * (1 + 0.25 * std::sin(kPi * u) + 0.03 * std::sin(k * 0.02)) / rate;
                b[k] = static_cast<float>(std::sin(2 * kPi * ph) * std::sin(kPi * u));
            }
            mixAt(out, b, t, 0.5, rate);
        }
        // Scuttling feet: 14 light taps 35 ms apart, starting at 0.6 s.
        for (int i = 0; i < 14; ++i) mixAt(out, strike("wood", 0.2, 0.3, rate, rng), 0.6 + i * 0.035, 0.25, rate);
    } else if (kind == "bat") {
        Buf wings = hiss(1.0, 200, 1800, 0.05, 0.5, rate, rng);
        for (size_t k = 0; k < wings.size(); ++k)
            wings[k] = static_cast<float>(wings[k] * std::pow(std::abs(std::sin(kPi * 11 * double(k) / rate)), 3));
        normalize(wings, 0.8);
        mixAt(out, wings, 0, 1, rate);
        for (int i = 0; i < 4; ++i)
            mixAt(out, note("box", rng.range(6500, 8000), 0.05, rate, rng), 0.1 + i * 0.2, 0.35, rate);
    } else if (kind == "spider") {
        // The 60 taps take about 1.3 s, and the hiss is placed to start as they stop.
        for (int i = 0; i < 60; ++i)
            mixAt(out, strike("plastic", 0.25, rng.range(0.2, 0.7), rate, rng), i * 0.022 + 0.004 * rng.next(), 0.4,
                  rate);
        Buf h = hiss(0.7, 2500, 9000, 0.2, 0.3, rate, rng);
        normalize(h, 0.5);
        mixAt(out, h, 1.3, 1, rate);
    } else {  // ghost
        std::vector<double> pitch(static_cast<size_t>(2.5 * rate));
        // A falling pitch, from 420 towards 200 Hz, through a voice that is mostly breath. This
        // branch replaces out and adds a long reverb of its own before the short one all creatures
        // get.
        for (size_t i = 0; i < pitch.size(); ++i) pitch[i] = 420 - 220 * double(i) / pitch.size();
        out = voice(pitch, {{600, 6, 1}, {1000, 6, 0.6}, {2600, 8, 0.3}}, 0.85, rate, rng);
        envAD(out, 0.6, 0.9, rate);
        reverb(out, 0.9, 0.6, 1.5, rate);
    }
    reverb(out, 0.3, 0.2, 0.3, rate);
    normalize(out, num(p, "volume", 0.8));
    return out;
}

/// Voices: "laugh" (an old woman's cackle), "breath", "scream", "grunt", "pain", "die", "gasp".
Buf rVoice(const Json& p, double rate, Rng& rng) {
    const std::string kind = str(p, "kind", "laugh");
    const double f0 = num(p, "pitch", 210);
    // vowels: "eh" for the cackle, "ah" for screams, "uh" for grunts
    const std::vector<Formant> eh = {{530, 5, 1}, {1840, 8, 0.6}, {2480, 10, 0.35}};
    const std::vector<Formant> ah = {{800, 5, 1}, {1200, 6, 0.7}, {2500, 10, 0.3}};
    const std::vector<Formant> uh = {{450, 5, 1}, {1000, 6, 0.4}, {2300, 10, 0.2}};
    Buf out;
    // Sings one syllable into out: the pitch goes from pa to pb in a straight line with a 6 Hz
    // vibrato of 4 % and a random tremble, and a half-sine window lets it swell and die. The
    // window brings both ends to zero, so syllables can overlap or follow closely without clicks.
    auto syll = [&](double at, double d, double pa, double pb, const std::vector<Formant>& f, double breath, double g) {
        std::vector<double> pitch(static_cast<size_t>(d * rate));
        for (size_t i = 0; i < pitch.size(); ++i) {
            const double u = double(i) / pitch.size();
            pitch[i] = (pa + (pb - pa) * u) * (1 + 0.04 * std::sin(2 * kPi * 6 * double(i) / rate) + 0.03 * rng.next());
        }
        Buf s = voice(pitch, f, breath, rate, rng);
        for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<float>(s[i] * std::sin(kPi * double(i) / s.size()));
        mixAt(out, s, at, g, rate);
    };
    if (kind == "laugh") {
        const int n = static_cast<int>(num(p, "count", 6));
        for (int i = 0; i < n; ++i) {
            const double t = i * 0.17;
            Buf h = hiss(0.05, 800, 4000, 0.005, 0.02, rate, rng);  // the "h"
            mixAt(out, h, t, 0.15, rate);
            // Each "ha" is lower and softer than the one before: at the default pitch of 210 the
            // first goes from 262.5 to 231 Hz at gain 1, the sixth from 210 to 178.5 Hz at 0.6. A
            // syllable takes 0.14 s of its 0.17 s slot, which leaves a small gap before the next
            // "h".
            syll(t + 0.03, 0.11, f0 * (1.25 - 0.05 * i), f0 * (1.1 - 0.05 * i), eh, 0.35, 1 - 0.08 * i);
        }
    } else if (kind == "breath") {
        // a slow wheezing in and out
        Buf in = hiss(1.0, 500, 3000, 0.5, 0.3, rate, rng), outB = hiss(1.4, 300, 2200, 0.2, 0.6, rate, rng);
        Buf fin = modal(in, {{1200, 0.02, 1}, {2600, 0.02, 0.5}}, rate),
            fout = modal(outB, {{700, 0.02, 1}, {1150, 0.02, 0.6}}, rate);
        normalize(fin, 0.6);
        normalize(fout, 0.8);
        mixAt(out, fin, 0, 1, rate);
        // Breathing out starts 0.1 s after the breath in has ended, and the hum begins just inside
        // it.
        mixAt(out, fout, 1.1, 1, rate);
        syll(1.15, 0.6, f0 * 0.6, f0 * 0.5, uh, 0.8, 0.25);  // a low hum under the breath
    } else if (kind == "scream") {
        syll(0, num(p, "duration", 1.4), f0, f0 * 1.8, ah, 0.3, 1);
        // A second, breathier layer about 1 % higher rubs against the first and makes the scream
        // rough.
        syll(0.05, num(p, "duration", 1.4), f0 * 1.01, f0 * 1.83, ah, 0.5, 0.6);
        // Overdrives the sum: tanh flattens the peaks, adds harsh overtones and keeps the result
        // within -1 and 1.
        for (float& v : out) v = static_cast<float>(std::tanh(v * 3));
    } else if (kind == "grunt" || kind == "pain") {
        syll(0, kind == "pain" ? 0.45 : 0.22, f0, f0 * 0.7, uh, 0.3, 1);
    } else if (kind == "gasp") {
        Buf g = hiss(0.35, 600, 5000, 0.02, 0.12, rate, rng);
        out = modal(g, {{900, 0.02, 1}, {1500, 0.02, 0.5}}, rate);
        normalize(out, 0.8);
    } else {  // die
        // A long falling cry, then a weak low groan that enters 0.1 s before the cry has ended, so
        // there is no gap between them.
        syll(0, 1.2, f0, f0 * 0.45, ah, 0.4, 1);
        syll(1.1, 0.8, f0 * 0.5, f0 * 0.3, uh, 0.8, 0.5);
    }
    reverb(out, num(p, "room", 0.4), 0.25, 0.5, rate);
    normalize(out, num(p, "volume", 0.8));
    return out;
}

/// Short stings: "capture" (a dissonant hit), "day" (a deep bell over a drone), "lost" (a toll
/// falling into a low cluster), "escape" (rising chords), "chime" (a small bright ding).
Buf rSting(const Json& p, double rate, Rng& rng) {
    const std::string kind = str(p, "kind", "capture");
    Buf out;
    if (kind == "capture") {
        // At 60 bpm a beat is a second, so each note holds for 3 s. The clash comes from the
        // semitone pairs 48/49 and 54/55 above a low 36.
        for (double n : {36.0, 48.0, 49.0, 54.0, 55.0, 61.0}) play(out, "string", {{0, 3, n, 0.5}}, 60, rate, rng);
        Buf ex = click(0.02, 1200, rate, rng);
        ex.resize(static_cast<size_t>(2 * rate));
        Buf boom = modal(ex, {{45, 1.2, 1}, {70, 0.9, 0.6}}, rate);
        normalize(boom, 1);
        mixAt(out, boom, 0, 1.2, rate);
        reverb(out, 0.8, 0.4, 1.5, rate);
    } else if (kind == "day") {
        mixAt(out, note("bell", 98, 5, rate, rng), 0, 1, rate);
        play(out, "pad", {{0, 4, 38, 0.5}, {0, 4, 45, 0.3}}, 60, rate, rng);
        reverb(out, 0.9, 0.4, 2, rate);
    } else if (kind == "lost") {
        for (int i = 0; i < 3; ++i) mixAt(out, note("bell", 82, 6, rate, rng), i * 2.2, 1, rate);
        // The choir enters a second after the first toll and holds for 8 s under the other two,
        // which fall at 2.2 and 4.4 s. Notes 40 and 41 are a semitone apart and give the cluster
        // its beating.
        play(out, "choir", {{1, 8, 40, 0.6}, {1, 8, 41, 0.5}, {1, 8, 46, 0.4}}, 60, rate, rng);
        reverb(out, 1.0, 0.5, 3, rate);
    } else if (kind == "escape") {
        play(out, "string",
             {{0, 4, 50, 0.4},
              {0, 4, 57, 0.4},
              {0, 4, 62, 0.3},
              {4, 4, 53, 0.4},
              {4, 4, 60, 0.4},
              {4, 4, 65, 0.3},
              {8, 8, 55, 0.4},
              {8, 8, 62, 0.4},
              {8, 8, 67, 0.3},
              {8, 8, 71, 0.3}},
             60, rate, rng);
        // The piano joins with the third chord and picks out its notes, G, B and D, in a higher
        // octave.
        play(out, "piano", {{8, 2, 79, 0.5}, {9, 2, 83, 0.4}, {10, 4, 86, 0.4}}, 60, rate, rng);
        reverb(out, 0.9, 0.4, 3, rate);
    } else {  // chime
        mixAt(out, note("box", num(p, "frequency", 1320), 1.2, rate, rng), 0, 1, rate);
        mixAt(out, strike("wood", 0.5, 0.6, rate, rng), 0, 0.5, rate);
        reverb(out, 0.4, 0.3, 0.6, rate);
    }
    normalize(out, num(p, "volume", 0.9));
    return out;
}

/// Looping beds: "wind" (night outside), "house" (room tone with distant settling of the
/// house), "outside" (wind, far crickets, an owl), "forest" (gusts in leaves), "crickets",
/// "steam", "fallwind" (air rushing past).
Buf rAmbience(const Json& p, double rate, Rng& rng) {
    const std::string kind = str(p, "kind", "wind");
    const double len = num(p, "duration", 12);
    const auto n = static_cast<size_t>(len * rate);
    Buf out(n, 0.0f);
    // Adds filtered noise whose pitch and loudness follow the same slow curve m, so stronger gusts
    // are also brighter. depth says how far the level falls in a lull: 0.7 leaves 30 % of it.
    auto gusts = [&](double lo, double hi, double depth, double g) {
        Buf b = noise(len, rate, rng);
        // a wandering band: the cutoff moves with a slow sum of sines that is periodic in the loop
        Biquad f = Biquad::bandpass(lo, 0.8, rate);
        for (size_t i = 0; i < n; ++i) {
            const double u = double(i) / n;
            // The sines make 2 and 5 whole cycles over the buffer, so m ends where it began. The
            // weights add up so that it stays between 0 and 1 and the band between lo and hi.
            const double m = 0.5 + 0.3 * std::sin(2 * kPi * u * 2) + 0.2 * std::sin(2 * kPi * u * 5 + 1);
            // Recomputing the filter every 64 samples is cheaper than for each one and still
            // smooth enough for such slow sweeps.
            if (i % 64 == 0)
                f = [&] {
                    Biquad q = Biquad::bandpass(lo + (hi - lo) * m, 0.8, rate);
                    // The new filter takes over the old one's memory; starting from zero would put
                    // a click into the noise every 64 samples.
                    q.z1 = f.z1;
                    q.z2 = f.z2;
                    return q;
                }();
            out[i] += static_cast<float>(f.step(b[i]) * g * (1 - depth + depth * m));
        }
    };
    if (kind == "wind" || kind == "outside" || kind == "forest") {
        gusts(kind == "forest" ? 700 : 250, kind == "forest" ? 2500 : 900, 0.7, 1.0);
        if (kind != "wind") {
            for (int i = 0; i < static_cast<int>(len); ++i)
                if (rng.uni() < 0.3) {
                    Buf leaves = hiss(0.6, 3000, 9000, 0.2, 0.2, rate, rng);
                    mixAt(out, leaves, i, 0.15, rate);
                }
        }
        if (kind == "outside") {  // an owl, far off
            // These times are fixed, as are those of the house noises below, and the cut to n
            // samples drops whatever lies past a shorter duration.
            for (double t : {2.0, 2.5, 7.5}) {
                Buf hoot = note("box", 380, 0.5, rate, rng);
                Buf o = silence(0.4, rate);
                for (size_t i = 0; i < o.size(); ++i)
                    o[i] = static_cast<float>(std::sin(2 * kPi * 390 * i / rate) * std::sin(kPi * i / o.size()));
                mixAt(out, o, t, 0.08, rate);
            }
        }
    } else if (kind == "house") {
        gusts(60, 160, 0.3, 1.6);
        for (double t : {1.5, 6.2, 9.8}) mixAt(out, creak(30, 18, 0.5, 180, 0, rate, rng), t, 0.05, rate);
        mixAt(out, strike("wood", 2.5, 0.3, rate, rng), 4.1, 0.06, rate);
    } else if (kind == "crickets") {
        // Stopping 0.3 s before the end leaves room for a whole chirp of 0.12 s, so none is cut
        // off by the loop.
        for (double t = 0; t < len - 0.3; t += rng.range(0.35, 0.55)) {
            Buf c = silence(0.12, rate);
            const double f = 4500 + 200 * rng.next();
            for (size_t i = 0; i < c.size(); ++i) {
                const double tt = double(i) / rate;
                // The squared sine splits the chirp into 30 pulses a second, so between three and
                // four fit into each.
                c[i] = static_cast<float>(std::sin(2 * kPi * f * tt) * std::pow(std::abs(std::sin(kPi * 30 * tt)), 2));
            }
            mixAt(out, c, t, rng.range(0.2, 0.5), rate);
        }
        Buf far = hiss(len, 3500, 6000, 0, 1e9, rate, rng);
        mixAt(out, far, 0, 0.03, rate);
    } else if (kind == "steam") {
        Buf h = hiss(len, 1500, 9000, 0, 1e9, rate, rng);
        mixAt(out, h, 0, 0.6, rate);
    } else {  // fallwind
        gusts(400, 3000, 0.5, 1.5);
    }
    // Layers mixed in near the end may reach past n; the crossfade below counts back from n and
    // needs exactly that length.
    out.resize(n);
    // crossfade the ends so the loop has no click
    const auto xf = static_cast<size_t>(0.05 * rate);
    for (size_t i = 0; i < xf && i < n; ++i) {
        const double a = double(i) / xf;
        // The first sample becomes what stood at n - xf, which follows directly on the last sample
        // kept, so the repeat runs on without a step. The end is then cut off, and a 12 s bed
        // comes out as 11.95 s. The duration has to be at least 0.05 s, as n - xf is unsigned.
        out[i] = static_cast<float>(out[i] * a + out[n - xf + i] * (1 - a));
    }
    out.resize(n - xf);
    normalize(out, num(p, "volume", 0.6));
    return out;
}

/// Music. Each style loops (its reverb folded back onto the start) except "book".
Buf rMusic(const Json& p, double rate, Rng& rng) {
    const std::string style = str(p, "style", "menu");
    Buf out;
    double bpm = 60, beats = 16;
    if (style == "hunt" || style == "fight" || style == "headhunt") {
        // a driving low ostinato, stabbing dissonant strings above, timpani on the beat
        bpm = style == "fight" ? 168 : style == "headhunt" ? 132 : 150;
        beats = 16;
        const double root = style == "headhunt" ? 40 : style == "fight" ? 41 : 38;
        std::vector<Ev> bass, hi;
        // Half-beat notes filling all 16 beats, each slightly shorter than its slot so they stay
        // separate. Every eighth one is a semitone higher and pulls back to the root.
        for (int i = 0; i < 32; ++i) bass.push_back({i * 0.5, 0.45, root + ((i % 8 == 7) ? 1 : 0), 0.9});
        for (int bar = 0; bar < 4; ++bar) {
            hi.push_back({bar * 4.0, 1.5, root + 24 + (bar % 2), 0.45});
            // Six semitones above the stab before it, a tritone; both shift up a semitone in every
            // other bar. The third stab comes off the beat and climbs a semitone with each bar.
            hi.push_back({bar * 4.0, 1.5, root + 30 + (bar % 2), 0.35});
            hi.push_back({bar * 4.0 + 2.5, 1.0, root + 25 + bar, 0.35});
        }
        play(out, "bass", bass, bpm, rate, rng);
        play(out, "string", hi, bpm, rate, rng);
        const double spb = 60 / bpm;
        for (int i = 0; i < 16; ++i) {
            // A drum on every second beat, or on every beat for "fight".
            if (i % 2 == 0 || style == "fight") {
                Buf ex = click(0.01, 900, rate, rng);
                ex.resize(static_cast<size_t>(0.8 * rate));
                // The drum is tuned from the root so that it fits the bass: root 38 puts its main
                // mode at about 55 Hz.
                Buf drum = modal(ex, {{midi(root - 12) * 1.5, 0.5, 1}, {midi(root - 12) * 2.3, 0.3, 0.4}}, rate);
                normalize(drum, 0.9);
                mixAt(out, drum, i * spb, 1, rate);
            }
        }
    } else if (style == "teddy") {
        // a music box, a little out of tune, a lullaby in A minor
        bpm = 84;
        beats = 24;
        const double mel[] = {69, 72, 76, 74, 72, 71, 72, 69, 67, 69, 71, 72, 71, 69, 68, 69};
        std::vector<Ev> evs;
        // Adds an octave and 15 cents. The accompaniment below gets only 10 cents, so the two are
        // also slightly off against each other. 16 notes of 1.5 beats and 8 of 3 both fill the 24
        // beats exactly.
        for (int i = 0; i < 16; ++i) evs.push_back({i * 1.5, 1.5, mel[i] + 12.15, 0.8});
        for (int i = 0; i < 8; ++i) evs.push_back({i * 3.0, 3, (i % 2 ? 52.0 : 57.0) + 12.1, 0.4});
        play(out, "box", evs, bpm, rate, rng, 2);
    } else if (style == "menu") {
        // slow piano arpeggios over a pad: Am, F, Dm, E
        bpm = 60;
        beats = 16;
        const double chords[4][3] = {{57, 60, 64}, {53, 57, 60}, {50, 53, 57}, {52, 56, 59}};
        std::vector<Ev> arp, pad;
        for (int c = 0; c < 4; ++c) {
            for (int k = 0; k < 8; ++k)
                arp.push_back({c * 4 + k * 0.5, 1.5, chords[c][k % 3] + (k >= 3 ? 12 : 0), 0.5});
            pad.push_back({c * 4.0, 4, chords[c][0] - 12, 0.5});
            pad.push_back({c * 4.0, 4, chords[c][2] - 12, 0.3});
        }
        play(out, "piano", arp, bpm, rate, rng);
        play(out, "pad", pad, bpm, rate, rng);
    } else if (style == "main") {
        // the house at night: a low choir moving between two close chords
        bpm = 40;
        beats = 16;
        play(out, "choir",
             {{0, 8, 45, 0.5}, {0, 8, 52, 0.4}, {0, 8, 56, 0.3}, {8, 8, 44, 0.5}, {8, 8, 51, 0.4}, {8, 8, 55, 0.3}},
             bpm, rate, rng);
        play(out, "bell", {{3, 4, 81, 0.15}, {11, 4, 80, 0.15}}, bpm, rate, rng);
    } else {  // book: a lone melody on the box that does not loop
        bpm = 72;
        const double mel[] = {76, 74, 72, 71, 69, 71, 72, 64, 65, 64, 62, 60};
        std::vector<Ev> evs;
        for (int i = 0; i < 12; ++i) evs.push_back({i * 1.0, 1, mel[i], 0.8});
        play(out, "piano", evs, bpm, rate, rng, 1);
        reverb(out, 0.8, 0.35, 2.5, rate);
        normalize(out, num(p, "volume", 0.7));
        // Returns before the shared ending, since folding the tail back onto the start would spoil
        // a piece that is played once; it gets its own reverb and is left to ring out.
        return out;
    }
    // The exact length of the loop: 16 beats at 150 bpm are 6.4 s. beats has to match the notes
    // laid out above, or the folding will put their ends in the wrong place.
    const auto len = static_cast<size_t>(beats * 60 / bpm * rate);
    // The fold comes before the reverb, so the reverb works on the loop as it will be played, with
    // the note tails already at its start.
    wrapTo(out, len);
    reverb(out, num(p, "room", 0.7), 0.35, 0, rate, true);
    normalize(out, num(p, "volume", 0.7));
    return out;
}

using Recipe = std::function<Buf(const Json&, double, Rng&)>;
const std::map<std::string, Recipe>& recipes() {
    // Built on the first call and kept from then on. A new recipe has to be entered here to be
    // found by isRecipe and makeRecipe.
    static const std::map<std::string, Recipe> r = {
        {"step", rStep},         {"creak", rCreak}, {"door", rDoor},       {"drawer", rDrawer},     {"impact", rImpact},
        {"bell", rBell},         {"mech", rMech},   {"gunshot", rGunshot}, {"twang", rTwang},       {"engine", rEngine},
        {"creature", rCreature}, {"voice", rVoice}, {"sting", rSting},     {"ambience", rAmbience}, {"music", rMusic},
    };
    return r;
}

}  // namespace

// Lets callers test a name first, as makeRecipe throws on an unknown one.
bool isRecipe(const std::string& recipe) { return recipes().count(recipe) > 0; }

// The name serves only to seed the generator: two clips with the same recipe and parameters but
// different names are variations of each other. An unknown recipe makes at() throw
// std::out_of_range. The final clamp holds every sample within -1 and 1 whatever "volume" was
// asked for.
Buf makeRecipe(const std::string& recipe, const std::string& name, const nlohmann::json& p, double rate) {
    Rng rng(seedOf(name));
    Buf b = recipes().at(recipe)(p, rate, rng);
    for (float& v : b) v = std::clamp(v, -1.0f, 1.0f);
    return b;
}

}  // namespace synth
