/*
 * Turns the movement of one finger into a polyline that may not cross itself, and scores it as it
 * grows. Update passes a moved touch to DrawTo, which hands it to AppendPoint; that step extends
 * the renderer, listEdge and the counters together and then sends out the new score. ResetDataLine
 * has to find the renderer first, because no point is accepted without it. AddEdgeCollider and
 * ShowOldLineWhenFail both work from listEdge, so they need to run before the next reset empties
 * it.
 */
#include "drawing/DrawLineCtrl.h"

#include "platform/Input.h"
#include "platform/Inspect.h"
#include "platform/Log.h"
#include "platform/Overlay.h"
#include "platform/Resources.h"
#include "progress/PlayerData.h"

#include <algorithm>

TWINKISS_COMPONENT(DrawLineCtrl);

namespace {
// Hovering near the end of the line never counts as crossing its newest segments.
constexpr float NEAR_END = 0.2f;

// The callbacks look the controller up on each call through Existing() instead of capturing it, so
// they neither keep a destroyed controller nor create one. Without a controller, linePoints is an
// empty array and the other two are a JSON null.
void RegisterInspection() {
    Inspect::Register("linePoints", [] {
        nlohmann::json pts = nlohmann::json::array();
        if (auto* d = DrawLineCtrl::Existing())
            for (auto p : d->listEdge)
                pts.push_back({p.x, p.y});
        return pts;
    });
    Inspect::Register("lineLength", [] {
        auto* d = DrawLineCtrl::Existing();
        return d ? nlohmann::json(d->lineLength) : nlohmann::json();
    });
    Inspect::Register("score", [] {
        auto* d = DrawLineCtrl::Existing();
        return d ? nlohmann::json(d->score) : nlohmann::json();
    });
}
} // namespace

void DrawLineCtrl::Awake() {
    SingleModeWhenAwake();
    // Two points 0.01 apart at x = 11; ResetDataLine gives them to the collider, so it holds this
    // tiny edge instead of the previous line.
    edgeZero = {{11, 0}, {11, 0.01f}};
    RegisterInspection();
}

void DrawLineCtrl::Start() { ResetDataLine(); }

void DrawLineCtrl::Load(const nlohmann::json& data, LoadContext& ctx) {
    if (auto it = data.find("mostCloseObj"); it != data.end() && it->is_string())
        ctx.ResolveObject(*it, [this](GameObject* o) { mostCloseObj = o; });
    if (auto it = data.find("oldLinePrefab"); it != data.end() && it->is_string())
        oldLinePrefab = Resources::LoadTemplate(*it);
}

void DrawLineCtrl::Dump(nlohmann::json& out) const {
    out["LengthOfLinePoints"] = LengthOfLinePoints;
    out["index"] = index;
    out["lineLength"] = lineLength;
    out["score"] = score;
    out["hasOldLine"] = bool(oldLine);
    if (auto* e = edge.Get()) {
        out["edgeTrigger"] = e->IsTrigger();
        out["edgePoints"] = e->Points().size();
    }
}

// With no touch or several, this returns false, so a caller must test the touch count itself, as
// Update does. On a screen 1000 pixels high, a touch above y = 890 belongs to the buttons.
bool DrawLineCtrl::IsClickedUI() const {
    if (coveredByScreens && coveredByScreens()) return true;
    if (Overlay::AnyOpen()) return true; // a dialog covers the play field
    if (PlayerData::IsStarting()) return true;
    if (Input::TouchCount() != 1) return false;
    return Input::GetTouch(0).position.y > UI_BAND * float(Input::ScreenHeight());
}

// The z part of the cross product of AB and AC: positive when C lies left of the direction A to B,
// negative on the right, zero on the line. For A (0,0), B (1,0), C (0,1) it is 1.
float DrawLineCtrl::Cross(Vec3 A, Vec3 B, Vec3 C) {
    return (B.x - A.x) * (C.y - A.y) - (B.y - A.y) * (C.x - A.x);
}

