#pragma once
// The player's line: follows one finger between rounds, refuses points whose
// new segment would cross the line, keeps the length and the live score, turns
// into a solid edge when the round starts and leaves a ghost after a failure.
#include "core/Signal.h"
#include "core/Singleton.h"
#include "platform/Compat.h"
#include "platform/Physics.h"
#include "platform/Render.h"

#include <functional>
#include <vector>

class DrawLineCtrl : public Singleton<DrawLineCtrl> {
  public:
    TWINKISS_SINGLETON_NAME(DrawLineCtrl)

    static constexpr float RADIUS_EDGE = 0.02f;
    // The line's first segment is not counted in its length; a first move longer than
    // this (a fast finger) is laid down in points this far apart, so no more goes free.
    static constexpr float POINT_SPACING = 0.1f;
    // The top band of the screen (this share of its height and above) belongs to the
    // interface's buttons: no drawing there.
    static constexpr float UI_BAND = 0.89f;
    std::vector<Vec2> edgeZero;
    Ref<EdgeCollider2D> edge;
    ObjectRef mostCloseObj;
    Ref<LineRenderer> lineRenderer;
    Vec3 position{};
    int index = 0;
    int LengthOfLinePoints = 0;
    std::vector<Vec2> listEdge;
    Vec3 zero{0, 0, 0};
    ObjectRef oldLine;
    const Template* oldLinePrefab = nullptr;
    float lineLength = 0;
    float score = 1000;

    // The line's score after each point (the round keeps it as the round's score).
    static TWINKISS_CONSTINIT inline Signal<float> scored;
    // Whether the screens cover the play field now (a panel or the terms are up):
    // nothing is drawn under them.
    static inline std::function<bool()> coveredByScreens;

    void Awake() override;
    void Start() override;
    void Update() override;
    void Load(const nlohmann::json& data, LoadContext& ctx) override;
    void Dump(nlohmann::json& out) const override;

    bool IsClickedUI() const;
    static float Cross(Vec3 A, Vec3 B, Vec3 C);
    static bool Intersect(Vec3 A, Vec3 B, Vec3 C, Vec3 D);

    void ResetDataLine();
    void AddEdgeCollider();
    float CalculateLineLength();
    void ChangeUIScore();
    void ShowOldLineWhenFail(bool failed);

    // The drawing step for a finger at a world position (what Update does after
    // its touch checks); true if the point was appended.
    bool DrawTo(Vec3 worldPoint);
    // One point onto the line, unless its segment would cross the line; true if appended.
    bool AppendPoint(Vec3 worldPoint);
    // The marker `mostCloseObj` is shown while a finger draws a line and hidden otherwise.
    void ShowMarker(bool fingerDown);

    TWINKISS_METHODS(DrawLineCtrl, "ResetDataLine", &DrawLineCtrl::ResetDataLine, "AddEdgeCollider",
                     &DrawLineCtrl::AddEdgeCollider, "ChangeUIScore", &DrawLineCtrl::ChangeUIScore,
                     "ShowOldLineWhenFail", &DrawLineCtrl::ShowOldLineWhenFail)
};
