/*
 * Keeps a renderer's material slots in step with its list of material names and decides whether
 * its mesh can be drawn. The slot accessors call resolve() first, which rebuilds the slots when
 * the names have changed. A slot then holds either a shared material or a private copy made on
 * demand.
 */
#include <algorithm>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/mesh_file.h"
#include "engine/mesh_renderer.h"
#include "engine/render.h"

namespace eng {

namespace {
RenderModule* renderOf(const Component& c) { return c.hasEngine() ? c.engine().module<RenderModule>() : nullptr; }
}  // namespace

void MeshRenderer::describe(Fields& f) {
    f.field("mesh", mesh);
    f.field("materials", materialNames);
}

bool MeshRenderer::isPrimitive(std::string_view m) {
    static constexpr std::string_view kMeshes[] = {"box", "plane", "cylinder", "sphere", "capsule", "stairs"};
    return std::find(std::begin(kMeshes), std::end(kMeshes), m) != std::end(kMeshes);
}

bool MeshRenderer::hasMesh() const {
    // The flag is needed because an empty mesh name equals the initial m_meshChecked and would
    // otherwise never be looked up.
    if (!m_meshCheckedOnce || m_meshChecked != mesh) {
        m_meshCheckedOnce = true;
        m_meshChecked = mesh;
        m_meshKnown = isPrimitive(mesh) || (hasEngine() && findMesh(engine().config().contentRoot, mesh));
    }
    return m_meshKnown;
}

void MeshRenderer::awake() {
    if (!hasMesh())
        logError("MeshRenderer on '", object().path(), "': mesh: unknown mesh '", mesh,
                 "' (box, plane, cylinder, sphere, capsule, stairs, or a file in meshes/); nothing drawn");
    resolve();
}

void MeshRenderer::resolve() {
    // Scene binding and spawn copies write the names; slots follow them until code sets slots.
    if (m_resolvedOnce && m_resolved == materialNames) return;
    m_resolvedOnce = true;
    m_resolved = materialNames;
    // A changed name list drops all slots, including private copies and whatever was written to
    // them.
    m_slots.clear();
    m_own.clear();
    for (const std::string& n : materialNames) {
        RenderModule* r = renderOf(*this);
        m_slots.push_back(r ? r->sharedMaterial(n) : std::make_shared<Material>());
        m_own.push_back(false);
    }
}

size_t MeshRenderer::materialCount() {
    resolve();
    return m_slots.size();
}

std::shared_ptr<Material> MeshRenderer::sharedMaterial(size_t i) {
    resolve();
    return i < m_slots.size() ? m_slots[i] : nullptr;
}

void MeshRenderer::setSharedMaterial(std::shared_ptr<Material> m, size_t i) {
    resolve();
    if (!m) return;
    if (i >= m_slots.size()) {
        // Growing fills the gap with the same material: setting slot 2 on an empty renderer fills
        // slots 0, 1 and 2.
        m_slots.resize(i + 1, m);
        m_own.resize(i + 1, false);
        materialNames.resize(i + 1, m->name);
    }
    m_slots[i] = m;
    m_own[i] = false;
    materialNames[i] = m->name;
    // Marks the new names as already resolved; otherwise the next resolve() would rebuild the
    // slots by name and lose `m`.
    m_resolved = materialNames;
}

Material& MeshRenderer::material(size_t i) {
    resolve();
    if (i >= m_slots.size()) {
        static const char* kDefault = "Default-Material";
        RenderModule* r = renderOf(*this);
        auto base = r ? r->sharedMaterial(kDefault) : std::make_shared<Material>();
        setSharedMaterial(base, i);
    }
    if (!m_own[i]) {
        auto copy = std::make_shared<Material>(*m_slots[i]);
        // Only the copy is renamed; materialNames keeps the shared name, so resolve() sees no
        // change and leaves the copy in place.
        copy->name += " (Instance)";
        m_slots[i] = std::move(copy);
        m_own[i] = true;
    }
    return *m_slots[i];
}

}  // namespace eng
