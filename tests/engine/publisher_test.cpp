// The publisher bridge: calls out by name, answers queued and delivered to named objects in
// phase 1 of a later frame, answers for nothing dropped, calls held until a platform side exists.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "engine/publisher.h"
#include "engine/sim_modules.h"
#include "engine/test_support.h"

using namespace eng;
using testing_support::LogCapture;

namespace {

/// Takes answers: records the argument and where in the frame the answer came.
class AnswerProbe : public Behaviour {
    ENGINE_COMPONENT(AnswerProbe)
public:
    std::vector<std::string> got;
    int updates = 0, fixedSteps = 0;
    // -1 marks that no answer has come yet. The real counters start at 0, so a recorded count
    // can't be mistaken for it.
    int updatesAtAnswer = -1, fixedAtAnswer = -1;
    uint64_t frameAtAnswer = 0;

    // Registers the operations under the names that posted answers use. "answer" takes one string
    // and "ping" takes none, so both forms of post() have something to reach.
    void describe(Fields& f) override {
        f.op("answer", &AnswerProbe::answer);
        f.op("ping", &AnswerProbe::ping);
    }
    void update() override { ++updates; }
    void fixedUpdate() override { ++fixedSteps; }
    // Copies the step counters at the moment of delivery. Comparing the copies with counts taken
    // between two frames shows whether any step of the delivering frame ran first.
    void answer(std::string v) {
        got.push_back(v);
        updatesAtAnswer = updates;
        fixedAtAnswer = fixedSteps;
        frameAtAnswer = engine().time().frameCount;
    }
    void ping() { got.push_back("ping"); }
};

/// Makes one registration call from its first frame step.
class CallProbe : public Behaviour {
    ENGINE_COMPONENT(CallProbe)
public:
    bool called = false;
    uint64_t frameOfCall = 0;
    // Borrowed pointer to the receiving probe's list, not owned; the receiver has to be alive when
    // update() reads it.
    std::vector<std::string>* receiverGot = nullptr;
    // 99 stands for "not measured", so a check for 0 fails if the call was never made or no
    // receiver was set.
    size_t gotRightAfterCall = 99;

    void update() override {
        // Limits the probe to one call however many frames run. A test can also set the flag
        // beforehand to keep the component silent.
        if (called) return;
        called = true;
        frameOfCall = engine().time().frameCount;
        engine().module<PublisherBridge>()->call("SetThing", {"Receiver", "answer", "-1"});
        // Read in the same update() straight after call() returns, so an answer delivered
        // synchronously would show up here as 1 instead of 0.
        gotRightAfterCall = receiverGot ? receiverGot->size() : 99;
    }
};

struct Rig {
    Engine e;
    PublisherStandIn* standIn = nullptr;
    Rig() {
        // Has to come first: the next line looks up the bridge among the installed modules.
        installSimModules(e);
        standIn = e.module<PublisherBridge>()->standIn();
        // Starts from no configured answers, so a reply to a call comes from what the test itself
        // sets.
        standIn->clearAnswers();
    }
};

}  // namespace

TEST(PublisherBridge, AnAnswerIsDeliveredInPhaseOneOfTheNextFrameNeverInsideTheCall) {
    Rig r;
    r.standIn->setAnswer("SetThing", "hide");
    auto* receiver = r.e.createObject("Receiver").addComponent<AnswerProbe>();
    auto* caller = r.e.createObject("Caller").addComponent<CallProbe>();
    caller->receiverGot = &receiver->got;

    r.e.frame(0.02);  // the call goes out from the frame step
    ASSERT_TRUE(caller->called);
    EXPECT_EQ(caller->gotRightAfterCall, 0u) << "nothing is delivered inside call()";
    EXPECT_TRUE(receiver->got.empty()) << "nor later in the frame of the call";
    ASSERT_EQ(r.standIn->calls().size(), 1u);
    EXPECT_EQ(r.standIn->calls()[0].args, (std::vector<std::string>{"Receiver", "answer", "-1"}));
    EXPECT_EQ(r.standIn->calls()[0].frame, caller->frameOfCall);
    // Taken between frames as the baseline. If the second frame ran an update before delivering,
    // updatesAtAnswer would be updatesBefore + 1.
    const int updatesBefore = receiver->updates, fixedBefore = receiver->fixedSteps;

    r.e.frame(0.02);
    ASSERT_EQ(receiver->got, std::vector<std::string>{"hide"});
    EXPECT_EQ(receiver->frameAtAnswer, caller->frameOfCall + 1);
    EXPECT_EQ(receiver->updatesAtAnswer, updatesBefore) << "delivered before this frame's frame steps";
    EXPECT_EQ(receiver->fixedAtAnswer, fixedBefore) << "and before its fixed steps: phase 1";
    EXPECT_EQ(r.e.module<PublisherBridge>()->pendingAnswers(), 0u);
    // The caller's flag stops a second call, so a second entry could only be the same answer
    // delivered again.
    r.e.frame(0.02);
    EXPECT_EQ(receiver->got.size(), 1u) << "delivered once";
}

TEST(PublisherBridge, AnAnswerReachesEveryComponentOfTheNamedObjectThatHasTheOperation) {
    Rig r;
    SceneObject& o = r.e.createObject("Receiver");
    auto* a = o.addComponent<AnswerProbe>();
    o.addComponent<CallProbe>()->called = true;  // has no such operation: skipped quietly
    auto* b = o.addComponent<AnswerProbe>();
    auto* other = r.e.createObject("Other").addComponent<AnswerProbe>();
    // Posts straight to the queue with no outgoing call. Both posts wait for the same frame, and
    // each matching probe must see them in posting order: "7", then "ping".
    r.e.module<PublisherBridge>()->post("Receiver", "answer", "7");
    r.e.module<PublisherBridge>()->post("Receiver", "ping");  // no argument
    r.e.frame(0.02);
    EXPECT_EQ(a->got, (std::vector<std::string>{"7", "ping"}));
    EXPECT_EQ(b->got, (std::vector<std::string>{"7", "ping"}));
    EXPECT_TRUE(other->got.empty());
}

