// The game executable: sets up the engine, loads the first scene and runs frames, in a window
// (the desktop platform) or headless.
#include <algorithm>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include <unistd.h>

#include "engine/audio_device.h"
#include "engine/engine.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "engine/settings_store.h"
#include "engine/sim_modules.h"
#include "engine/user_paths.h"
#include "fivedays/audio_record.h"
#include "fivedays/crash_record.h"
#include "fivedays/options.h"
#include "bots/bots.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;  // set by SIGINT/SIGTERM; the loop ends cleanly
extern "C" void onSignal(int) { g_stop = 1; }

void runHeadless(eng::Engine& engine, const Options& opt) {
    const auto frameTime = std::chrono::duration<double>(opt.dt);
    auto next = std::chrono::steady_clock::now();
    for (long long i = 0; (opt.frames < 0 || i < opt.frames) && !g_stop; ++i) {
        engine.frame(opt.dt);
        crash::crashIfAsked(*engine.module<eng::Input>());
        if (opt.frames < 0) {
            // An open-ended headless run keeps real-time pace instead of spinning.
            next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(frameTime);
            std::this_thread::sleep_until(next);
        }
    }
}

// The window loop: events, one engine frame with the measured frame time (the fixed physics
// step is the engine's whatever the frame rate), drawing in phase 8. Screenshot runs use the
// fixed --dt so the picture is the same on every machine. Without v-sync the loop paces itself
// to 60 frames a second.
void runWindowed(eng::Engine& engine, eng::Platform& platform, const Options& opt) {
    using clock = std::chrono::steady_clock;
    const bool fixed = !opt.screenshot.empty();
    const auto pace = std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(1.0 / 60));
    auto last = clock::now();
    auto next = last + pace;
    double dt = opt.dt;
    for (long long i = 0; (opt.frames < 0 || i < opt.frames) && !g_stop; ++i) {
        if (!platform.pollEvents()) break;
        if (fixed && i == opt.frames - 1) platform.requestCapture();
        engine.frame(dt);
        crash::crashIfAsked(*engine.module<eng::Input>());
        if (!fixed && !platform.vsyncActive()) {
            std::this_thread::sleep_until(next);
            next = std::max(next + pace, clock::now());
        }
        const auto now = clock::now();
        if (!fixed) dt = std::chrono::duration<double>(now - last).count();
        last = now;
    }
}

// A settings file of the bot's own, so that a bot's run never changes the player's settings.
std::string botSettingsFile() {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path dir = fs::temp_directory_path(ec);
    if (ec) dir = ".";
    return (dir / ("fivedays-bot-" + std::to_string(::getpid()) + ".json")).string();
}

void removeSettingsFile(const std::string& path) {
    std::error_code ec;
    std::filesystem::remove(path, ec);
}

// The bot plays; with --frames it stops after that many frames (a screenshot is of the last).
// Exit 1 when the bot gave up before its end, 0 when it finished or used up its frames.
int runBot(eng::Engine& engine, const Options& opt, eng::Platform* platform) {
    scenario::Bot bot(engine, opt.dt);
    bot.observer = [platform, &engine] {
        if (platform) platform->pollEvents();
        crash::crashIfAsked(*engine.module<eng::Input>());
    };
    if (opt.frames >= 0)
        bot.limitFrames(opt.frames, [&] {
            if (platform && !opt.screenshot.empty()) platform->requestCapture();
        });
    scenario::BotReport report;
    scenario::playBot(opt.bot, bot, report);
    std::printf("bot %s:\n%s", opt.bot.c_str(), report.text().c_str());
    return report.finished || report.count("out of frames") > 0 ? 0 : 1;
}

// The settings file as it is before the game starts (an object, empty when there is none or it
// is damaged): a crash file carries it, so that a replay starts from the same settings.
nlohmann::json settingsSnapshot(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec) || std::filesystem::file_size(path, ec) > (1u << 20))
        return nlohmann::json::object();
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    nlohmann::json doc = nlohmann::json::parse(text.str(), nullptr, false);
    return doc.is_object() ? doc : nlohmann::json::object();
}

