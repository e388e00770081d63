#include "publisher/ADSS.h"

#include "core/MyHelper.h"

using namespace eng;

void ADSS::describe(Fields& f) {
    f.field("calls", calls);
    f.op("ShowTestJL", &ADSS::ShowTestJL);
    f.op("ShowCustomAd", &ADSS::ShowCustomAd);
}

void ADSS::awake() { engine().keepAlive(object()); }

ADSS& ADSS::instance(Engine& e) { return MyHelper::Create<ADSS>(e); }

void ADSS::call(const std::string& method) {
    ++calls;
    logInfo("publisher: ", method, " (no activity on this platform)");
}

void ADSS::ShowTestJL() { call("ShowTestJL"); }
void ADSS::ShowCustomAd() { call("ShowAD_YS"); }
