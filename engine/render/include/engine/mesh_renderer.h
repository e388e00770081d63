#pragma once
/// Draws a primitive mesh with a list of materials.
#include <memory>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/material.h"

namespace eng {

/// Mesh by name (a primitive: box, plane, cylinder, sphere, capsule, stairs; or a baked mesh file
/// content/meshes/NAME.mesh, see engine/mesh_file.h) and one material per
/// slot by shared name. Reading sharedMaterial() never copies; the first material() call on a
/// slot gives this renderer its own copy, so writes through it touch no other renderer.
class MeshRenderer : public Component {
    ENGINE_COMPONENT(MeshRenderer)
public:
    std::string mesh = "box";
    std::vector<std::string> materialNames;  // scene field "materials"

    void describe(Fields& f) override;
    void awake() override;

    static bool isPrimitive(std::string_view mesh);
    /// The mesh is a primitive or a readable baked mesh (an unknown one is logged at awake and
    /// draws nothing). Looked up again only when `mesh` changes.
    bool hasMesh() const;

    size_t materialCount();
    /// What slot `i` draws with, without copying: the shared material, or this renderer's own
    /// copy once it has one. Null when the slot does not exist.
    std::shared_ptr<Material> sharedMaterial(size_t i = 0);
    void setSharedMaterial(std::shared_ptr<Material> m, size_t i = 0);
    /// This renderer's own copy of slot `i` (made on first call, named "NAME (Instance)"); a
    /// renderer without materials gets slot 0 first.
    Material& material(size_t i = 0);
    bool hasOwnMaterial(size_t i = 0) const { return i < m_own.size() && m_own[i]; }

private:
    void resolve();
    std::vector<std::shared_ptr<Material>> m_slots;
    std::vector<bool> m_own;
    std::vector<std::string> m_resolved;
    bool m_resolvedOnce = false;
    mutable std::string m_meshChecked;
    mutable bool m_meshKnown = false;
    mutable bool m_meshCheckedOnce = false;
};

}  // namespace eng
