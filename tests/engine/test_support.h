#pragma once
// Small components and helpers shared by the engine tests.
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/sim_modules.h"

namespace testing_support {

/// An engine with the simulation modules installed, in their frame order, as the executables
/// have it (asking an engine for a module never adds one).
struct SimEngine : eng::Engine {
    explicit SimEngine(eng::EngineConfig cfg = {}) : eng::Engine(std::move(cfg)) { eng::installSimModules(*this); }
};

/// Records its lifecycle calls as "name:hook" into a shared list.
class Recorder : public eng::Behaviour {
    ENGINE_COMPONENT(Recorder)
public:
    std::vector<std::string>* log = nullptr;
    std::string label;
    int updates = 0;
    int fixedUpdates = 0;
    float lastFixedDt = -1;

    void describe(eng::Fields& f) override {
        f.field("label", label);
        f.field("updates", updates);
        f.op("Ping", &Recorder::Ping);
    }
    void note(const char* hook) {
        if (log) log->push_back((label.empty() ? name() : label) + ":" + hook);
    }
    void awake() override { note("awake"); }
    void onEnable() override { note("enable"); }
    void start() override { note("start"); }
    void fixedUpdate() override {
        ++fixedUpdates;
        lastFixedDt = deltaTime();
    }
    void update() override { ++updates; }
    void onDisable() override { note("disable"); }
    void onDestroy() override { note("destroy"); }
    void Ping() { note("ping"); }
};

/// Runs `n` frames of `dt`.
inline void runFrames(eng::Engine& e, int n, double dt = 0.02) {
    for (int i = 0; i < n; ++i) e.frame(dt);
}

/// Captures log lines for the lifetime of the object.
class LogCapture {
public:
    LogCapture() {
        m_old = eng::setLogSink([this](eng::LogLevel, std::string_view l) { lines.emplace_back(l); });
    }
    ~LogCapture() { eng::setLogSink(std::move(m_old)); }
    bool contains(std::string_view s) const {
        for (auto& l : lines)
            if (l.find(s) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> lines;

private:
    eng::LogSink m_old;
};

}  // namespace testing_support
