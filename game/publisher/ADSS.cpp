/*
 * Forwards advert and app requests by name to the engine's PublisherBridge, counting each one in
 * call(). awake() settles which instance stays, and instance() relies on the m_double mark it
 * leaves to pick that one, creating an ADSS when none qualifies.
 */
#include "publisher/ADSS.h"

#include "core/MyHelper.h"
#include "engine/log.h"
#include "engine/publisher.h"

using namespace eng;

void ADSS::describe(Fields& f) {
    f.field("calls", calls);
    f.op("ShowCustomAd", &ADSS::ShowCustomAd);
    f.op("ShowTestJL", &ADSS::ShowTestJL);
    f.op("ShowAD_JL", &ADSS::ShowAD_JL);
    f.op("ShowRewardVideoAd", &ADSS::ShowRewardVideoAd);
    f.op("ShowAD_Panel", &ADSS::ShowAD_Panel);
    f.op("ShowAD_Test", &ADSS::ShowAD_Test);
    f.op("ShowAD_Video", &ADSS::ShowAD_Video);
    f.op("GameExit", &ADSS::GameExit);
    f.op("CleanPackageData", &ADSS::CleanPackageData);
    f.op("RVCallBack", &ADSS::RVCallBack);
}

void ADSS::awake() {
    for (ADSS* other : engine().findObjectsOfType<ADSS>()) {
        if (other == this || other->m_double) continue;
        // One is live already (kept from an earlier scene, or earlier in this one): it keeps the
        // reward callback and stays the one the platform's answers reach.
        m_double = true;
        // The mark is set before the destroy, so instance() and another ADSS waking up skip this
        // one even if a search still finds it.
        logInfo("ADSS on '", object().name(), "': another ADSS is live on '", other->object().name(),
                "'; this one removes itself");
        engine().destroy(*this);
        return;
    }
    engine().keepAlive(object());
}

ADSS& ADSS::instance(Engine& e) {
    for (ADSS* a : e.findObjectsOfType<ADSS>())
        if (!a->m_double) return *a;
    return MyHelper::Create<ADSS>(e);
}

void ADSS::call(const std::string& method) {
    ++calls;
    engine().module<PublisherBridge>()->call(method);
}

// The string is what the platform receives, and it need not equal the method's name: this one
// sends "ShowAD_YS", and ShowRewardVideoAd sends the same call as ShowAD_JL.
void ADSS::ShowCustomAd() { call("ShowAD_YS"); }
void ADSS::ShowTestJL() { call("ShowTestJL"); }
void ADSS::ShowAD_JL() { call("ShowAD_JL"); }
void ADSS::ShowRewardVideoAd() { call("ShowAD_JL"); }
void ADSS::ShowAD_Panel() { call("ShowAD_Panel"); }
void ADSS::ShowAD_Test() { call("ShowAD_Test"); }
void ADSS::ShowAD_Video() { call("ShowAD_Video"); }
void ADSS::GameExit() { call("GameExit"); }
void ADSS::CleanPackageData() { call("CleanPackageData"); }

void ADSS::RVCallBack() {
    // The callback stays set after it runs, so a later answer runs it again until the field is
    // replaced.
    if (rewardCallback) rewardCallback();
}
