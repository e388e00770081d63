#pragma once
/// Registers the simulation modules in their frame order. The executables call this once after
/// creating the Engine so that every module sees the first scene being built (the navigation
/// mesh is baked then).
namespace eng {

class Engine;

void installSimModules(Engine& engine);

}  // namespace eng
