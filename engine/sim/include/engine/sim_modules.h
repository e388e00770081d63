#pragma once
/// Adds the simulation modules in their frame order: Input, UiModule, TouchControls,
/// PhysicsModule, NavModule, AnimationModule, AudioModule, RenderModule (with the physics module
/// as its particle collision query). The executables and test rigs call this once after creating
/// the Engine so that every module sees the first scene being built (the navigation mesh is
/// baked then); the platform's module comes after. A module the engine already has is kept
/// where it is. Nothing else adds modules: asking for one (Engine::module) never does.
namespace eng {

class Engine;

void installSimModules(Engine& engine);

}  // namespace eng