TEST(PublisherBridge, AnAnswerForNothingIsLoggedAndDropped) {
    struct Case {
        const char* what;
        const char* object;
        const char* operation;
        bool inactive;
        const char* logged;
    };
    const Case cases[] = {
        {"no object of that name", "Nobody", "answer", false, "no active object"},
        {"the object is switched off", "Receiver", "answer", true, "no active object"},
        {"no component has the operation", "Receiver", "setPolicy", false, "no component"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new engine for each row, so the objects and the active state set up for one case don't
        // leak into the next.
        Rig r;
        SceneObject& o = r.e.createObject("Receiver");
        auto* probe = o.addComponent<AnswerProbe>();
        // Switched off before the post and still off during the frame, so the lookup at delivery
        // finds the name only on an inactive object.
        if (c.inactive) o.setActive(false);
        LogCapture log;
        r.e.module<PublisherBridge>()->post(c.object, c.operation, "-1");
        r.e.frame(0.02);
        EXPECT_TRUE(log.contains(c.logged) && log.contains(c.object) && log.contains("dropped"));
        EXPECT_EQ(r.e.module<PublisherBridge>()->pendingAnswers(), 0u);
        // Dropped, not kept for later: the object coming back gets nothing.
        o.setActive(true);
        r.e.createObject("Nobody").addComponent<AnswerProbe>();
        r.e.frame(0.02);
        EXPECT_TRUE(probe->got.empty());
    }
}

TEST(PublisherBridge, CallsMadeBeforeAPlatformSideIsAttachedAreHeldAndMadeInOrder) {
    Engine e;  // the bridge alone, with nothing to talk to yet
    // Adds only the bridge instead of calling installSimModules(), which leaves it without a
    // platform side.
    e.addModule<PublisherBridge>(e);
    LogCapture log;
    e.module<PublisherBridge>()->call("ShowTestJL");
    e.module<PublisherBridge>()->call("SetPolicy", {"PolicyButton", "setPolicy", "-1"});
    EXPECT_EQ(e.module<PublisherBridge>()->heldCalls(), 2u);
    EXPECT_TRUE(log.contains("before a platform side is attached"));
    auto standIn = std::make_unique<PublisherStandIn>();
    PublisherStandIn* s = standIn.get();
    // Must be set before setPlatform(), which makes the held calls itself: the checks below run
    // without any frame in between.
    s->setAnswer("SetPolicy", "-1");
    e.module<PublisherBridge>()->setPlatform(std::move(standIn));
    EXPECT_EQ(s->methods(), (std::vector<std::string>{"ShowTestJL", "SetPolicy"}));
    EXPECT_EQ(e.module<PublisherBridge>()->heldCalls(), 0u);
    EXPECT_EQ(e.module<PublisherBridge>()->pendingAnswers(), 1u) << "the held registration was answered";
}

TEST(PublisherBridge, TheStandInReadsItsAnswersAndNamesABadField) {
    // The process id keeps test processes running at the same time from sharing a file.
    const std::string path = ::testing::TempDir() + "publisher_standin_" + std::to_string(getpid()) + ".json";
    {
        // The inner scope closes the stream, so the whole text is on disk before loadConfig()
        // reads it.
        std::ofstream f(path);
        // Two entries are bad on purpose: SetEmail is a number where a string is expected, and
        // Broken has no method.
        f << R"({ "answers": { "SetPolicy": "1", "SetEmail": 5 },
                  "messages": { "ShowAD_JL": { "object": "ADSS", "method": "RVCallBack" },
                                "Broken": { "object": "ADSS" } } })";
    }
    Engine e;
    PublisherBridge& b = e.addModule<PublisherBridge>(e);
    auto standIn = std::make_unique<PublisherStandIn>();
    LogCapture log;
    // A bad field doesn't fail the load. It is logged by its path and skipped, and the good
    // entries still take effect.
    EXPECT_TRUE(standIn->loadConfig(path));
    EXPECT_TRUE(log.contains("answers.SetEmail"));
    EXPECT_TRUE(log.contains("messages.Broken"));
    b.setPlatform(std::move(standIn));
    auto* policy = e.createObject("PolicyButton").addComponent<AnswerProbe>();
    b.call("SetPolicy", {"PolicyButton", "answer", "-1"});
    b.call("SetEmail", {"PolicyButton", "answer", "-1"});  // its answer was skipped: no answer
    b.call("ShowAD_JL");                                   // a fixed message to "ADSS"
    // Three calls give two answers: "1" for SetPolicy and the fixed message for ShowAD_JL, with
    // none for SetEmail. Both are queued even though no ADSS object exists, because the target is
    // looked up at delivery.
    EXPECT_EQ(b.pendingAnswers(), 2u);
    e.frame(0.02);
    EXPECT_EQ(policy->got, std::vector<std::string>{"1"});
    EXPECT_TRUE(log.contains("RVCallBack for 'ADSS'")) << "no ADSS here: that answer is dropped";
    // Besides cleaning up, this makes the same path a missing file for the last check, where
    // loadConfig() must return false.
    std::remove(path.c_str());

    PublisherStandIn missing;
    EXPECT_FALSE(missing.loadConfig(path));
}