// The bounding boxes rule out distant pairs first; then the ends of each segment must lie strictly
// on opposite sides of the other. For (0,0)-(2,2) and (0,2)-(2,0) both products are -16, a
// crossing. A shared end point gives 0 and does not count, so a new segment never collides with
// the one it continues.
bool DrawLineCtrl::Intersect(Vec3 A, Vec3 B, Vec3 C, Vec3 D) {
    if (std::min(A.x, B.x) > std::max(C.x, D.x) || std::min(C.x, D.x) > std::max(A.x, B.x) ||
        std::min(A.y, B.y) > std::max(C.y, D.y) || std::min(C.y, D.y) > std::max(A.y, B.y))
        return false;
    return Cross(A, B, C) * Cross(A, B, D) < 0 && Cross(C, D, A) * Cross(C, D, B) < 0;
}

void DrawLineCtrl::Update() {
    bool fingerDown = false;
    if (!IsClickedUI() && Input::TouchCount() == 1) {
        const Touch t = Input::GetTouch(0);
        fingerDown = t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled;
        Camera* cam = Camera::Main();
        if (t.phase == TouchPhase::Moved && cam) {
            // The distance from the camera to the plane z = 0, where the line lies: a camera at z
            // = -10 gives 10.
            float depth = -cam->gameObject->Position().z;
            position = cam->ScreenToWorldPoint(Vec3{t.position.x, t.position.y, depth});
            DrawTo(position);
        }
    }
    // Runs on each update, also without a touch, so the marker goes away when the finger lifts or
    // a screen covers the field.
    ShowMarker(fingerDown);
}

void DrawLineCtrl::ShowMarker(bool fingerDown) {
    GameObject* marker = mostCloseObj.Get();
    if (!marker) return;
    // Only while a finger draws, and once the drawing step has placed it; left on
    // the board it would read as part of the level.
    const bool show = fingerDown && listEdge.size() > 4;
    if (marker->ActiveSelf() != show) marker->SetActive(show);
}

bool DrawLineCtrl::DrawTo(Vec3 worldPoint) {
    if (listEdge.size() == 1) {
        // `from` is a copy, because AppendPoint grows listEdge and may move its storage. A first
        // move from (0,0) to (0.35,0) adds points at 0.1, 0.2 and 0.3, and the call after the loop
        // adds 0.35. A move of zero length never enters the loop, so there is no division by zero.
        const Vec2 from = listEdge[0], to = worldPoint.XY();
        const float d = Distance(from, to);
        for (int k = 1; k * POINT_SPACING < d; ++k) {
            Vec2 p = from + (to - from) * (float(k) * POINT_SPACING / d);
            AppendPoint(Vec3{p.x, p.y, worldPoint.z});
        }
    }
    return AppendPoint(worldPoint);
}

bool DrawLineCtrl::AppendPoint(Vec3 worldPoint) {
    position = worldPoint;
    LineRenderer* lr = lineRenderer.Get();
    if (!lr) return false;
    const int n = int(listEdge.size());
    // r is the end of the last segment tested for a crossing. It moves back over the unbroken run
    // of points at the line's end that lie near the finger: with points 0 to 9 and 7, 8, 9 near, r
    // is 7. The loop breaks at the first far point, so an older stretch that happens to pass close
    // by is still tested.
    int r = n - 1;
    if (n >= 4) {
        for (int j = n - 1; j >= 1; --j) {
            if (Distance(listEdge[size_t(j)], position.XY()) < NEAR_END)
                r = j;
            else
                break;
        }
        if (GameObject* marker = mostCloseObj.Get())
            marker->SetPosition(Vec3{listEdge[size_t(r)].x, listEdge[size_t(r)].y, 0});
    }
    // The new segment runs from the last accepted point to the finger. A refusal leaves the list,
    // renderer and counters untouched, so the next attempt starts from the same point.
    if (LengthOfLinePoints >= 4) {
        Vec3 B(listEdge.back());
        for (int i = 1; i <= r; ++i)
            if (Intersect(position, B, Vec3(listEdge[size_t(i - 1)]), Vec3(listEdge[size_t(i)])))
                return false;
    }
    // The renderer's count grows first because `index` equals the old count and must lie inside
    // the new one.
    ++LengthOfLinePoints;
    lr->SetPositionCount(LengthOfLinePoints);
    lr->SetPosition(index, position);
    ++index;
    listEdge.push_back(position.XY());
    // Comes after push_back, since the length step measures the last two entries of listEdge.
    ChangeUIScore();
    return true;
}

