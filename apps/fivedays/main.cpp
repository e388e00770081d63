// The game executable: sets up the engine, loads the first scene and runs frames, in a window
// (the desktop platform) or headless.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <unistd.h>

#include "engine/audio_device.h"
#include "engine/engine.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "engine/sim_modules.h"
#include "engine/user_paths.h"
#include "fivedays/options.h"
#include "scenarios/bots/bots.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;  // set by SIGINT/SIGTERM; the loop ends cleanly
extern "C" void onSignal(int) { g_stop = 1; }

// The game's own folder: /proc/self/exe where there is one (a start through PATH or a symlink
// still finds it), else argv[0] made absolute.
std::filesystem::path executableDir(const char* argv0) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) exe = fs::absolute(argv0, ec);
    return exe.parent_path();
}

// The content next to the executable ("content" beside it), in its installed data folder
// ("../share/fivedays/content"), or in the source tree it was built from (a folder above it);
// never by the working directory.
std::string findContent(const char* argv0) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path dir = executableDir(argv0);
    for (const fs::path& p : {dir / "content", dir.parent_path() / "share" / "fivedays" / "content"})
        if (fs::exists(p / "project.json", ec)) return p.lexically_normal().string();
    for (fs::path p = dir; !p.empty() && p != p.root_path(); p = p.parent_path())
        if (fs::exists(p / "content" / "project.json", ec)) return (p / "content").string();
    const fs::path installed = (dir.parent_path() / "share" / "fivedays" / "content").lexically_normal();
    eng::logError("fivedays: no content next to ", dir.string(), " or in ", installed.string(), " (use --content DIR)");
    return installed.string();
}

void runHeadless(eng::Engine& engine, const Options& opt) {
    const auto frameTime = std::chrono::duration<double>(opt.dt);
    auto next = std::chrono::steady_clock::now();
    for (long long i = 0; (opt.frames < 0 || i < opt.frames) && !g_stop; ++i) {
        engine.frame(opt.dt);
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
    if (platform) bot.observer = [platform] { platform->pollEvents(); };
    if (opt.frames >= 0)
        bot.limitFrames(opt.frames, [&] {
            if (platform && !opt.screenshot.empty()) platform->requestCapture();
        });
    scenario::BotReport report;
    scenario::playBot(opt.bot, bot, report);
    std::printf("bot %s:\n%s", opt.bot.c_str(), report.text().c_str());
    return report.finished || report.count("out of frames") > 0 ? 0 : 1;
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

    eng::EngineConfig cfg;
    cfg.contentRoot = opt.content.empty() ? findContent(argv[0]) : opt.content;
    cfg.seed = opt.seed;
    const bool botSettings = !opt.bot.empty() && opt.prefs.empty();
    cfg.prefsFile = !opt.prefs.empty() ? opt.prefs : botSettings ? botSettingsFile() : eng::defaultSettingsPath();
    eng::Engine engine(cfg);
    eng::installSimModules(engine);
    auto& input = *engine.module<eng::Input>();
    if (!opt.record.empty() && !input.startRecording(opt.record)) return 2;
    if (!opt.input.empty() && !input.startReplay(opt.input)) return 2;

    eng::Platform* platform = nullptr;
    if (!opt.headless) {
        eng::PlatformConfig pc;
        pc.width = opt.width;
        pc.height = opt.height;
        pc.api = opt.gles ? eng::GraphicsApi::GLES30 : eng::GraphicsApi::GL33Core;
        pc.hidden = screenshot;
        platform = eng::Platform::open(engine, pc);
        if (!platform && screenshot) {
            std::fprintf(stderr, "fivedays: --screenshot: no window or GL context could be made\n");
            return 2;
        }
        if (!platform) eng::logInfo("fivedays: no window; running headless");
        else if (!screenshot) eng::installAudioDevice(engine);
    }

    if (!engine.loadProject()) return 2;
    const auto& scenes = engine.project().scenes;
    const std::string& start = engine.project().startScene;
    // A house bot starts in the house; "menu" and a plain start open the start of the build list.
    const std::string botScene = opt.bot.empty() ? "" : scenario::botStartScene(opt.bot);
    const std::string scene = !opt.scene.empty() ? opt.scene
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
    return status;
}
