// Burst particle effects: spawned when the effect object becomes active, moved by
// their velocity and gravity each frame, shrinking and fading over their life.
#include "platform/Particles.h"

#include "platform/LiveList.h"
#include "platform/Log.h"
#include "platform/Random.h"

#include <algorithm>
#include <cmath>

TWINKISS_COMPONENT(ParticleSystem);

// Constructor and destructor keep the live list in step with the objects, so All() holds no
// dangling pointers.
ParticleSystem::ParticleSystem() { LiveList<ParticleSystem>().push_back(this); }
ParticleSystem::~ParticleSystem() { std::erase(LiveList<ParticleSystem>(), this); }
const std::vector<ParticleSystem*>& ParticleSystem::All() { return LiveList<ParticleSystem>(); }

namespace {
constexpr float DEG = 3.14159265358979f / 180;
}

void ParticleSystem::Load(const nlohmann::json& data, LoadContext& ctx) {
    Renderer2D::Load(data, ctx);
    if (auto it = data.find("count"); it != data.end()) count = Json::ToInt(*it);
    // Keeps a bad template from asking for a negative or enormous burst.
    count = std::clamp(count, 0, 5000);
    lifetime = data.value("lifetime", lifetime);
    speed = data.value("speed", speed);
    speedSpread = data.value("speedSpread", speedSpread);
    // "spread" wins when both names are present; with neither, the current value stays.
    spreadDegrees = data.value("spread", data.value("spreadDegrees", spreadDegrees));
    direction = data.value("direction", direction);
    gravity = Json::ToVec2(data.value("gravity", nlohmann::json()), gravity);
    startSize = data.value("startSize", startSize);
    endSize = data.value("endSize", endSize);
    fadeOut = data.value("fadeOut", fadeOut);
    // A missing or empty list keeps the existing colours.
    if (auto it = data.find("colors"); it != data.end() && it->is_array() && !it->empty()) {
        colors.clear();
        for (auto& c : *it)
            colors.push_back(Json::ToColor(c, Color{1, 1, 1, 1}));
    }
    if (auto it = data.find("sprite"); it != data.end() && it->is_string() && !it->get<std::string>().empty())
        sprite = LoadSpriteOrPlaceholder(*it);
    // Tick divides age by life, so a lifetime of zero must not get through.
    if (lifetime <= 0) {
        Log::Error(ctx.source + ": ParticleSystem lifetime must be above 0");
        lifetime = 1;
    }
}

void ParticleSystem::Dump(nlohmann::json& out) const {
    Renderer2D::Dump(out);
    out["live"] = int(particles.size());
}

void ParticleSystem::OnEnable() {
    Renderer2D::OnEnable();
    Burst();
}

// Adds to the particles still alive instead of replacing them, so bursts can overlap. Positions
// are taken from the object once; moving it later does not drag its particles along.
void ParticleSystem::Burst() {
    Vec2 origin = gameObject->Position().XY();
    particles.reserve(particles.size() + size_t(count));
    for (int i = 0; i < count; ++i) {
        // Spreads evenly to both sides of the direction. With direction 90 and spread 360, a
        // random value of 0.25 gives 90 - 0.25 * 360 = 0 degrees, to the right.
        float a = (direction + (Random::Value() - 0.5f) * spreadDegrees) * DEG;
        // A random value of 0.25 with speed 2 and spread 0.5 gives 2 - 0.5 * 0.5 = 1.75. The floor
        // at 0 stops a wide spread from reversing the direction.
        float v = std::max(0.0f, speed + (Random::Value() * 2 - 1) * speedSpread);
        Particle p;
        p.pos = origin;
        p.vel = {std::cos(a) * v, std::sin(a) * v};
        p.age = 0;
        p.life = lifetime;
        p.size = startSize;
        p.color = colors.empty() ? Color{1, 1, 1, 1} : colors[size_t(Random::Range(0, int(colors.size())))];
        // Fading overwrites color.a each tick, so the starting alpha is kept apart to scale from.
        p.baseAlpha = p.color.a;
        particles.push_back(p);
    }
}

void ParticleSystem::Tick(float dt) {
    if (particles.empty() || dt <= 0) return;
    for (auto& p : particles) {
        p.age += dt;
        // Velocity is updated before position, so gravity already affects this step's movement.
        p.vel = p.vel + gravity * dt;
        p.pos = p.pos + p.vel * dt;
        // Capped at 1 so that a long frame cannot push size or alpha past their end values.
        // Halfway through life, a size going from 0.15 to 0 is 0.075.
        float t = std::min(1.0f, p.age / p.life);
        p.size = startSize + (endSize - startSize) * t;
        if (fadeOut) p.color.a = p.baseAlpha * (1 - t);
    }
    particles.erase(
        std::remove_if(particles.begin(), particles.end(), [](const Particle& p) { return p.age >= p.life; }),
        particles.end());
}

// Box around every particle including its half size; without particles, an empty rect at the
// object's position.
Rect ParticleSystem::Bounds() const {
    Vec3 o = gameObject->Position();
    if (particles.empty()) return {o.x, o.y, 0, 0};
    float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
    for (auto& p : particles) {
        float r = p.size / 2;
        minX = std::min(minX, p.pos.x - r), maxX = std::max(maxX, p.pos.x + r);
        minY = std::min(minY, p.pos.y - r), maxY = std::max(maxY, p.pos.y + r);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}
