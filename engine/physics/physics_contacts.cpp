// Contacts: the materials of contact points, and the events of a step (the touching pairs
// of this step against the last one's: enter, stay, leave).
#include <algorithm>

#include "physics_internal.h"

namespace eng {

using namespace physics_detail;

/// Friction and bounciness of a contact point: the average of the two colliders' materials.
bool PhysicsWorld::Impl::contactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                                      const btCollisionObjectWrapper* w1, int, int i1) {
    const btCollisionObject* o0 = w0->getCollisionObject();
    const btCollisionObject* o1 = w1->getCollisionObject();
    auto* impl = static_cast<const Impl*>(o0->getUserPointer());
    if (!impl || impl != o1->getUserPointer()) return false;
    const PhysicsMaterial& a = impl->materialOf(o0, i0);
    const PhysicsMaterial& b = impl->materialOf(o1, i1);
    cp.m_combinedFriction = 0.5f * (a.friction + b.friction);
    cp.m_combinedRestitution = 0.5f * (a.bounciness + b.bounciness);
    return true;
}

const PhysicsMaterial& PhysicsWorld::Impl::materialOf(const btCollisionObject* o, int index) const {
    static const PhysicsMaterial kDefault;
    const uint32_t c = colliderOf(o, index);
    return c == kNone ? kDefault : colliderAt(c).material;
}

void PhysicsWorld::Impl::purgePairs(uint32_t slot) {
    ++changes;
    std::erase_if(prevPairs, [slot](const PairState& p) { return p.a.index == slot || p.b.index == slot; });
}

namespace {
/// Folds another contact point of the same pair into s: the deepest point wins, with
/// the normal kept pointing from s.b towards s.a.
void deepen(PairState& s, uint32_t c0, float d, const Vec3& point, const Vec3& normalOnB) {
    if (d >= s.depth) return;
    s.depth = d;
    s.point = point;
    s.normal = s.a.index == c0 ? normalOnB : -normalOnB;
}
}  // namespace

void PhysicsWorld::Impl::buildEvents() {
    curPairs.clear();
    const int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const int np = m->getNumContacts();
        if (np == 0) continue;
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        if (o0->getUserPointer() != this || o1->getUserPointer() != this) continue;
        const bool trig = isTriggerObj(o0) || isTriggerObj(o1);
        const float touch = trig ? 0.0f : kTouchDistance;
        // Objects that stand for one collider give the same pair for every point.
        const bool fixed0 = singleCollider(o0), fixed1 = singleCollider(o1);
        uint32_t pc0 = kNone, pc1 = kNone;
        bool pairOk = false;
        for (int j = 0; j < np; ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            const float d = pt.getDistance();
            if (d > touch) continue;
            const uint32_t c0 = fixed0 && pc0 != kNone ? pc0 : colliderOf(o0, pt.m_index0);
            const uint32_t c1 = fixed1 && pc1 != kNone ? pc1 : colliderOf(o1, pt.m_index1);
            if (c0 != pc0 || c1 != pc1) {
                pc0 = c0;
                pc1 = c1;
                pairOk = c0 != kNone && c1 != kNone && collidersInteract(c0, c1);
            }
            if (!pairOk) continue;
            const uint64_t key = pairKey(c0, c1);
            // points of one manifold nearly always belong to the same pair
            if (!curPairs.empty() && curPairs.back().key == key) {
                deepen(curPairs.back(), c0, d, toVec(pt.getPositionWorldOnB()), toVec(pt.m_normalWorldOnB));
                continue;
            }
            PairState& s = curPairs.emplace_back();
            s.key = key;
            s.seq = uint32_t(curPairs.size());
            s.a = colliderId(c0);
            s.b = colliderId(c1);
            s.trigger = trig;
            s.depth = d;
            s.point = toVec(pt.getPositionWorldOnB());
            s.normal = toVec(pt.m_normalWorldOnB);
        }
    }
    // Sort by pair, then fold repeats (compound bodies) in the order they were seen.
    // The records are large: sort their keys with their places (a place is seq - 1), then
    // move each record once.
    pairOrder.clear();
    for (size_t i = 0; i < curPairs.size(); ++i) pairOrder.emplace_back(curPairs[i].key, uint32_t(i));
    if (!std::is_sorted(pairOrder.begin(), pairOrder.end())) {
        std::sort(pairOrder.begin(), pairOrder.end());
        sortedPairs.clear();
        for (const auto& [key, at] : pairOrder) sortedPairs.push_back(curPairs[at]);
        std::swap(curPairs, sortedPairs);
    }
    size_t out = 0;
    for (size_t i = 0; i < curPairs.size(); ++i) {
        if (out > 0 && curPairs[out - 1].key == curPairs[i].key) {
            const PairState& r = curPairs[i];
            deepen(curPairs[out - 1], r.a.index, r.depth, r.point, r.normal);
        } else {
            curPairs[out++] = curPairs[i];
        }
    }
    curPairs.resize(out);

    triggerEvents.clear();
    collisionEvents.clear();
    eventsAllStay = true;
    auto emit = [&](const PairState& s, ContactPhase phase) {
        if (phase != ContactPhase::Stay) eventsAllStay = false;
        if (s.trigger) {
            const bool aIsTrigger = colliderAt(s.a.index).trigger;
            triggerEvents.push_back({phase, aIsTrigger ? s.a : s.b, aIsTrigger ? s.b : s.a});
        } else {
            collisionEvents.push_back({phase, s.a, s.b, s.point, s.normal});
        }
    };
    // Both lists are sorted: one merge walk pairs each current contact with last step's.
    size_t p = 0;
    for (PairState& s : curPairs) {
        while (p < prevPairs.size() && prevPairs[p].key < s.key) ++p;
        const bool had = p < prevPairs.size() && prevPairs[p].key == s.key;
        if (had && prevPairs[p].trigger == s.trigger) {
            // keep the pair's orientation stable between steps
            if (prevPairs[p].a != s.a) {
                std::swap(s.a, s.b);
                s.normal = -s.normal;
            }
            emit(s, ContactPhase::Stay);
        } else {
            emit(s, ContactPhase::Enter);
        }
    }
    size_t c = 0;
    for (const PairState& s : prevPairs) {
        while (c < curPairs.size() && curPairs[c].key < s.key) ++c;
        if (c == curPairs.size() || curPairs[c].key != s.key) emit(s, ContactPhase::Leave);
    }
    std::swap(prevPairs, curPairs);
}

void PhysicsWorld::Impl::repeatStays() {
    // Last step's lists already are these stays unless it also had enters or leaves.
    if (eventsAllStay) return;
    triggerEvents.clear();
    collisionEvents.clear();
    for (const PairState& s : prevPairs) {
        if (s.trigger) {
            const bool aIsTrigger = colliderAt(s.a.index).trigger;
            triggerEvents.push_back({ContactPhase::Stay, aIsTrigger ? s.a : s.b, aIsTrigger ? s.b : s.a});
        } else {
            collisionEvents.push_back({ContactPhase::Stay, s.a, s.b, s.point, s.normal});
        }
    }
    eventsAllStay = true;
}

std::span<const TriggerEvent> PhysicsWorld::triggerEvents() const { return impl_->triggerEvents; }
std::span<const CollisionEvent> PhysicsWorld::collisionEvents() const { return impl_->collisionEvents; }
int PhysicsWorld::pairsWorkedOut() const { return impl_->pairsWorkedOut; }

}  // namespace eng
