/*
 * Simulates one emitter's particles: a step ages, moves and collides the live ones, removes the
 * dead, then emits new ones at the set rate. Enabling registers the emitter with the render
 * module, whose late step calls step() and delivers the hits it collects.
 */
#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/particles.h"

namespace eng {

namespace {
RenderModule* renderOf(const Component& c) { return c.hasEngine() ? c.engine().module<RenderModule>() : nullptr; }
}  // namespace

void ParticleEmitter::describe(Fields& f) {
    f.field("playOnAwake", playOnAwake);
    f.field("loop", loop);
    f.field("duration", duration);
    f.field("emissionRate", emissionRate);
    f.field("lifetime", lifetime);
    f.field("startSpeed", startSpeed);
    f.field("startSize", startSize);
    f.field("startColor", startColor);
    f.field("maxParticles", maxParticles);
    f.field("spreadAngle", spreadAngle);
    f.field("gravity", gravity);
    f.field("collisions", collisions);
    f.field("collisionMask", collisionMask);
}

void ParticleEmitter::onEnable() {
    if (RenderModule* r = renderOf(*this)) r->emitterEnabled(*this);
    if (playOnAwake) play();
}

void ParticleEmitter::onDisable() {
    stop(true);
    if (RenderModule* r = renderOf(*this)) r->emitterDisabled(*this);
}

void ParticleEmitter::play() {
    m_playing = true;
    m_elapsed = 0;
    m_emitCarry = 0;
}

void ParticleEmitter::stop(bool clearToo) {
    m_playing = false;
    if (clearToo) m_particles.clear();
}

void ParticleEmitter::emit(int n) {
    const SceneObject& o = object();
    const Vec3 pos = o.position();
    const Quat rot = o.rotation();
    const float spread = std::clamp(spreadAngle, 0.0f, 180.0f) * kDeg2Rad;
    // The cast to int makes a zero or negative maxParticles emit nothing, where an unsigned
    // comparison would turn a negative limit into a huge one.
    for (int k = 0; k < n && static_cast<int>(m_particles.size()) < maxParticles; ++k) {
        float theta = 0, phi = 0;
        // With no spread or no render module both angles stay 0 and the particle leaves straight
        // along +Z.
        if (RenderModule* r = renderOf(*this); r && spread > 0) {
            Random& rnd = r->particleRandom();
            theta = rnd.randomFloat(0, spread);
            phi = rnd.randomFloat(0, 2 * kPi);
        }
        const Vec3 local{std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta)};
        Particle p;
        p.position = pos;
        p.velocity = rot * local * startSpeed;
        p.lifetime = std::max(lifetime, 0.0f);
        p.size = startSize;
        p.color = startColor;
        m_particles.push_back(p);
    }
}

void ParticleEmitter::step(float dt, ParticleCollisionQuery* query, std::vector<Ref<SceneObject>>& hits) {
    if (!(dt > 0)) return;  // time scale 0: everything holds still

    // 1. Age, fall and move; a particle whose path meets something dies there.
    const Vec3 g{0, -9.81f * gravity, 0};
    for (Particle& p : m_particles) {
        p.age += dt;
        if (p.age >= p.lifetime) continue;
        p.velocity += g * dt;
        const Vec3 next = p.position + p.velocity * dt;
        ParticleHit hit;
        // A hit that names no object is ignored and the particle flies on.
        if (query && query->segment(p.position, next, collisionMask, hit) && hit.object) {
            p.position = hit.point;
            // Reaching its lifetime marks the particle for the erase after the loop; erasing here
            // would invalidate the iteration.
            p.age = p.lifetime;
            if (std::find(hits.begin(), hits.end(), hit.object) == hits.end()) hits.emplace_back(hit.object);
            continue;
        }
        p.position = next;
    }
    // Dead particles go before emission, so their places under maxParticles are free for new ones
    // in the same step.
    std::erase_if(m_particles, [](const Particle& p) { return p.age >= p.lifetime; });

    // 2. Emit at the rate; a non-looping emitter stops after its duration.
    if (!m_playing) return;
    float emitTime = dt;
    // The last step emits only for the time left: with duration 1, 0.9 elapsed and dt 0.25,
    // emitTime is 0.1.
    if (!loop) emitTime = std::clamp(duration - m_elapsed, 0.0f, dt);
    m_elapsed += dt;
    // The fraction carries over: at 10 per second and dt 0.16 the first step has 1.6, emits 1 and
    // keeps 0.6; the next has 2.2 and emits 2.
    m_emitCarry += std::max(0.0f, emissionRate) * emitTime;
    const int n = static_cast<int>(std::floor(m_emitCarry));
    m_emitCarry -= static_cast<float>(n);
    emit(n);
    if (!loop && m_elapsed >= duration) m_playing = false;
}

}  // namespace eng
