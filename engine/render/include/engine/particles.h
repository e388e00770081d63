#pragma once
/// Particle emitters: particles as state, advanced in scaled time in the late step.
#include <vector>

#include "engine/component.h"
#include "engine/particle_collision.h"
#include "engine/render.h"

namespace eng {

struct Particle {
    Vec3 position{0};
    Vec3 velocity{0};
    float age = 0;
    float lifetime = 1;
    float size = 1;
    Color color;
};

/// Emits from its object's position along its +Z within a cone. With `collisions` on, a particle
/// whose step meets something (through the render module's ParticleCollisionQuery) dies there,
/// and onParticleCollision is called on the emitter's components with the hit object and on
/// the hit object's components with the emitter's object (once per pair per step).
class ParticleEmitter : public Component {
    ENGINE_COMPONENT(ParticleEmitter)
public:
    bool playOnAwake = true;
    bool loop = true;
    float duration = 5;       // seconds of emission per play when not looping
    float emissionRate = 10;  // particles per second
    float lifetime = 5;
    float startSpeed = 5;
    float startSize = 1;
    Color startColor;
    int maxParticles = 1000;
    float spreadAngle = 25;  // cone half-angle, degrees
    float gravity = 0;       // multiple of 9.81 m/s² downwards
    bool collisions = false;
    int collisionMask = -1;

    void describe(Fields& f) override;
    void onEnable() override;
    void onDisable() override;

    /// Starts emitting (from the start of `duration`); live particles stay.
    void play();
    /// Stops emitting; live particles run out their lifetime unless `clear`.
    void stop(bool clear = false);
    void clear() { m_particles.clear(); }
    /// Emits `n` particles now (bounded by maxParticles).
    void emit(int n);
    bool isPlaying() const { return m_playing; }
    size_t particleCount() const { return m_particles.size(); }
    const std::vector<Particle>& particles() const { return m_particles; }

    /// One step of `dt` scaled seconds; hit objects are appended to `hits`. Called by the module.
    void step(float dt, ParticleCollisionQuery* query, std::vector<Ref<SceneObject>>& hits);

private:
    std::vector<Particle> m_particles;
    bool m_playing = false;
    float m_elapsed = 0;
    float m_emitCarry = 0;
};

}  // namespace eng
