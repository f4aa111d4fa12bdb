// The checks of `check` that look at a level as a player sees it: the top bar, the
// hint, and the other levels.
#include "LevelChecks.h"

#include "drawing/DrawLineCtrl.h"
#include "levels/LevelInfo.h"
#include "platform/Physics.h"
#include "platform/Scene.h"
#include "round/Mover.h"
#include "screens/LevelHint.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

namespace leveltool {

namespace {
// The number is the piece's index among the level root's children, counted from 0.
std::string Entry(int i, GameObject* obj) { return "entry " + std::to_string(i) + " (" + obj->Name() + ")"; }

bool ShapeBounds(GameObject* obj, Rect& out) { return LevelHint::ShapeBounds(obj, out); }

// The comparisons are strict, so rectangles that only share an edge do not meet: one spanning x 0
// to 1 and one starting at x 1 fail the second test, 1 < 1.
bool Meets(const Rect& a, const Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// "ForceMachineLEFT" <-> "ForceMachineRIGHT", "EmojBoyLeft" <-> "EmojBoyRight".
std::string MirrorName(std::string s) {
    const std::pair<const char*, const char*> swaps[] = {{"LEFT", "RIGHT"}, {"Left", "Right"}};
    // Returns at the first swap made. Going on would find the new word and turn it back, "Left" to
    // "Right" to "Left". The case must fit one of the two spellings; a name with neither, such as
    // "wall", comes back unchanged.
    for (auto [a, b] : swaps) {
        size_t at = s.find(a);
        if (at != std::string::npos) return s.replace(at, std::string(a).size(), b);
        at = s.find(b);
        if (at != std::string::npos) return s.replace(at, std::string(b).size(), a);
    }
    return s;
}

// Gives the family name two pieces must share to match, and sets `wall` on every call. Wall names
// must fit in full, while faces lose their mood but keep the rest: "EmojCryLeft" skips four
// letters, then "Cry", and becomes "faceLeft". An "Emoj" name with no listed mood keeps its full
// name, as machines do.
std::string KindOf(const std::string& name, bool& wall) {
    static const char* WALLS[] = {"Bar", "Block", "Round", "Triangle"};
    wall = std::find(std::begin(WALLS), std::end(WALLS), name) != std::end(WALLS);
    if (wall) return "wall";
    // A face of any mood, with its arrow: "EmojCryLeft" is a face rolling left.
    static const char* MOODS[] = {"Boy", "Girl", "Smile", "Dull", "Angry", "Cry"};
    if (name.rfind("Emoj", 0) == 0)
        for (const char* m : MOODS)
            if (name.compare(4, std::string(m).size(), m) == 0)
                return "face" + name.substr(4 + std::string(m).size());
    return name;
}

// The smaller angle between two turns, whichever way round. 350 and 10 differ by 340, and min(340,
// 20) gives 20. With halfTurn the period is 180, so a wall at 170 and one at -10 have a gap of 0.
float TurnGap(float a, float b, bool halfTurn) {
    const float period = halfTurn ? 180.f : 360.f;
    float d = std::fmod(std::fabs(a - b), period);
    return std::min(d, period - d);
}

// The rule for "the same piece in the same place": equal kind, centres within 0.6 world units,
// turns within 15 degrees and similar widths. It is symmetric in a and b, but not transitive,
// which is why MatchedPieces has to search for the best pairing.
bool Matches(const PlacedPiece& a, const PlacedPiece& b) {
    if (a.kind != b.kind) return false;
    const Vec2 d = a.at - b.at;
    if (std::sqrt(d.x * d.x + d.y * d.y) > 0.6f) return false;
    if (TurnGap(a.degrees, b.degrees, a.wall) > 15.f) return false;
    const float wide = std::max(a.width, b.width);
    // Widths may differ by 35 percent of the wider one: 1.0 against 1.5 passes, as 0.5 is below
    // 0.525. Two pieces without bounds both have width 0 and pass; one without bounds never
    // matches one with a width.
    return wide <= 0 || std::fabs(a.width - b.width) <= 0.35f * wide;
}
} // namespace

std::vector<std::string> CheckTopBand(LevelSession& session, int level) {
    std::vector<std::string> faults;
    const std::string name = "level " + std::to_string(level);
    session.Build(level);
    const Rect drawable = session.DrawableArea();
    // The top edge of the drawable area is where the top bar's band begins.
    const float band = drawable.y + drawable.h;
    const auto& kids = session.Root()->Children();
    for (size_t i = 0; i < kids.size(); ++i) {
        GameObject* obj = kids[i];
        char buf[160];
        const float y = obj->Position().y;
        Rect b;
        // The centre is tested first and needs no shapes, so a piece without bounds can still be
        // caught. The else keeps a piece to one fault for the place where it stands; the mover
        // test below can add a second.
        if (y > TOP_CENTRE_LIMIT) {
            std::snprintf(buf, sizeof buf, " stands under the top bar (centre at y %.2f, above %.2f)", y,
                          TOP_CENTRE_LIMIT);
            faults.push_back(name + ": " + Entry(int(i), obj) + buf);
        } else if (ShapeBounds(obj, b) && b.y + b.h > band + 0.005f) {
            std::snprintf(buf, sizeof buf, " reaches into the top bar's band (up to y %.2f, the band starts at %.2f)",
                          b.y + b.h, band);
            faults.push_back(name + ": " + Entry(int(i), obj) + buf);
        }
        // A mover's far end must keep out of the band and on the screen too.
        auto* mover = obj->GetComponent<Mover>();
        // The bounds are fetched again because the branch above skips ShapeBounds when the centre
        // is already too high, and `b` would then hold nothing of this piece.
        if (mover && ShapeBounds(obj, b)) {
            // The far end is the starting bounds shifted by the mover's offset, with the size
            // unchanged. Its top is held to the band, its other three sides to the camera's view.
            const Rect far{b.x + mover->offset.x, b.y + mover->offset.y, b.w, b.h};
            const Rect view = session.View();
            if (far.y + far.h > band + 0.005f || far.x < view.x || far.y < view.y || far.x + far.w > view.x + view.w) {
                std::snprintf(buf, sizeof buf, " travels out of the playing field (its far end spans %.2f..%.2f x %.2f..%.2f)",
                              far.x, far.x + far.w, far.y, far.y + far.h);
                faults.push_back(name + ": " + Entry(int(i), obj) + buf);
            }
        }
    }
    return faults;
}

std::vector<std::string> CheckHint(LevelSession& session, int level) {
    const std::string hint = LevelInfo::Get(level).hint;
    if (hint.empty()) return {};
    const std::string name = "level " + std::to_string(level);
    // The level has to stand before PieceBounds is called: that call takes no level, and its
    // results are paired by index with the children of the root just built.
    session.Build(level);
    const Rect box = LevelHint::TextBounds(hint, LevelHint::Height(level));
    std::vector<std::string> faults;
    const auto pieces = LevelHint::PieceBounds();
    const auto& kids = session.Root()->Children();
    for (size_t i = 0; i < pieces.size() && i < kids.size(); ++i)
        if (Meets(box, pieces[i])) faults.push_back(name + ": the hint covers " + Entry(int(i), kids[i]));
    return faults;
}

std::string HintOverLine(LevelSession& session, int level, const std::string& solutionsDir) {
    const std::string hint = LevelInfo::Get(level).hint;
    if (hint.empty() || solutionsDir.empty()) return {};
    session.Build(level);
    const Rect box = LevelHint::TextBounds(hint, LevelHint::Height(level));
    // A script that is absent or has no draw line gives an empty stroke; the loop below then runs
    // no pass and no note is made.
    Stroke s = ReadSolutionStroke(solutionsDir + "/level" + std::to_string(level) + ".txt");
    Camera* cam = Camera::Main();
    if (!cam) return {};
    // The line's own width around each point, in pixels at the reference size.
    const float r = std::fabs(cam->WorldToScreenPoint({0, 0.08f, 0}).y - cam->WorldToScreenPoint({0, 0, 0}).y);
    for (Vec2 p : s) {
        const Vec3 q = cam->WorldToScreenPoint({p.x, p.y, 0});
        // Each point is widened to a square of side 2r around its pixel position, so the line's
        // thickness counts as well as its centre.
        if (Meets(box, {q.x - r, q.y - r, 2 * r, 2 * r}))
            return "level " + std::to_string(level) + ": the hint lies where the stored solution's line goes";
    }
    return {};
}

std::vector<PlacedPiece> PiecesOf(LevelSession& session, int level) {
    std::vector<PlacedPiece> out;
    session.Build(level);
    for (GameObject* obj : session.Root()->Children()) {
        PlacedPiece p;
        p.kind = KindOf(obj->Name(), p.wall);
        const Vec3 at = obj->Position();
        p.at = {at.x, at.y};
        const Quat q = obj->Rotation();
        // For a turn about z the quaternion holds z = sin(a/2) and w = cos(a/2), so atan2 gives
        // half the angle. At 90 degrees both are about 0.707, atan2 gives 45 degrees and doubling
        // restores 90. Results beyond half a turn need no folding here, as TurnGap reduces the
        // difference.
        p.degrees = float(2 * std::atan2(q.z, q.w) * 180 / 3.14159265358979);
        Rect b;
        p.width = ShapeBounds(obj, b) ? b.w : 0;
        out.push_back(p);
    }
    return out;
}

// Reflects across the line x = 0. A reflection reverses the sense of rotation, hence the negated
// degrees, and the kind must swap sides too, or a face rolling left would be compared as still
// rolling left. Widths stay as they are.
std::vector<PlacedPiece> Mirrored(const std::vector<PlacedPiece>& pieces) {
    std::vector<PlacedPiece> out = pieces;
    for (auto& p : out) {
        p.kind = MirrorName(p.kind);
        p.at.x = -p.at.x;
        p.degrees = -p.degrees;
    }
    return out;
}

int MatchedPieces(const std::vector<PlacedPiece>& a, const std::vector<PlacedPiece>& b) {
    // The most pairs at once (a matching by augmenting paths): a greedy pairing could
    // spend a piece on the wrong partner.
    std::vector<int> owner(b.size(), -1);
    // Tries to give a[i] a partner, moving earlier owners aside where that helps. Say a0 matches
    // b0 and b1, but a1 only b0. a0 takes b0 first; a1 then finds it owned, place(0) moves a0 to
    // b1, and a1 gets b0: two pairs, where a greedy pass would stop at one.
    std::function<bool(size_t, std::vector<bool>&)> place = [&](size_t i, std::vector<bool>& seen) {
        for (size_t j = 0; j < b.size(); ++j) {
            if (seen[j] || !Matches(a[i], b[j])) continue;
            // Marked before the recursion, so the search does not come back to the same piece of
            // `b` and must end.
            seen[j] = true;
            if (owner[j] < 0 || place(size_t(owner[j]), seen)) {
                owner[j] = int(i);
                return true;
            }
        }
        return false;
    };
    int n = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        // Starts empty for each new piece: what one search ruled out may be open to the next after
        // owners have moved.
        std::vector<bool> seen(b.size(), false);
        n += place(i, seen);
    }
    return n;
}

std::vector<std::string> CheckRepeats(LevelSession& session, const std::vector<int>& levels,
                                      const std::set<int>& spared) {
    std::vector<std::pair<int, std::vector<PlacedPiece>>> all;
    for (int n : levels)
        if (!spared.count(n)) {
            auto pieces = PiecesOf(session, n);
            // With fewer than four pieces, a few common positions would be enough to call two
            // levels alike. Pieces are gathered for all levels first, so each listed level is
            // built once and not once per pair.
            if (pieces.size() >= 4) all.emplace_back(n, std::move(pieces));
        }
    std::vector<std::string> faults;
    for (size_t i = 0; i < all.size(); ++i)
        for (size_t j = i + 1; j < all.size(); ++j) {
            const auto& a = all[i].second;
            const auto& b = all[j].second;
            const size_t larger = std::max(a.size(), b.size());
            // Mirroring one side is enough, since reflecting both would leave the comparison as it
            // was.
            const int same = MatchedPieces(a, b), mirrored = MatchedPieces(Mirrored(a), b);
            const int most = std::max(same, mirrored);
            // Three quarters in whole numbers, without rounding: with 8 pieces, 6 matches are a
            // repeat (24 >= 24); with 7, it takes 6, as 5 gives 20 against 21. Measuring by the
            // larger level keeps a small one from counting as a repeat just because it fits inside
            // a big one.
            if (4 * most >= 3 * int(larger))
                faults.push_back("level " + std::to_string(all[j].first) + " repeats level " +
                                 std::to_string(all[i].first) + ": " + std::to_string(most) + " of " +
                                 std::to_string(larger) + " pieces in the same places" +
                                 (mirrored > same ? " (mirrored)" : ""));
        }
    return faults;
}

} // namespace leveltool
