#pragma once
// A piece whose level-file entry may carry its settings as extra elements
// (<Length>1.20</Length>). The loader offers each one by name before the piece's
// first frame; a name the piece does not know, or a value it refuses, stops the
// build at that entry with the reason.
#include "platform/Math.h"

#include <string>

class PieceSettings {
  public:
    virtual ~PieceSettings() = default;
    // False, with `why` saying what is wrong, when the setting is refused.
    virtual bool SetSetting(const std::string& name, const std::string& text, std::string& why) = 0;

  protected:
    // One finite number within [lo, hi]; else false with `why` set.
    static bool Number(const std::string& name, const std::string& text, float lo, float hi, float& out,
                       std::string& why);
    // One finite number above 0 and at most hi.
    static bool Positive(const std::string& name, const std::string& text, float hi, float& out, std::string& why);
    // Two finite numbers "x,y", each within [-limit, limit].
    static bool Pair(const std::string& name, const std::string& text, float limit, Vec2& out, std::string& why);
    static bool Unknown(const std::string& name, const char* known, std::string& why);
};
