/*
 * Collects per-frame work times in milliseconds and turns them into a one-line JSON summary. Add
 * fills the list, and Json sorts a copy of it, so a summary can be taken at any point and
 * recording can go on after it.
 */
#include "app/FrameStats.h"

#include "platform/Log.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>

void FrameStats::Add(double seconds) {
    if (first) {
        first = false;
        return;
    }
    ms.push_back(float(seconds * 1000));
}

std::string FrameStats::Json() const {
    std::vector<float> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    // Nearest rank: the smallest frame time that p of the frames do not exceed.
    auto rank = [&](double p) -> double {
        // With no frames recorded, every figure comes out as 0.
        if (sorted.empty()) return 0;
        // Five frames at p 0.5 give ceil(2.5) = 3, the third smallest.
        size_t i = size_t(std::ceil(p * double(sorted.size())));
        return sorted[std::clamp<size_t>(i, 1, sorted.size()) - 1];
    };
    auto over = [&](float limit) {
        return size_t(sorted.end() - std::upper_bound(sorted.begin(), sorted.end(), limit));
    };
    auto round3 = [](double v) { return std::round(v * 1000) / 1000; };
    nlohmann::json j;
    j["frames"] = sorted.size();
    j["over16ms"] = over(1000.0f / 60); // a frame missed at 60 Hz
    j["over8ms"] = over(1000.0f / 120);
    j["p50ms"] = round3(rank(0.5));
    j["p99ms"] = round3(rank(0.99));
    j["maxms"] = round3(sorted.empty() ? 0 : sorted.back());
    return j.dump() + "\n";
}

bool FrameStats::Write(const std::string& path) const {
    std::ofstream out(path, std::ios::trunc);
    out << Json();
    // Closing flushes the buffer, so a late write failure shows in the test below.
    out.close();
    if (out) return true;
    Log::Error("cannot write the frame times to " + path);
    return false;
}
