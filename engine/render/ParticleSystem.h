#pragma once

#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Vector3.h"
#include "engine/scene/Component.h"

namespace engine {

// The main settings read and written by effects that rescale particles.
struct ParticleMainModule {
    float duration = 5;
    bool loop = true;
    bool playOnAwake = true;
    float startLifetime = 5;
    float startSpeed = 5;
    float startSize = 1;
    // Degrees.
    float startRotation = 0;
    float gravityModifier = 0;
    Color startColor = Color::white();
    int maxParticles = 1000;
};

// A timed visual: emits particles at a steady rate along its up axis, moves them by their speed
// and gravity on scaled time, and drops them at the end of their life. Drawn by the
// ParticleSystemRenderer on the same object, which it adds when there is none.
class ParticleSystem : public Component {
  public:
    struct Particle {
        Vector3 position;
        Vector3 velocity;
        float age = 0;
        float size = 1;
        float rotation = 0;
        Color color;
    };

    ParticleMainModule main;
    float rateOverTime = 10;

    void play();
    void stop();
    void clear();
    bool isPlaying() const { return playing_; }
    // Playing, or particles still alive.
    bool isAlive() const { return playing_ || !particles_.empty(); }
    std::size_t particleCount() const { return particles_.size(); }
    const std::vector<Particle>& particles() const { return particles_; }
    float time() const { return time_; }
    // Advances by `seconds` as frames would.
    void simulate(float seconds);

  protected:
    void Awake() override;
    void Update() override;

  private:
    void emit(int count);

    std::vector<Particle> particles_;
    bool playing_ = false;
    float time_ = 0;
    float emitDebt_ = 0;
};

}  // namespace engine
