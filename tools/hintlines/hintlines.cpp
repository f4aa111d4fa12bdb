// Makes the hint lines the game ships from the stored solutions: for each level,
// the first third (by length) of the line its solution draws.
//   hintlines OUT.xml SOLUTION.txt...
// A solution names its level with "call LevelRoot ShowLevelChosed N" and draws with
// "draw X1,Y1 X2,Y2 ...", where the line itself starts at the second point (the
// first is where the finger goes down). A file that has neither is skipped with a
// note; one that has a level but no line it can read fails the build.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {
struct Point {
    double x, y;
};

bool ReadPoint(const std::string& word, Point& p) {
    size_t comma = word.find(',');
    if (comma == std::string::npos) return false;
    try {
        size_t used = 0;
        p.x = std::stod(word.substr(0, comma), &used);
        if (used != comma) return false;
        std::string ys = word.substr(comma + 1);
        p.y = std::stod(ys, &used);
        return used == ys.size() && std::isfinite(p.x) && std::isfinite(p.y);
    } catch (...) {
        return false;
    }
}

// The line from its start to a third of its length, the cut point placed on its segment.
std::vector<Point> FirstThird(const std::vector<Point>& line) {
    double total = 0;
    for (size_t i = 1; i < line.size(); ++i)
        total += std::hypot(line[i].x - line[i - 1].x, line[i].y - line[i - 1].y);
    std::vector<Point> out{line.front()};
    double left = total / 3;
    for (size_t i = 1; i < line.size() && left > 0; ++i) {
        double seg = std::hypot(line[i].x - line[i - 1].x, line[i].y - line[i - 1].y);
        if (seg <= left) {
            out.push_back(line[i]);
            left -= seg;
            continue;
        }
        double t = left / seg;
        out.push_back({line[i - 1].x + (line[i].x - line[i - 1].x) * t, line[i - 1].y + (line[i].y - line[i - 1].y) * t});
        break;
    }
    return out;
}
} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: hintlines OUT.xml SOLUTION.txt...\n");
        return 2;
    }
    std::map<int, std::vector<Point>> lines;
    for (int a = 2; a < argc; ++a) {
        std::ifstream in(argv[a]);
        if (!in) {
            std::fprintf(stderr, "hintlines: cannot read %s\n", argv[a]);
            return 1;
        }
        int level = 0;
        std::vector<Point> drawn;
        bool readable = true;
        std::string text;
        while (std::getline(in, text)) {
            std::istringstream words(text);
            std::string w;
            words >> w;
            if (w == "call") {
                std::string target, method;
                int n = 0;
                if (words >> target >> method >> n && target == "LevelRoot" && method == "ShowLevelChosed") level = n;
            } else if (w == "draw" && drawn.empty()) {
                Point p;
                while (words >> w) {
                    if (!ReadPoint(w, p)) readable = false;
                    drawn.push_back(p);
                }
            }
        }
        if (level == 0 && drawn.empty()) {
            std::fprintf(stderr, "hintlines: %s plays no level; skipped\n", argv[a]);
            continue;
        }
        if (level < 1 || level > 90 || !readable || drawn.size() < 3) {
            std::fprintf(stderr, "hintlines: %s has no level 1..90 with a line of three points or more\n", argv[a]);
            return 1;
        }
        drawn.erase(drawn.begin()); // where the finger went down: not part of the line
        lines[level] = FirstThird(drawn);
    }
    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        << "<!-- Made by tools/hintlines from tests/solutions at build time: the first third of each stored line. -->\n"
        << "<HintLines>\n";
    char buf[64];
    for (auto& [level, points] : lines) {
        out << "  <line level=\"" << level << "\" points=\"";
        for (size_t i = 0; i < points.size(); ++i) {
            std::snprintf(buf, sizeof buf, "%s%.3f,%.3f", i ? " " : "", points[i].x, points[i].y);
            out << buf;
        }
        out << "\"/>\n";
    }
    out << "</HintLines>\n";
    std::ofstream file(argv[1], std::ios::binary);
    file << out.str();
    if (!file.flush()) {
        std::fprintf(stderr, "hintlines: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
