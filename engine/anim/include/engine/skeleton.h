#pragma once
/// Skinning: a baked mesh with bones (engine/mesh_file.h, "FDMESH02") drawn bent by bone objects
/// of the scene, which clips move like any other objects.
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/object.h"

namespace eng {

/// Sits next to the MeshRenderer of a skinned mesh and ties the mesh's bones to objects: each
/// mesh bone is the object of that name in the tree under `rootBone` (the root included; the
/// first in child order). The pose the bones are in when the skin binds (at awake when `rootBone`
/// is set, else at start) is the pose the mesh was weighted in. A bone with no object of its name keeps its vertices
/// where they were bound (it follows this object), and is logged once.
class Skin : public Component {
    ENGINE_COMPONENT(Skin)
public:
    Ref<SceneObject> rootBone;

    void describe(Fields& f) override;
    void awake() override;
    void start() override;

    /// Binds again to the bones' current pose (after building a rig in code).
    void bind();
    /// Per mesh bone, the matrix from the mesh's own coordinates to the world as the bones stand
    /// now: bone now × (bone at bind)⁻¹ × this object at bind. Empty when the renderer's mesh has
    /// no bones. A destroyed or missing bone follows this object.
    const std::vector<Mat4>& boneMatrices();
    /// How many of the mesh's bones found an object.
    int boundBones() const { return m_found; }

private:
    std::vector<SceneObject*> findBones(const std::vector<std::string>& names);
    std::vector<Ref<SceneObject>> m_bones;
    std::vector<Mat4> m_meshToBone;  // (bone at bind)⁻¹ × this object at bind
    std::vector<Mat4> m_matrices;
    int m_found = 0;
    bool m_bound = false;
};

}  // namespace eng