// The first line of an input file when it is a crash file's header, else null.
nlohmann::json crashHeader(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    if (!std::getline(in, line) || line.size() > (std::size_t{16} << 20)) return nullptr;
    nlohmann::json doc = nlohmann::json::parse(line, nullptr, false);
    if (!doc.is_object() || !doc.contains("crash") || !doc["crash"].is_object()) return nullptr;
    return doc["crash"];
}

// Arms the crash record: the header states the options that replay this run and the settings
// it started from; the replay reads its settings from the header into a store of its own.
void armCrashRecord(eng::Input& input, const Options& opt, const nlohmann::json& settings) {
    std::vector<std::string> args = {"--headless", "--seed", std::to_string(opt.seed)};
    // The scene the run starts in: a house bot plays the house, whatever the build list opens with.
    const std::string scene = !opt.scene.empty() ? opt.scene : opt.bot.empty() ? "" : scenario::botStartScene(opt.bot);
    if (!scene.empty()) args.insert(args.end(), {"--scene", scene});
    if (!opt.content.empty()) args.insert(args.end(), {"--content", opt.content});
    if (opt.dt != Options{}.dt) {
        std::ostringstream dt;
        dt.precision(17);
        dt << opt.dt;
        args.insert(args.end(), {"--dt", dt.str()});
    }
    std::string command = "fivedays";
    for (const std::string& a : args) command += " " + a;
    const nlohmann::json header = {{"crash", {{"options", args}, {"settings", settings}}}};
    crash::arm(input, header.dump(), command);
}

bool knownBot(const std::string& name) { return scenario::isBot(name); }

}  // namespace

