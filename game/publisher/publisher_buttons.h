#pragma once
// The publisher's buttons: each time its object is activated a button registers with the
// platform side (its own name, the name of the answer it wants and `TestValue`); on its first
// activation it also registers its press handler once. The platform side may answer "-1" to hide
// it. The contact address is shown, not pressed: its button is disabled and the answer fills in
// the address.
#include <string>

#include "engine/engine.h"
#include "engine/ui.h"

/// What the privacy, more-games and account buttons share.
class PublisherButton : public eng::Behaviour {
public:
    std::string TestValue = "-1";
    bool FirstEnable = false;  // the press handler has been registered

    void onEnable() override;

protected:
    /// The registration call ("SetPolicy"), its answer ("setPolicy") and what a press does.
    virtual const char* registration() const = 0;
    virtual const char* answer() const = 0;
    virtual void pressed() = 0;
    void describeButton(eng::Fields& f);
    /// The registration: own name, answer name and TestValue.
    void registerWithPlatform();
    /// The answer: "-1" hides the button, any other value changes nothing.
    void answered(const std::string& value);
};

class PolicyManager : public PublisherButton {
    ENGINE_COMPONENT(PolicyManager)
public:
    void describe(eng::Fields& f) override;
    void SetPolicy() { registerWithPlatform(); }
    /// Opens the platform's privacy policy.
    void Policy();
    void setPolicy(std::string value) { answered(value); }

protected:
    const char* registration() const override { return "SetPolicy"; }
    const char* answer() const override { return "setPolicy"; }
    void pressed() override { Policy(); }
};

class MoreGameManager : public PublisherButton {
    ENGINE_COMPONENT(MoreGameManager)
public:
    void describe(eng::Fields& f) override;
    void SetMoreGame() { registerWithPlatform(); }
    /// Opens the platform's list of the publisher's other games.
    void MoreGame();
    void setMoreGame(std::string value) { answered(value); }

protected:
    const char* registration() const override { return "SetMoreGame"; }
    const char* answer() const override { return "setMoreGame"; }
    void pressed() override { MoreGame(); }
};

/// The account button: a press asks the platform side to remove the player's data.
class PelZhuXiao : public PublisherButton {
    ENGINE_COMPONENT(PelZhuXiao)
public:
    void describe(eng::Fields& f) override;
    void SetZhuXiao() { registerWithPlatform(); }
    void setZhuXiao(std::string value) { answered(value); }

protected:
    const char* registration() const override { return "SetZhuXiao"; }
    const char* answer() const override { return "setZhuXiao"; }
    void pressed() override;
};

/// The contact address: registers on every activation with its own button disabled; the answer
/// shows "客服邮箱：" + value + "@" + `mailDomain` in `EmailNum`, or "-1" hides the object.
class EmailManager : public eng::Behaviour {
    ENGINE_COMPONENT(EmailManager)
public:
    eng::Ref<eng::Text> EmailNum;  // a child text; keeps its scene text until an answer comes
    std::string TestValue = "-1";
    std::string mailDomain = "fivedays-game.com";

    void describe(eng::Fields& f) override;
    void onEnable() override;
    void SetEmail();
    void setEmail(std::string value);
};
