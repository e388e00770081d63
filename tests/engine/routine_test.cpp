/*
 * Checks how coroutine routines and named invokes start, resume and stop as engine frames advance.
 * A Runner component notes what ran, with the frame number, in its trace, and Fixture puts one on
 * a fresh Engine. A test starts a routine or invoke, steps frames with runFrames, then compares
 * the trace or the counter. Entries ending in "@0" ran before the first frame, inside the start
 * call itself. Expected frame numbers depend on the frame length, which is 0.02 s where runFrames
 * is given none.
 */
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "test_support.h"

using namespace eng;
using testing_support::runFrames;

namespace {

// Routines that write what happened and when (frame numbers) into `trace`.
class Runner : public Behaviour {
    ENGINE_COMPONENT(Runner)
public:
    std::vector<std::string> trace;
    int counter = 0;

    void mark(const std::string& what) { trace.push_back(what + "@" + std::to_string(engine().time().frameCount)); }

    Routine Scaled(float s) {
        mark("begin");
        co_await wait(s);
        mark("end");
    }
    Routine Realtime(float s) {
        co_await waitRealtime(s);
        mark("real");
    }
    Routine Frames(int n) {
        for (int i = 0; i < n; ++i) {
            co_await nextFrame();
            mark("frame");
        }
    }
    // Reads inFixedStep after the await, so the mark shows whether the resume itself happened
    // inside a fixed step.
    Routine Fixed() {
        co_await nextFixedStep();
        mark(engine().time().inFixedStep ? "fixed-in-step" : "fixed-outside");
    }
    Routine Inner() {
        mark("inner-begin");
        co_await wait(0.1f);
        mark("inner-end");
    }
    Routine Outer() {
        mark("outer-begin");
        co_await Inner();
        mark("outer-after");
    }
    Routine InstantInner() {
        mark("instant");
        co_return;
    }
    Routine OuterOfInstant() {
        co_await InstantInner();
        mark("outer-continues");
    }
    // Shows that deactivation does not cut a step short: code up to the next co_await still runs,
    // and the routine ends there.
    Routine DeactivateSelf() {
        mark("before");
        object().setActive(false);
        mark("still-running");
        co_await nextFrame();
        mark("never");
    }
    Routine Forever() {
        for (;;) {
            co_await nextFrame();
            ++counter;
        }
    }
    void Bump() { ++counter; }
    // These strings are what invoke, cancelInvoke and callOp look up, so renaming one breaks the
    // tests that pass it. Bump is a plain call, while Forever returns a Routine that has to be
    // started.
    void describe(Fields& f) override {
        f.field("counter", counter);
        f.op("Bump", &Runner::Bump);
        f.op("Forever", &Runner::Forever);
    }
};

// The r pointer does not keep the component alive, so it must not be used once a test has
// destroyed the object or component.
struct Fixture {
    Engine engine;
    Runner* r;
    Fixture() { r = engine.createObject("runner").addComponent<Runner>(); }
};

}  // namespace

TEST(Routines, RunAtOnceUpToFirstAwait) {
    Fixture f;
    f.r->startRoutine(f.r->Scaled(1.0f));
    EXPECT_EQ(f.r->trace, (std::vector<std::string>{"begin@0"}));
}

// The 0.25 s wait begins in frame 1 at 0.1 s and is due at 0.35 s. Frame 3 reaches only 0.3 s, so
// it ends in frame 4 at 0.4 s.
TEST(Routines, WaitKindsTable) {
    struct Case {
        const char* name;
        Routine (Runner::*make)(float);
        float arg;
        std::vector<std::string> expected;
    };
    // dt 0.1 s per frame. A wait begun in frame N resumes no earlier than frame N+1.
    const Case cases[] = {
        {"wait(0) resumes next frame", &Runner::Scaled, 0.0f, {"begin@1", "end@2"}},
        {"wait(0.25) after three frames", &Runner::Scaled, 0.25f, {"begin@1", "end@4"}},
        {"real-time wait", &Runner::Realtime, 0.3f, {"real@4"}},
    };
    for (const Case& c : cases) {
        Fixture f;
        // Moves off frame 0 first, so the waits begin in frame 1 as the table expects.
        f.engine.frame(0.1);
        f.r->startRoutine((f.r->*c.make)(c.arg));
        runFrames(f.engine, 6, 0.1);
        EXPECT_EQ(f.r->trace, c.expected) << c.name;
    }
}

TEST(Routines, TimeScaleZeroHoldsScaledButNotRealtimeWaits) {
    Fixture f;
    f.r->startRoutine(f.r->Scaled(0.1f));
    f.r->startRoutine(f.r->Realtime(0.1f));
    f.engine.setTimeScale(0);
    runFrames(f.engine, 10, 0.05);
    EXPECT_EQ(f.r->trace, (std::vector<std::string>{"begin@0", "real@2"}));
    f.engine.setTimeScale(1);
    runFrames(f.engine, 3, 0.05);
    // Scaled time stood still for ten frames, so the 0.1 s wait needs two more frames of 0.05 s
    // and ends in frame 12.
    EXPECT_EQ(f.r->trace.back(), "end@12");
}

TEST(Routines, NextFrameAndFixedStep) {
    Fixture f;
    f.r->startRoutine(f.r->Frames(3));
    f.r->startRoutine(f.r->Fixed());
    runFrames(f.engine, 4);
    // The fixed step comes before the next-frame resume within a frame, although Frames was
    // started first.
    EXPECT_EQ(f.r->trace, (std::vector<std::string>{"fixed-in-step@1", "frame@1", "frame@2", "frame@3"}));
}