int main(int argc, char** argv) {
    Options opt;
    std::string error;
    if (!parseOptions(argc, argv, opt, error)) {
        std::fprintf(stderr, "fivedays: %s\n%s", error.c_str(), usageText());
        return 2;
    }
    if (opt.help) {
        std::fputs(usageText(), stdout);
        return 0;
    }
    if (!opt.bot.empty() && !knownBot(opt.bot)) {
        std::string names;
        for (const std::string& b : scenario::botNames()) names += (names.empty() ? "" : ", ") + b;
        std::fprintf(stderr, "fivedays: --bot: no bot named '%s' (bots: %s)\n", opt.bot.c_str(), names.c_str());
        return 2;
    }
    const bool screenshot = !opt.screenshot.empty();
    // No display: SDL's offscreen driver still gives a GL context for a picture.
    if (screenshot && !eng::Platform::displayAvailable()) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (!opt.headless && !screenshot && !eng::Platform::displayAvailable()) {
        eng::logInfo("fivedays: no display; running headless");
        opt.headless = true;
    }

    // A folder where a file belongs is a typo: refuse it before anything reads or moves it.
    auto folder = [](const std::string& flag, const std::string& path, const char* what) {
        std::error_code ec;
        if (path.empty() || !std::filesystem::is_directory(path, ec)) return false;
        std::fprintf(stderr, "fivedays: %s %s: is a folder, not %s\n", flag.c_str(), path.c_str(), what);
        return true;
    };
    if (folder(opt.prefs.empty() ? "settings file" : "--prefs",
               opt.prefs.empty() ? eng::defaultSettingsPath() : opt.prefs, "a settings file") ||
        folder("--input", opt.input, "an input record") || folder("--record", opt.record, "a file to record to") ||
        folder("--record-audio", opt.recordAudio, "a sound file to write"))
        return 2;

    eng::EngineConfig cfg;
    cfg.contentRoot = opt.content.empty() ? eng::defaultContentDir() : opt.content;
    cfg.seed = opt.seed;
    const bool botSettings = !opt.bot.empty() && opt.prefs.empty();
    cfg.prefsFile = !opt.prefs.empty() ? opt.prefs : botSettings ? botSettingsFile() : eng::defaultSettingsPath();
    // A crash file replayed without --prefs starts from the settings it carries, in memory.
    const nlohmann::json replayed = opt.input.empty() ? nlohmann::json() : crashHeader(opt.input);
    const bool replayedSettings =
        replayed.is_object() && replayed.value("settings", nlohmann::json()).is_object() && opt.prefs.empty();
    if (replayedSettings) cfg.prefsFile.clear();
    const nlohmann::json startSettings = replayedSettings ? replayed["settings"] : settingsSnapshot(cfg.prefsFile);
    eng::Engine engine(cfg);
    if (replayedSettings)
        for (const auto& [key, value] : startSettings.items()) {
            if (value.is_number_integer() && value.get<long long>() >= INT_MIN && value.get<long long>() <= INT_MAX)
                engine.settings().setInt(key, static_cast<int>(value.get<long long>()));
            else if (value.is_string())
                engine.settings().setString(key, value.get<std::string>());
        }
    eng::installSimModules(engine);
    auto& input = *engine.module<eng::Input>();
    if (!opt.record.empty() && !input.startRecording(opt.record)) return 2;
    if (!opt.input.empty() && !input.startReplay(opt.input)) return 2;
    armCrashRecord(input, opt, startSettings);

    eng::Platform* platform = nullptr;
    if (!opt.headless) {
        eng::PlatformConfig pc;
        pc.width = opt.width;
        pc.height = opt.height;
        pc.api = opt.gles ? eng::GraphicsApi::GLES30 : eng::GraphicsApi::GL33Core;
        pc.hidden = screenshot;
        pc.drawOnlyCaptures = screenshot && !opt.bot.empty();
        platform = eng::Platform::open(engine, pc);
        if (!platform && screenshot) {
            std::fprintf(stderr, "fivedays: --screenshot: no window or GL context could be made\n");
            return 2;
        }
        if (!platform)
            eng::logInfo("fivedays: no window; running headless");
        else if (!screenshot && opt.recordAudio.empty())
            eng::installAudioDevice(engine);
    }
    if (!opt.recordAudio.empty() && !recordaudio::start(engine, opt.recordAudio)) return 2;

    if (!engine.loadProject()) return 2;
    const auto& scenes = engine.project().scenes;
    const std::string& start = engine.project().startScene;
    // A house bot starts in the house; "menu" and a plain start open the start of the build list.
    const std::string botScene = opt.bot.empty() ? "" : scenario::botStartScene(opt.bot);
    const std::string scene = !opt.scene.empty()  ? opt.scene
                              : !botScene.empty() ? botScene
                              : !start.empty()    ? start
                              : scenes.empty()    ? ""
                                                  : scenes.front().name;
    if (!engine.startScene(scene)) {
        std::fprintf(stderr, "fivedays: cannot start scene '%s'\n", scene.c_str());
        return 2;
    }

    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    int status = 0;
    if (!opt.bot.empty()) {
        status = runBot(engine, opt, platform);
        if (platform && screenshot && !platform->capture().savePng(opt.screenshot)) return 2;
    } else if (platform) {
        runWindowed(engine, *platform, opt);
        if (screenshot && !platform->capture().savePng(opt.screenshot)) return 2;
    } else {
        runHeadless(engine, opt);
    }
    for (const std::string& name : opt.dumps) {
        const auto found = engine.findAllNamed(name);
        if (found.empty()) std::fprintf(stderr, "fivedays: --dump %s: no such object\n", name.c_str());
        for (eng::SceneObject* o : found) std::printf("%s\n", engine.dumpJson(*o).c_str());
    }
    if (opt.hash) std::printf("state-hash: %016llx\n", static_cast<unsigned long long>(engine.stateHash()));
    if (botSettings) removeSettingsFile(cfg.prefsFile);
    if (!opt.record.empty() && !input.finishRecording()) {
        std::fprintf(stderr, "fivedays: --record %s: the recording could not be written in full\n", opt.record.c_str());
        if (status == 0) status = 1;
    }
    if (!recordaudio::finish(engine) && status == 0) status = 1;
    return status;
}
