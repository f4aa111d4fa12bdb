#pragma once
// A line per frame with a hash of every simulated body (position, rotation,
// velocity), written to a file: two runs that should be the same can be compared
// and the first frame where they part is the first differing line.
#include "platform/Engine.h"

#include <cstdint>
#include <cstdio>
#include <string>

class StateTrace : public EngineSystem {
  public:
    // False with an error line when the file cannot be written.
    bool Open(const std::string& path);
    ~StateTrace() override;
    void EndFrame() override;
    void Quit() override;
    uint64_t Hash() const { return hash; }
    // The hash of the scene's bodies as they are now.
    static uint64_t BodiesHash();

  private:
    std::FILE* file = nullptr;
    uint64_t frame = 0;
    uint64_t hash = 0;
};