TEST(Routines, NestedRoutineResumesOuterWhenItEnds) {
    Fixture f;
    f.r->startRoutine(f.r->Outer());
    EXPECT_EQ(f.r->trace, (std::vector<std::string>{"outer-begin@0", "inner-begin@0"}));
    runFrames(f.engine, 10, 0.05);
    EXPECT_EQ(f.r->trace, (std::vector<std::string>{"outer-begin@0", "inner-begin@0", "inner-end@2", "outer-after@2"}));
    EXPECT_EQ(f.engine.scheduler().activeCount(), 0u);
}

TEST(Routines, NestedRoutineThatNeverWaitsContinuesOuterAtOnce) {
    Fixture f;
    f.r->startRoutine(f.r->OuterOfInstant());
    EXPECT_EQ(f.r->trace, (std::vector<std::string>{"instant@0", "outer-continues@0"}));
}

TEST(Routines, StopOneStopAllAndStopOuterStopsNested) {
    Fixture f;
    RoutineHandle a = f.r->startRoutine(f.r->Forever());
    f.r->startRoutine(f.r->Outer());
    runFrames(f.engine, 2);
    f.r->stopRoutine(a);
    const int c = f.r->counter;
    runFrames(f.engine, 2);
    EXPECT_EQ(f.r->counter, c);
    f.r->stopAllRoutines();
    // Only 0.08 s had passed before the stop, so Inner was still in its 0.1 s wait. These frames
    // add 0.5 s, enough for "inner-end" to appear if the nested routine had survived.
    runFrames(f.engine, 10, 0.05);
    EXPECT_EQ(f.r->trace.back(), "inner-begin@0");
    EXPECT_EQ(f.engine.scheduler().activeCount(), 0u);
}

TEST(Routines, DeactivatingOwnerStopsAfterCurrentStep) {
    Fixture f;
    f.r->startRoutine(f.r->DeactivateSelf());
    EXPECT_EQ(f.r->trace, (std::vector<std::string>{"before@0", "still-running@0"}));
    // Reactivating must not revive the routine, or "never" would become a third entry.
    f.r->object().setActive(true);
    runFrames(f.engine, 3);
    EXPECT_EQ(f.r->trace.size(), 2u);
}

TEST(Routines, DisablingComponentKeepsRoutinesRunning) {
    Fixture f;
    f.r->startRoutine(f.r->Forever());
    f.r->setEnabled(false);
    runFrames(f.engine, 3);
    EXPECT_EQ(f.r->counter, 3);
}

TEST(Routines, StartOnInactiveObjectDoesNothingAndLogs) {
    Fixture f;
    f.r->object().setActive(false);
    testing_support::LogCapture cap;
    // Calling Scaled only creates the routine; its body waits for startRoutine. That is why a
    // refused start leaves no "begin" in the trace.
    EXPECT_FALSE(f.r->startRoutine(f.r->Scaled(0)));
    EXPECT_TRUE(f.r->trace.empty());
    EXPECT_TRUE(cap.contains("inactive"));
}

TEST(Routines, DestroyingOwnerFreesItsRoutines) {
    Fixture f;
    f.r->startRoutine(f.r->Forever());
    f.r->startRoutine(f.r->Outer());
    f.engine.destroy(f.r->object());
    runFrames(f.engine, 3);
    EXPECT_EQ(f.engine.scheduler().activeCount(), 0u);
}

TEST(Invoke, ByNameOnceRepeatingAndCancel) {
    Fixture f;
    f.r->invoke("Bump", 0.1f);
    runFrames(f.engine, 4);  // 0.08 s
    EXPECT_EQ(f.r->counter, 0);
    runFrames(f.engine, 2);
    EXPECT_EQ(f.r->counter, 1);
    f.r->invokeRepeating("Bump", 0.0f, 0.04f);
    runFrames(f.engine, 8);  // due at +0.00, 0.04, 0.08, 0.12, 0.16
    // One call from the earlier invoke plus five repeats, as both ends of the 0.16 s span count.
    EXPECT_EQ(f.r->counter, 6);
    EXPECT_TRUE(f.r->isInvoking("Bump"));
    f.r->cancelInvoke("Bump");
    runFrames(f.engine, 8);
    EXPECT_EQ(f.r->counter, 6);
}

TEST(Invoke, SurvivesDeactivationDiesWithComponent) {
    Fixture f;
    f.r->invoke("Bump", 0.05f);
    f.r->object().setActive(false);
    runFrames(f.engine, 4);
    EXPECT_EQ(f.r->counter, 1);
    f.r->invoke("Bump", 0.05f);
    // A Ref turns false when its target is destroyed, so it can be tested where r no longer can.
    Ref<Runner> ref(f.r);
    f.engine.destroy(*f.r);
    runFrames(f.engine, 5);
    EXPECT_FALSE(ref);  // the pending invoke died with it (and nothing crashed)
}

TEST(Invoke, RoutineOperationByNameStartsIt) {
    Fixture f;
    EXPECT_TRUE(f.r->callOp("Forever"));
    runFrames(f.engine, 2);
    EXPECT_EQ(f.r->counter, 2);
    testing_support::LogCapture cap;
    f.r->invoke("Missing", 0);
    runFrames(f.engine, 2);
    EXPECT_TRUE(cap.contains("no operation 'Missing'"));
}
