/*
 * Runs the particles' life: each Update hands the frame's time to simulate, which ages and moves
 * the living, drops the expired and then emits new ones. Stopping ends only the emission, so the
 * remaining particles live on until their age runs out or clear drops them.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>

#include "engine/render/ParticleSystemRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"

namespace engine {

namespace {

constexpr float kGravity = -9.81f;

}  // namespace

void ParticleSystem::Awake() {
    if (!getComponent<ParticleSystemRenderer>())
        gameObject()->addComponent<ParticleSystemRenderer>();
    if (main.playOnAwake) play();
}

void ParticleSystem::Update() {
    simulate(static_cast<float>(Time::deltaTime()));
}

void ParticleSystem::play() {
    // Calling play on a running system does not restart its clock.
    if (!playing_) time_ = 0;
    playing_ = true;
}

void ParticleSystem::stop() {
    playing_ = false;
}

void ParticleSystem::clear() {
    particles_.clear();
}

void ParticleSystem::emit(int count) {
    Vector3 up = transform()->up();
    // Particles over the limit are dropped, not emitted later, since simulate has already taken
    // them off the debt.
    for (int i = 0; i < count && particles_.size() < static_cast<std::size_t>(main.maxParticles);
         ++i) {
        particles_.push_back({Vector3::zero(), up * main.startSpeed, 0, main.startSize,
                              main.startRotation, main.startColor});
    }
}

void ParticleSystem::simulate(float seconds) {
    if (seconds <= 0) return;
    for (auto& p : particles_) {
        p.age += seconds;
        p.velocity.y += kGravity * main.gravityModifier * seconds;
        p.position += p.velocity * seconds;
    }
    std::erase_if(particles_, [this](const Particle& p) { return p.age >= main.startLifetime; });
    if (!playing_) return;
    time_ += seconds;
    // The fraction carries over between frames: at 10 per second and 0.016 s frames the debt grows
    // by 0.16, so the seventh frame reaches 1.12, emits one and keeps 0.12.
    emitDebt_ += rateOverTime * seconds;
    auto due = static_cast<int>(emitDebt_);
    emitDebt_ -= static_cast<float>(due);
    emit(due);
    if (time_ >= main.duration) {
        if (main.loop) {
            // Keeps the overshoot, so 5.01 of 5 seconds goes on from 0.01.
            time_ -= main.duration;
        } else {
            playing_ = false;
        }
    }
}

}  // namespace engine
