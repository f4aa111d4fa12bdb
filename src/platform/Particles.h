#pragma once
// Particle effects defined in template data, simulated per frame, drawn as sprites.
#include "platform/Render.h"

#include <vector>

class ParticleSystem : public Renderer2D {
  public:
    ParticleSystem();
    ~ParticleSystem() override;
    // Every live effect, in the order they were made (what the animation system steps).
    static const std::vector<ParticleSystem*>& All();
    const char* TypeName() const override { return "ParticleSystem"; }
    void Load(const nlohmann::json& data, LoadContext& ctx) override;
    void Dump(nlohmann::json& out) const override;
    void OnEnable() override;
    Rect Bounds() const override;
    void Tick(float dt);

    int count = 20;        // burst size
    float lifetime = 1.0f; // seconds each particle lives
    float speed = 2.0f, speedSpread = 0.5f;
    float spreadDegrees = 360; // emission cone around "direction"
    float direction = 90;      // degrees
    Vec2 gravity{0, -2};
    std::vector<Color> colors{{1, 1, 1, 1}};
    float startSize = 0.15f, endSize = 0.0f;
    bool fadeOut = true; // alpha falls to 0 over each particle's life
    SpriteRef sprite;    // none: a soft round dot

    struct Particle {
        Vec2 pos, vel;
        float age = 0, life = 1, size = 0;
        Color color;
        float baseAlpha = 1;
    };
    const std::vector<Particle>& Live() const { return particles; }
    void Burst(); // emits `count` particles at the object's position (also on enable)

  private:
    std::vector<Particle> particles;
};