void DrawLineCtrl::ResetDataLine() {
    auto* lr = gameObject->GetComponent<LineRenderer>();
    if (!lr) {
        Log::Error("DrawLineCtrl: the line object " + Name() + " has no LineRenderer; the line is not reset");
        return;
    }
    lineRenderer = lr;
    edge = gameObject->GetComponent<EdgeCollider2D>();
    lr->SetPositionCount(0);
    index = 0;
    LengthOfLinePoints = 0;
    if (auto* e = edge.Get()) {
        // A trigger while the line is being drawn; AddEdgeCollider makes it solid.
        e->SetTrigger(true);
        e->SetPoints(edgeZero);
    } else {
        Log::Error("DrawLineCtrl: the line object " + Name() +
                   " has no EdgeCollider2D; the line stays without collider");
    }
    listEdge.clear();
    lineLength = 0;
    ShowMarker(false);
}

// With fewer than three points the collider keeps the placeholder edge and stays a trigger.
void DrawLineCtrl::AddEdgeCollider() {
    if (listEdge.size() < 3) return;
    EdgeCollider2D* e = edge.Get();
    if (!e) return;
    e->Reset();
    e->SetPoints(listEdge);
    e->SetEdgeRadius(RADIUS_EDGE);
    e->SetTrigger(false);
}

// Adds only the newest segment to the running length, so it must run once per appended point; a
// second call would count that segment twice. With a third point 0.5 away from the second, the
// length becomes 5 and the score 995.
float DrawLineCtrl::CalculateLineLength() {
    if (LengthOfLinePoints < 3) {
        score = 1000;
        return score;
    }
    size_t L = listEdge.size();
    lineLength += 10 * Distance(listEdge[L - 2], listEdge[L - 1]);
    score = lineLength < 1000 ? 1000 - lineLength : 0;
    return score;
}

void DrawLineCtrl::ChangeUIScore() {
    CalculateLineLength();
    scored.Emit(score);
}

// The previous ghost goes first, whatever the outcome, so at most one exists and a success leaves
// none.
void DrawLineCtrl::ShowOldLineWhenFail(bool failed) {
    if (GameObject* old = oldLine.Get()) Scene::Current().Destroy(old);
    oldLine = ObjectRef();
    if (!failed) return;
    if (listEdge.size() < 2) return;
    if (!oldLinePrefab) {
        Log::Warning("DrawLineCtrl: no oldLinePrefab is set; the failed line leaves no ghost");
        return;
    }
    GameObject* copy = Scene::Current().Instantiate(*oldLinePrefab, nullptr, zero, gameObject->Rotation());
    if (!copy) return;
    // Remembered before the renderer check, so that the next call destroys the copy even if it
    // could not be drawn.
    oldLine = copy;
    copy->SetTag("OldLine");
    auto* lr = copy->GetComponent<LineRenderer>();
    if (!lr) {
        Log::Error("DrawLineCtrl: the ghost line template has no LineRenderer");
        return;
    }
    lr->material = LoadMaterial("OldLine");
    lr->startWidth = lr->endWidth = 0.04f;
    lr->sortingLayerName = "LineLayer";
    lr->sortingOrder = -3;
    std::vector<Vec3> pts;
    pts.reserve(listEdge.size());
    for (auto p : listEdge)
        pts.emplace_back(p.x, p.y, 0.0f);
    lr->SetPositions(pts);
}
