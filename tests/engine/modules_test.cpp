// Modules: only the installation adds them, in one order; nothing that asks for one adds it.
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "engine/animation_module.h"
#include "engine/audio.h"
#include "engine/input.h"
#include "engine/mesh_renderer.h"
#include "engine/navigation.h"
#include "engine/physics.h"
#include "engine/publisher.h"
#include "engine/render.h"
#include "engine/touchkit.h"
#include "engine/ui.h"
#include "test_support.h"

using namespace eng;
using testing_support::SimEngine;

TEST(Modules, ComponentsOnAnEngineWithoutModulesAddNone) {
    // Every component that works with a module, enabled, started, stepped, used and destroyed on
    // an engine that has no modules: it does nothing, and no module appears.
    const char* types[] = {"BoxCollider", "SphereCollider", "CapsuleCollider", "CharacterCapsule", "Body",
                           "NavAgent",    "NavObstacle",    "AudioSource",     "AudioListener",    "Animator",
                           "ClipPlayer",  "Camera",         "Light",           "MeshRenderer",     "ParticleEmitter",
                           "Canvas",      "TouchStick",     "TouchLookPad"};
    for (const char* type : types) {
        testing_support::LogCapture quiet;
        // Each type gets its own engine, so a module that appears can be blamed on the type named
        // in the message.
        Engine e;
        SceneObject& o = e.createObject(type);
        Component* c = o.addComponent(type);
        ASSERT_NE(c, nullptr) << type;
        for (int i = 0; i < 3; ++i) e.frame(0.02);
        // Material access and forces are calls made by game code and not by the frame loop, so
        // they have to be tried separately.
        if (auto* r = dynamic_cast<MeshRenderer*>(c)) r->material(0).color = Color{1, 0, 0, 1};
        if (auto* b = dynamic_cast<Body*>(c)) b->addForce({0, 1, 0});
        c->setEnabled(false);
        c->setEnabled(true);
        e.destroy(o);
        // Destroying is carried out at the end of a frame; without this one the component's
        // removal would not have run before the check.
        e.frame(0.02);
        EXPECT_TRUE(e.modules().empty()) << type;
    }
}

TEST(Modules, TheInstallationAddsEachModuleOnceInItsFrameOrder) {
    SimEngine e;
    std::vector<std::string> order;
    for (const auto& m : e.modules()) {
        // typeid gives the derived module type only through a reference to the object; applied to
        // the pointer, it would name the pointer type.
        const EngineModule& module = *m;
        order.push_back(typeid(module).name());
    }
    // The text returned by name() depends on the compiler, so the expected list is built with the
    // same call instead of literals.
    const std::vector<std::string> expected = {
        typeid(Input).name(),         typeid(UiModule).name(),     typeid(TouchControls).name(),
        typeid(PhysicsModule).name(), typeid(NavModule).name(),    typeid(AnimationModule).name(),
        typeid(AudioModule).name(),   typeid(RenderModule).name(), typeid(PublisherBridge).name()};
    EXPECT_EQ(order, expected);
    // Installing also connects modules: particles ask the physics module for their collisions.
    EXPECT_EQ(e.module<RenderModule>()->particleCollisionQuery(), e.module<PhysicsModule>());
    // The installation has to notice modules that are already there, or each would run twice a
    // frame.
    installSimModules(e);
    EXPECT_EQ(e.modules().size(), expected.size()) << "a second installation adds nothing";
}
