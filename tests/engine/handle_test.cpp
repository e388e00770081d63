// Null handles: each engine has its own sinks, cleared every frame, and logs each broken use once
// per engine and call site.
#include <gtest/gtest.h>

#include <memory>

#include "engine/engine.h"
#include "test_support.h"

using namespace eng;
using testing_support::LogCapture;
using testing_support::Recorder;

namespace {

/// Each frame, reads what an unset reference holds, then writes into it.
class NullWriter : public Behaviour {
    ENGINE_COMPONENT(NullWriter)
public:
    Ref<Recorder> unset;
    int marker = 0;
    int seen = -1;
    void update() override {
        seen = unset->updates;
        unset->updates = marker;
    }
};

/// An engine with one Recorder, destroyed, so `dead` is a handle of this engine that reads null.
struct DeadRefWorld {
    Engine engine;
    Ref<Recorder> dead;
    DeadRefWorld() {
        SceneObject& o = engine.createObject("gone");
        dead = static_cast<Recorder*>(o.attachComponent(std::make_unique<Recorder>()));
        engine.destroy(o);
        engine.frame(0.02);
    }
};

// One call site, whatever the optimiser does with the loops around its callers.
[[gnu::noinline]] void writeThrough(const Ref<Recorder>& r) { r->updates = 1; }

int countLines(const LogCapture& cap, std::string_view s) {
    int n = 0;
    for (const auto& l : cap.lines) n += l.find(s) != std::string::npos;
    return n;
}

}  // namespace

TEST(NullHandles, TwoEnginesDoNotSeeEachOthersWrites) {
    DeadRefWorld a, b;
    ASSERT_FALSE(a.dead);
    ASSERT_FALSE(b.dead);
    LogCapture quiet;
    a.dead->updates = 7;
    EXPECT_EQ(b.dead->updates, 0) << "a dead handle of another engine reads its own engine's sink";
    EXPECT_EQ(a.dead->updates, 7) << "within a frame the write holds (a sink, not a fresh object per use)";

    // References never bound to anything, used from behaviours: each engine's frame has its own.
    NullWriter* wa = a.engine.createObject("w").addComponent<NullWriter>();
    NullWriter* wb = b.engine.createObject("w").addComponent<NullWriter>();
    wa->marker = 11;
    wb->marker = 22;
    for (int i = 0; i < 3; ++i) {
        a.engine.frame(0.02);
        b.engine.frame(0.02);
        EXPECT_EQ(wa->seen, 0) << "frame " << i;
        EXPECT_EQ(wb->seen, 0) << "frame " << i;
    }
}

TEST(NullHandles, AWriteThroughANullHandleIsGoneNextFrame) {
    DeadRefWorld w;
    LogCapture quiet;
    w.dead->updates = 5;
    w.dead->label = "written";
    w.dead->object().setName("renamed");
    w.engine.frame(0.02);
    EXPECT_EQ(w.dead->updates, 0);
    EXPECT_EQ(w.dead->label, "");
    EXPECT_EQ(w.dead->object().name(), "");
}

TEST(NullHandles, NullUseIsLoggedOncePerEngineAndCallSite) {
    DeadRefWorld a, b;
    LogCapture cap;
    for (int frame = 0; frame < 3; ++frame) {
        writeThrough(a.dead);  // one call site, two engines
        writeThrough(b.dead);
        a.dead->label = "x";  // a second call site
        a.engine.frame(0.02);
        b.engine.frame(0.02);
    }
    EXPECT_EQ(countLines(cap, "null reference"), 3);
}

TEST(NullHandles, AHandleOfNoEngineUsesThisThreadsScratchClearedByTheNextFrame) {
    // Never bound and used outside every engine: no crash, and no engine reads it back.
    LogCapture quiet;
    Ref<Recorder> none;
    none->updates = 9;
    EXPECT_EQ(none->updates, 9);
    Engine e;
    NullWriter* w = e.createObject("w").addComponent<NullWriter>();
    e.frame(0.02);
    EXPECT_EQ(w->seen, 0) << "an engine's frame does not read the thread's scratch";
    EXPECT_EQ(none->updates, 0) << "a frame clears the scratch";
}
