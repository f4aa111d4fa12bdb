/*
 * Folds the motion state of the active bodies into one 64-bit number per frame. EndFrame calls
 * BodiesHash, keeps the result for Hash and, if Open succeeded, writes a line with the frame
 * number and hash. Without an open file the hash is still computed.
 */
#include "platform/StateTrace.h"

#include "platform/Log.h"
#include "platform/Physics.h"
#include "platform/Scene.h"

#include <cstring>

namespace {
constexpr uint64_t FNV_OFFSET = 1469598103934665603ull;
constexpr uint64_t FNV_PRIME = 1099511628211ull;

// Hashes the raw bits, low byte first, so 0.0 and -0.0 differ although they compare equal.
uint64_t Mix(uint64_t h, float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    for (int i = 0; i < 4; ++i)
        h = (h ^ ((bits >> (8 * i)) & 0xff)) * FNV_PRIME;
    return h;
}
} // namespace

uint64_t StateTrace::BodiesHash() {
    uint64_t h = FNV_OFFSET;
    // Order counts: the same bodies listed differently give another hash.
    for (GameObject* o : Scene::Current().AllObjects()) {
        if (!o || !o->ActiveInHierarchy()) continue;
        auto* rb = o->GetComponent<Rigidbody2D>();
        if (!rb) continue;
        Vec3 p = o->Position();
        Quat q = o->Rotation();
        Vec2 v = rb->Velocity();
        for (float f : {p.x, p.y, q.z, q.w, v.x, v.y, rb->AngularVelocity()})
            h = Mix(h, f);
    }
    return h;
}

bool StateTrace::Open(const std::string& path) {
    file = std::fopen(path.c_str(), "w");
    if (!file) Log::Error("cannot write the state trace " + path + ": " + std::strerror(errno));
    return file != nullptr;
}

StateTrace::~StateTrace() {
    if (file) std::fclose(file);
}

void StateTrace::EndFrame() {
    hash = BodiesHash();
    ++frame;
    if (file) std::fprintf(file, "%llu %016llx\n", (unsigned long long)frame, (unsigned long long)hash);
}

void StateTrace::Quit() {
    if (file) std::fflush(file);
}
