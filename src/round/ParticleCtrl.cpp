/*
 * Spawns effect objects under this controller and removes them after a delay. Both play methods
 * raise the counter i, name the new object after it and start DestroySelf, which finds the object
 * again by that name.
 */
#include "round/ParticleCtrl.h"

#include "core/ResourceCtrl.h"
#include "platform/Log.h"

#include <sstream>

TWINKISS_COMPONENT(ParticleCtrl);

void ParticleCtrl::Awake() { SingleModeWhenAwake(); }

void ParticleCtrl::PlayParticle(int thingsNum, Vec2 pos) {
    ResourceCtrl::Instance()->ChoseParticlePrefab(thingsNum, particleLength, particlePrefab);
    // The lookup fills both fields. They are cleared on every way out, so one request's prefab and
    // length never carry over to the next.
    if (!particlePrefab || particleLength == 0) {
        particlePrefab = nullptr;
        particleLength = 0;
        return;
    }
    ++i;
    GameObject* fx = Scene::Current().Instantiate(*particlePrefab, gameObject, Vec3{pos.x, pos.y, 0},
                                                  gameObject->Rotation());
    if (fx) {
        fx->SetName("created" + std::to_string(i));
        createdParticle = fx;
        StartRoutine("DestroySelf", DestroySelf(particleLength));
    }
    particleLength = 0;
    particlePrefab = nullptr;
}

void ParticleCtrl::PlayEffect(const Template& effect, Vec2 pos, float length) {
    ++i;
    GameObject* fx = Scene::Current().Instantiate(effect, gameObject, Vec3{pos.x, pos.y, 0}, gameObject->Rotation());
    if (!fx) return;
    fx->SetName("created" + std::to_string(i));
    createdParticle = fx;
    StartRoutine("DestroySelf", DestroySelf(length));
}

Routine ParticleCtrl::DestroySelf(float length) {
    GameObject* fx = gameObject->FindChild("created" + std::to_string(i));
    std::ostringstream line;
    line << "i= " << i << " length= " << length << " Obj= " << (fx ? fx->Name() : std::string("null"));
    Log::Info(line.str());
    // The number is copied because i moves on during the wait: if effect 4 starts while effect 3
    // is showing, this routine still removes "created3". An object already gone is simply not
    // found.
    const int32_t mine = i;
    co_await WaitSeconds(length);
    if (GameObject* done = gameObject->FindChild("created" + std::to_string(mine)))
        Scene::Current().Destroy(done);
}
