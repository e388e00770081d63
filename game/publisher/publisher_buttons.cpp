/*
 * Ties each publisher button to the platform bridge. On activation a button sends its object's
 * name, an answer name and TestValue; the answer name equals one of the ops its describe()
 * registers. The answer "-1" deactivates the object. The three pressable buttons share this path
 * and differ in their names and in what a press does, while the contact text has its own
 * registration and fills in a label.
 */
#include "publisher/publisher_buttons.h"

#include "engine/log.h"
#include "engine/publisher.h"
#include "publisher/ADSS.h"

using namespace eng;

namespace {
// The platform answers "-1" to take a button away.
void hide(SceneObject& o) {
    logInfo("隐藏", o.name());
    o.setActive(false);
}
}  // namespace

void PublisherButton::describeButton(Fields& f) {
    f.field("TestValue", TestValue);
    // When this is already true at the first activation, onEnable() still registers but adds no
    // press handler.
    f.field("FirstEnable", FirstEnable);
}

void PublisherButton::onEnable() {
    registerWithPlatform();
    // The guard stands after the registration, so a reactivated button registers again but does
    // not gain a second handler that would double each press.
    if (FirstEnable) return;
    auto* button = object().getComponent<Button>();
    if (!button) {
        logWarn(typeInfo().name, " on '", object().path(), "': no Button on the object; a press does nothing");
        return;
    }
    // Set once a Button is found; without one the warning comes back at the next activation.
    FirstEnable = true;
    // Holds a Ref instead of a bare `this`, and a press that finds it empty does nothing.
    button->addOnClick([ref = Ref<PublisherButton>(this)] {
        if (PublisherButton* b = ref.get()) b->pressed();
    });
}

void PublisherButton::registerWithPlatform() {
    engine().module<PublisherBridge>()->call(registration(), {object().name(), answer(), TestValue});
}

void PublisherButton::answered(const std::string& value) {
    if (value == "-1") hide(object());
}

void PolicyManager::describe(Fields& f) {
    describeButton(f);
    f.op("SetPolicy", &PolicyManager::SetPolicy);
    f.op("Policy", &PolicyManager::Policy);
    f.op("setPolicy", &PolicyManager::setPolicy);
}

void PolicyManager::Policy() { engine().module<PublisherBridge>()->call("Policy"); }

void MoreGameManager::describe(Fields& f) {
    describeButton(f);
    f.op("SetMoreGame", &MoreGameManager::SetMoreGame);
    f.op("MoreGame", &MoreGameManager::MoreGame);
    f.op("setMoreGame", &MoreGameManager::setMoreGame);
}

void MoreGameManager::MoreGame() { engine().module<PublisherBridge>()->call("MoreGame"); }

void PelZhuXiao::describe(Fields& f) {
    describeButton(f);
    f.op("SetZhuXiao", &PelZhuXiao::SetZhuXiao);
    f.op("setZhuXiao", &PelZhuXiao::setZhuXiao);
}

void PelZhuXiao::pressed() { ADSS::instance(engine()).CleanPackageData(); }

void EmailManager::describe(Fields& f) {
    f.field("EmailNum", EmailNum);
    f.field("TestValue", TestValue);
    f.field("mailDomain", mailDomain);
    f.op("SetEmail", &EmailManager::SetEmail);
    f.op("setEmail", &EmailManager::setEmail);
}

void EmailManager::onEnable() {
    SetEmail();
    if (auto* button = object().getComponent<Button>()) button->interactable = false;
}

void EmailManager::SetEmail() {
    engine().module<PublisherBridge>()->call("SetEmail", {object().name(), "setEmail", TestValue});
}

void EmailManager::setEmail(std::string value) {
    if (value == "-1") {
        hide(object());
        return;
    }
    // Checked after "-1", so hiding works even with no text set.
    if (!EmailNum) {
        logWarn("EmailManager on '", object().path(), "': field 'EmailNum' is not set; the address is not shown");
        return;
    }
    EmailNum->text = "客服邮箱：" + value + "@" + mailDomain;
}
