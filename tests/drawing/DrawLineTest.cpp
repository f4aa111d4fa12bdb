// The player's line: touches to points, the crossing test, length and score,
// the collider and the ghost line.
#include "../round/RoundHarness.h"

#include <gtest/gtest.h>

using round_test::Game;

namespace {

struct CrossCase {
    Vec3 a, b, c, d;
    bool crosses;
    const char* what;
};

TEST(LineGeometry, IntersectCases) {
    const CrossCase cases[] = {
        {{0, 0}, {2, 2}, {0, 2}, {2, 0}, true, "an X"},
        {{0, 0}, {2, 0}, {1, -1}, {1, 1}, true, "a plus"},
        {{0, 0}, {2, 2}, {2, 2}, {3, 0}, false, "shared end point"},
        {{0, 0}, {2, 0}, {1, 0}, {1, 1}, false, "touches at an end (T)"},
        {{0, 0}, {2, 0}, {1, 1}, {1, 3}, false, "apart, boxes overlap in x"},
        {{0, 0}, {2, 0}, {3, -1}, {3, 1}, false, "boxes apart"},
        {{0, 0}, {2, 0}, {1, 0}, {3, 0}, false, "collinear overlapping"},
        {{0, 0}, {2, 0}, {2, 0}, {4, 0}, false, "collinear touching"},
        {{0, 0}, {4, 4}, {2, 2}, {3, -5}, false, "passes exactly through a point"},
        {{0, 0}, {1, 1}, {1, 0}, {0, 1}, true, "short X"},
        {{0, 0, 5}, {2, 2, -3}, {0, 2, 9}, {2, 0, 1}, true, "z plays no part"},
        {{0, 0}, {1, 0}, {1, 0}, {1, 0}, false, "degenerate segment"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DrawLineCtrl::Intersect(c.a, c.b, c.c, c.d), c.crosses) << c.what;
    EXPECT_FLOAT_EQ(DrawLineCtrl::Cross({0, 0}, {1, 0}, {0, 1}), 1);
    EXPECT_FLOAT_EQ(DrawLineCtrl::Cross({0, 0}, {0, 1}, {1, 0}), -1);
    EXPECT_FLOAT_EQ(DrawLineCtrl::Cross({1, 1, 7}, {3, 1, -2}, {5, 1, 0}), 0);
}

TEST(LineDrawing, LengthAndScore) {
    Game g(13);
    DrawLineCtrl* line = g.Line();
    line->DrawTo({0, 0, 0});
    EXPECT_FLOAT_EQ(line->score, 1000);
    line->AppendPoint({0, 0.08f, 0});
    EXPECT_FLOAT_EQ(line->lineLength, 0); // the first segment never counts
    EXPECT_FLOAT_EQ(line->score, 1000);
    line->AppendPoint({0, 2.08f, 0});
    EXPECT_FLOAT_EQ(line->lineLength, 20);
    EXPECT_FLOAT_EQ(line->score, 980);
    // Close to the limit and past it.
    line->lineLength = 999.5f - 10;
    line->DrawTo({1, 2.08f, 0});
    EXPECT_FLOAT_EQ(line->score, 0.5f);
    line->DrawTo({1.05f, 2.08f, 0});
    EXPECT_FLOAT_EQ(line->score, 0);
    // A reset leaves the score until the next point, which brings it back to the full 1000.
    line->lineLength = 300;
    line->DrawTo({2, 2.08f, 0});
    float kept = line->score;
    line->ResetDataLine();
    EXPECT_FLOAT_EQ(line->score, kept);
    EXPECT_FLOAT_EQ(line->lineLength, 0);
    line->DrawTo({0, 0, 0});
    EXPECT_FLOAT_EQ(line->score, 1000);
}

TEST(LineDrawing, ALongFirstMoveIsLaidDownInPointsSoOnlyOneSpacingGoesUncounted) {
    Game g(13);
    DrawLineCtrl* line = g.Line();
    const float spacing = DrawLineCtrl::POINT_SPACING;
    struct Case {
        float reach;
        int points;
        float length;
    } cases[] = {{0.08f, 2, 0}, {0.1f, 2, 0}, {0.25f, 4, 1.5f}, {1.0f, 11, 9}};
    for (auto c : cases) {
        line->ResetDataLine();
        line->DrawTo({0, 0, 0});
        line->DrawTo({c.reach, 0, 0});
        EXPECT_EQ(line->LengthOfLinePoints, c.points) << c.reach;
        EXPECT_NEAR(line->lineLength, c.length, 1e-3) << c.reach;
        EXPECT_NEAR(line->listEdge[1].x, std::min(c.reach, spacing), 1e-5) << c.reach;
        EXPECT_EQ(line->listEdge.back(), Vec2(c.reach, 0)) << c.reach;
    }
    // Later moves are counted whole, however long.
    line->DrawTo({1, 2, 0});
    EXPECT_NEAR(line->lineLength, 29, 1e-3);
    EXPECT_EQ(line->LengthOfLinePoints, 12);
}

TEST(LineDrawing, TouchesBecomePoints) {
    Game g(13);
    DrawLineCtrl* line = g.Line();
    // Down and held still: nothing; the first move adds the first point.
    Input::FingerDown(0, Game::Pixels({0, 0}));
    g.Frames(3);
    EXPECT_EQ(line->LengthOfLinePoints, 0);
    Input::FingerMove(0, Game::Pixels({0.5f, 0}));
    g.Frames(1);
    ASSERT_EQ(line->LengthOfLinePoints, 1);
    EXPECT_NEAR(line->listEdge[0].x, 0.5f, 1e-4);
    EXPECT_NEAR(line->lineRenderer->GetPosition(0).z, 0, 1e-4);
    g.Frames(2); // stationary frames add nothing
    EXPECT_EQ(line->LengthOfLinePoints, 1);
    // Lifting and going down elsewhere continues the same line.
    Input::FingerUp(0);
    g.Frames(1);
    Input::FingerDown(0, Game::Pixels({-2, -1}));
    g.Frames(1);
    Input::FingerMove(0, Game::Pixels({0.55f, 0.05f}));
    g.Frames(1);
    EXPECT_EQ(line->LengthOfLinePoints, 2);
    // Two fingers draw nothing, even while one moves.
    Input::FingerDown(1, Game::Pixels({1, 1}));
    g.Frames(1);
    Input::FingerMove(0, Game::Pixels({-1, -1.5f}));
    g.Frames(1);
    EXPECT_EQ(line->LengthOfLinePoints, 2);
    Input::FingerUp(1);
    Input::FingerUp(0);
    g.Frames(1);
    EXPECT_EQ(line->index, line->LengthOfLinePoints);
    EXPECT_EQ(line->lineRenderer->PositionCount(), 2);
}

TEST(LineDrawing, TopBandBelongsToTheInterface) {
    Game g(13);
    DrawLineCtrl* line = g.Line();
    const float band = 0.89f * 1080;
    Input::FingerDown(0, {900, band + 5});
    g.Frames(1);
    Input::FingerMove(0, {960, band + 2});
    g.Frames(1);
    EXPECT_EQ(line->LengthOfLinePoints, 0);
    Input::FingerMove(0, {980, band - 1});
    g.Frames(1);
    EXPECT_EQ(line->LengthOfLinePoints, 1);
    Input::FingerUp(0);
    g.Frames(1);
    // No drawing while a round runs.
    PlayerData::SetIsStarting(true);
    Input::FingerDown(0, {500, 500});
    g.Frames(1);
    Input::FingerMove(0, {600, 500});
    g.Frames(1);
    EXPECT_EQ(line->LengthOfLinePoints, 1);
    Input::FingerUp(0);
    PlayerData::SetIsStarting(false);
}

TEST(LineDrawing, ASelfCrossingStrokeIsRefusedAtTheCrossing) {
    Game g(13);
    DrawLineCtrl* line = g.Line();
    for (Vec3 p : {Vec3{0, 0}, Vec3{2, 0}, Vec3{2, 1}, Vec3{1, 1}})
        ASSERT_TRUE(line->AppendPoint(p));
    // Back down across the first segment: refused while the new segment crosses.
    EXPECT_FALSE(line->AppendPoint({1, -1, 0}));
    EXPECT_FALSE(line->AppendPoint({0.5f, -0.5f, 0}));
    EXPECT_EQ(line->LengthOfLinePoints, 4);
    // Where it no longer crosses, drawing goes on from the same last point.
    EXPECT_TRUE(line->AppendPoint({-0.5f, 0.5f, 0}));
    EXPECT_EQ(line->listEdge[3], Vec2(1, 1));
    EXPECT_EQ(line->listEdge[4], Vec2(-0.5f, 0.5f));
}

TEST(LineDrawing, PassingExactlyThroughAPointIsAccepted) {
    Game g(13);
    DrawLineCtrl* line = g.Line();
    for (Vec3 p : {Vec3{0, 0}, Vec3{2, 0}, Vec3{2, 2}, Vec3{0, 2}})
        ASSERT_TRUE(line->AppendPoint(p));
    // From (0, 2) to (4, -2) the new segment runs exactly through point (2, 0).
    EXPECT_TRUE(line->AppendPoint({4, -2, 0}));
    EXPECT_EQ(line->LengthOfLinePoints, 5);
    EXPECT_EQ(int(line->listEdge.size()), line->LengthOfLinePoints);
    EXPECT_EQ(line->lineRenderer->PositionCount(), line->LengthOfLinePoints);
}

TEST(LineDrawing, HoveringNearTheEndIsNoCrossing) {
    Game g(13);
    DrawLineCtrl* line = g.Line();
    // A tight hook at the end: the newest segments lie within 0.2 of the finger.
    for (Vec3 p : {Vec3{-2, 0}, Vec3{0, 0}, Vec3{0.1f, 0}, Vec3{0.15f, 0.05f}, Vec3{0.15f, 0.12f}})
        line->AppendPoint(p);
    ASSERT_EQ(line->LengthOfLinePoints, 5);
    // Crosses segment 2-3 (among the near points) but nothing older.
    EXPECT_TRUE(DrawLineCtrl::Intersect({0.12f, -0.05f}, {0.15f, 0.12f}, {0.1f, 0}, {0.15f, 0.05f}));
    EXPECT_TRUE(line->AppendPoint({0.12f, -0.05f, 0}));
    EXPECT_EQ(line->LengthOfLinePoints, 6);
    // The marker sits on the first of the near points.
    GameObject* marker = g.GetScene().FindIncludingInactive("Line/Marker");
    EXPECT_NEAR(marker->Position().x, 0.0f, 1e-5);
}

TEST(LineDrawing, TheMarkerShowsOnlyWhileAFingerDraws) {
    Game g(13);
    GameObject* marker = g.GetScene().FindIncludingInactive("Line/Marker");
    ASSERT_NE(marker, nullptr);
    EXPECT_FALSE(marker->ActiveSelf()) << "nothing drawn yet";
    Input::FingerDown(0, Game::Pixels({-2, 0}));
    g.Frames(1);
    for (float x : {-1.5f, -1.0f, -0.5f, 0.0f, 0.5f, 1.0f}) {
        Input::FingerMove(0, Game::Pixels({x, 0}));
        g.Frames(1);
    }
    EXPECT_TRUE(marker->ActiveSelf()) << "the finger is drawing";
    g.Frames(2); // held still, still drawing
    EXPECT_TRUE(marker->ActiveSelf());
    Input::FingerUp(0);
    g.Frames(1);
    EXPECT_FALSE(marker->ActiveSelf()) << "the finger lifted: the line stays, the marker goes";
    // A finger on the board during a round draws nothing and shows no marker (the
    // empty level has nothing to release, so the round is only marked as running).
    PlayerData::SetIsStarting(true);
    Input::FingerDown(0, Game::Pixels({1, -1}));
    g.Frames(1);
    Input::FingerMove(0, Game::Pixels({1.5f, -1}));
    g.Frames(1);
    EXPECT_FALSE(marker->ActiveSelf());
    Input::FingerUp(0);
    g.Frames(1);
    // A new level starts without it.
    g.Line()->ResetDataLine();
    EXPECT_FALSE(marker->ActiveSelf());
}

TEST(LineDrawing, ColliderAndGhost) {
    Game g(13);
    DrawLineCtrl* line = g.Line();
    EdgeCollider2D* edge = line->edge.Get();
    ASSERT_NE(edge, nullptr);
    EXPECT_TRUE(edge->IsTrigger());
    EXPECT_EQ(edge->Points(), line->edgeZero);
    line->AppendPoint({0, 0, 0});
    line->AppendPoint({1, 0, 0});
    line->AddEdgeCollider(); // two points: stays on stand-by
    EXPECT_TRUE(edge->IsTrigger());
    line->AppendPoint({1, 1, 0});
    line->AddEdgeCollider();
    EXPECT_FALSE(edge->IsTrigger());
    EXPECT_EQ(edge->Points().size(), 3u);
    EXPECT_FLOAT_EQ(edge->EdgeRadius(), DrawLineCtrl::RADIUS_EDGE);
    // The ghost line: one at most, copied from the current line.
    line->ShowOldLineWhenFail(true);
    line->ShowOldLineWhenFail(true);
    g.Frames(1);
    auto ghosts = g.GetScene().FindGameObjectsWithTag("OldLine");
    ASSERT_EQ(ghosts.size(), 1u);
    auto* lr = ghosts[0]->GetComponent<LineRenderer>();
    EXPECT_EQ(lr->PositionCount(), 3);
    EXPECT_EQ(lr->sortingLayerName, "LineLayer");
    EXPECT_EQ(lr->sortingOrder, -3);
    EXPECT_FLOAT_EQ(lr->startWidth, 0.04f);
    ASSERT_TRUE(lr->material);
    EXPECT_EQ(lr->material->path, "OldLine");
    // A line of one point leaves no ghost, and the old one still goes.
    line->ResetDataLine();
    line->AppendPoint({0, 0, 0});
    line->ShowOldLineWhenFail(true);
    g.Frames(1);
    EXPECT_TRUE(g.GetScene().FindGameObjectsWithTag("OldLine").empty());
    EXPECT_TRUE(edge->IsTrigger());
}

TEST(LineDrawing, NoLineRendererIsReported) {
    const char* scene = R"({"objects": [{"name": "Line", "components": [{"type": "DrawLineCtrl"}]}]})";
    Game g(13, round_test::FIXTURE_LEVELS, scene);
    EXPECT_TRUE(Log::Contains("has no LineRenderer"));
    EXPECT_FALSE(g.Line()->DrawTo({0, 0, 0}));
}

TEST(LineDrawing, InspectionValues) {
    Game g(13);
    g.Line()->AppendPoint({0, 0, 0});
    g.Line()->AppendPoint({0.5f, 0.25f, 0});
    auto pts = Inspect::Get("linePoints");
    ASSERT_TRUE(pts.has_value());
    ASSERT_EQ(pts->size(), 2u);
    EXPECT_FLOAT_EQ((*pts)[1][0].get<float>(), 0.5f);
    EXPECT_EQ(Inspect::Get("score")->get<float>(), 1000.0f);
}

} // namespace
