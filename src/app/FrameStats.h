#pragma once
// How long each frame's work took (`--frame-stats FILE`): every frame after the
// first, written at exit as one JSON object with the count, the frames over 16 and
// 8 ms, the median, the 99th percentile and the longest, in milliseconds.
#include <string>
#include <vector>

class FrameStats {
  public:
    void Add(double seconds);
    size_t Frames() const { return ms.size(); }
    std::string Json() const;
    // Writes Json() to path; false (with an error line) when it cannot.
    bool Write(const std::string& path) const;

  private:
    bool first = true; // the first frame opens the window and loads the level: not counted
    std::vector<float> ms;
};
