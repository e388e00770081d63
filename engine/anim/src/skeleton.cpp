#include "engine/skeleton.h"

#include <functional>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/mesh_file.h"
#include "engine/mesh_renderer.h"

namespace eng {

void Skin::describe(Fields& f) { f.field("rootBone", rootBone); }

// Bound as soon as the root is known: at awake for a scene's skin, at start for one built in
// code (its root set after adding it), in either case before any clip moves a bone.
void Skin::awake() {
    if (rootBone) bind();
}

void Skin::start() {
    if (!m_bound) bind();
}

std::vector<SceneObject*> Skin::findBones(const std::vector<std::string>& names) {
    std::vector<SceneObject*> out(names.size(), nullptr);
    if (!rootBone) return out;
    // Pre-order from the root: the first object of each name wins.
    std::function<void(SceneObject&)> visit = [&](SceneObject& o) {
        for (size_t i = 0; i < names.size(); ++i)
            if (!out[i] && o.name() == names[i]) out[i] = &o;
        for (SceneObject* c : o.children()) visit(*c);
    };
    visit(*rootBone);
    return out;
}

void Skin::bind() {
    m_bound = true;
    m_bones.clear();
    m_meshToBone.clear();
    m_found = 0;
    const auto* r = object().getComponent<MeshRenderer>();
    const MeshData* mesh = r && hasEngine() ? findMesh(engine().config().contentRoot, r->mesh) : nullptr;
    if (!mesh || mesh->boneNames.empty()) {
        logError("Skin on '", object().path(), "': its MeshRenderer's mesh '", r ? r->mesh : std::string(),
                 "' has no bones; drawn unbent");
        return;
    }
    if (!rootBone) logError("Skin on '", object().path(), "': rootBone: not set; drawn unbent");
    const std::vector<SceneObject*> bones = findBones(mesh->boneNames);
    const Mat4& self = object().localToWorld();
    for (size_t i = 0; i < bones.size(); ++i) {
        if (bones[i]) {
            ++m_found;
            m_bones.emplace_back(bones[i]);
            m_meshToBone.push_back(glm::inverse(bones[i]->localToWorld()) * self);
        } else {
            if (rootBone)
                logError("Skin on '", object().path(), "': no bone '", mesh->boneNames[i], "' under '",
                         rootBone->path(), "'; its part follows the body");
            m_bones.emplace_back();
            m_meshToBone.emplace_back(1.0f);
        }
    }
}

const std::vector<Mat4>& Skin::boneMatrices() {
    if (!m_bound) bind();
    m_matrices.resize(m_bones.size());
    const Mat4& self = object().localToWorld();
    for (size_t i = 0; i < m_bones.size(); ++i)
        m_matrices[i] = m_bones[i] ? m_bones[i]->localToWorld() * m_meshToBone[i] : self;
    return m_matrices;
}

}  // namespace eng
