// Building levels from the file and switching between them.
#include "../round/RoundHarness.h"
#include "round/SceneTransitionDestination.h"
#include "round/SceneTransitionOrigin.h"

#include <gtest/gtest.h>

using round_test::Game;

namespace {

// Builds fixture levels through the round harness and checks the objects under the level root,
// their channels and the lines in the log. A Game has its level built when its constructor
// returns, so the loader tests look at g.Root() at once, while the switching tests call
// ShowLevelChosed and run a frame before they count. ChildNames leaves out objects already marked
// for destruction, which can still hang under the root. The level file path and the log are
// reached through static calls and outlive a Game, so a test that loads other level text sets the
// fixture path again.
std::vector<std::string> ChildNames(GameObject* root) {
    std::vector<std::string> names;
    for (auto* c : root->Children())
        if (!c->IsDestroyPending()) names.push_back(c->Name());
    return names;
}

TEST(LevelLoader, BuildsTheCurrentLevelBeforeTheFirstFrame) {
    Game g(1);
    EXPECT_EQ(ChildNames(g.Root()), (std::vector<std::string>{"EmojBoyRight", "EmojGirlLeft"}));
    GameObject* boy = g.Body("EmojBoyRight");
    EXPECT_EQ(boy->Tag(), "EmojBoy");
    EXPECT_FLOAT_EQ(boy->Position().x, -1.0f);
    EXPECT_EQ(boy->Child(0)->Name(), "RIGHT");
    // Bodies stand still until the round starts.
    EXPECT_FALSE(boy->GetComponent<Rigidbody2D>()->Simulated());
}

TEST(LevelLoader, LooseNumberFormsAndExtraNumbers) {
    Game g(19);
    ASSERT_EQ(g.Root()->ChildCount(), 1);
    GameObject* boy = g.Root()->Child(0);
    EXPECT_FLOAT_EQ(boy->Position().x, 1.5f);
    EXPECT_FLOAT_EQ(boy->Position().y, -2.0f);
    EXPECT_FLOAT_EQ(boy->LocalScale().x, 1.0f);
    // The loader's data errors contain the file name followed by ": level" and the number, so the
    // absence of this fragment means that no entry was complained about.
    EXPECT_FALSE(Log::Contains(".xml: level"));
}

TEST(LevelLoader, EntryCountRules) {
    {
        // The count decides and not the entries present, so the third entry is never built.
        Game g(12); // childsCount 2 with three entries
        EXPECT_EQ(ChildNames(g.Root()), (std::vector<std::string>{"EmojBoy", "EmojGirl"}));
    }
    for (int level : {13, 14}) { // 0 and -1
        Game g(level);
        EXPECT_EQ(g.Root()->ChildCount(), 0) << level;
        // A count of zero or below is a valid empty level and not a data error, so nothing is
        // logged.
        EXPECT_FALSE(Log::Contains(".xml: level")) << level;
    }
}

TEST(LevelLoader, DataErrorStopsTheBuildAtThatEntry) {
    {
        // Entries are numbered from 0 in the messages, so the second one is "entry 1". What was
        // built before the bad entry stays in place.
        Game g(11); // the second entry names a missing template
        EXPECT_EQ(ChildNames(g.Root()), (std::vector<std::string>{"EmojBoy"}));
        EXPECT_TRUE(Log::Contains(".xml: level11 entry 1: template Prefab/NoSuchTemplate not found"));
    }
    {
        Game g(18); // "1.00;2.00;0.00"
        EXPECT_EQ(ChildNames(g.Root()), (std::vector<std::string>{"EmojBoy"}));
        EXPECT_TRUE(Log::Contains("level18 entry 1: Pos \"1.00;2.00;0.00\" is not three numbers"));
    }
    {
        Game g(17); // a teleport without TransTag: built, keeps its template channel, nothing after it
        EXPECT_EQ(ChildNames(g.Root()), (std::vector<std::string>{"EmojBoy", "MachineTransitionB"}));
        // The template's own letter is B, and without a TransTag nothing overwrites it.
        EXPECT_EQ(g.Body("MachineTransitionB")->GetComponent<SceneTransitionOrigin>()->originTag,
                  ResourceCtrl::EtransitionTag::B);
        EXPECT_TRUE(Log::Contains("level17 entry 1: teleport without TransTag"));
    }
    for (int level : {21, 22}) { // a position of 1e20, a scale of 1e30: one bound for both
        Game g(level);
        EXPECT_EQ(ChildNames(g.Root()), (std::vector<std::string>{"EmojBoy"})) << level;
        // Level 21 must be refused for its Pos and level 22 for its Scale; the expected text is
        // put together from the level number.
        EXPECT_TRUE(Log::Contains("level" + std::to_string(level) + " entry 1: " +
                                  (level == 21 ? "Pos \"1e20" : "Scale \"1e30")));
        EXPECT_TRUE(Log::Contains("is beyond 100000 in size"));
    }
    {
        // A level that is not in the file is reported in the same way as one without a count, and
        // leaves the root empty.
        Game g(60); // no such level in the file
        EXPECT_EQ(g.Root()->ChildCount(), 0);
        EXPECT_TRUE(Log::Contains("level60 has no childsCount"));
    }
}

TEST(LevelLoader, ChannelsComeFromTheFile) {
    // The letter in the file differs from the one in both template names, so a channel taken from
    // the template would show up as A.
    Game g(16); // an exit template of channel A and an entrance of A, both given "C"
    auto* exit = g.Body("MachineTransitionDestinationA")->GetComponent<SceneTransitionDestination>();
    auto* entrance = g.Body("MachineTransitionA")->GetComponent<SceneTransitionOrigin>();
    EXPECT_EQ(exit->DestinationTag(), ResourceCtrl::EtransitionTag::C);
    EXPECT_EQ(entrance->originTag, ResourceCtrl::EtransitionTag::C);
    std::string tag;
    EXPECT_TRUE(
        XMLFileCtrl::GetMachineTransitionTag("MachineTransitionDestinationA 0", exit->gameObject, tag));
    EXPECT_EQ(tag, "C");
    EXPECT_EQ(XMLFileCtrl::GetTransitionTag("MachineTransitionA 1", entrance->gameObject),
              ResourceCtrl::EtransitionTag::C);
    // The name decides and not the object: a name that is no teleport is refused although the
    // object passed is one. tag still held "C" from the call above, so the empty string below
    // proves that a refusal clears it.
    EXPECT_FALSE(XMLFileCtrl::GetMachineTransitionTag("EmojBoy 0", exit->gameObject, tag));
    EXPECT_EQ(tag, "");
}

TEST(LevelLoader, EveryObjectKindBuildsCleanly) {
    // Level 13 builds nothing, so after the log is cleared the 30 objects and all log lines come
    // from level 15 alone.
    Game g(13);
    Log::Clear();
    XMLFileCtrl::Instance()->LoadLevelDataXml(15);
    g.Frames(2); // first frames of every template's behaviours too
    EXPECT_EQ(g.Root()->ChildCount(), 30);
    // Only lines of level Error fail the test; warnings may appear.
    for (auto& line : Log::Lines())
        EXPECT_NE(line.level, LogLevel::Error) << line.text;
}

TEST(LevelLoader, UnreadableFileBuildsNothing) {
    Game g(1, "/nonexistent/LevelDataDoc.xml");
    EXPECT_EQ(g.Root()->ChildCount(), 0);
    EXPECT_TRUE(Log::Contains("cannot read the level file /nonexistent/LevelDataDoc.xml"));
    // The read error is the one line: the level built after it does not repeat it.
    EXPECT_FALSE(Log::Contains("no level file is loaded"));
}

TEST(LevelLoader, BadXmlIsReported) {
    EXPECT_FALSE(XMLFileCtrl::ParseLevelText("<LevelData><level1>", "broken.xml"));
    EXPECT_TRUE(Log::Contains("level file broken.xml is not valid XML"));
    // After a failed parse no level file counts as loaded, so the fixture path is set again for
    // the tests that follow.
    EXPECT_FALSE(XMLFileCtrl::IsLevelFileLoaded());
    XMLFileCtrl::SetLevelFilePath(round_test::FIXTURE_LEVELS);
}

TEST(LevelSwitch, ZeroRebuildsTheCurrentLevelAndKeepsTheLine) {
    Game g(1);
    g.Line()->AppendPoint({0, 0, 0});
    g.Line()->AppendPoint({0, 1, 0});
    GameObject* before = g.Body("EmojBoyRight");
    // Zero stands for the level now being played. Unlike a choice by number, it leaves the drawn
    // line alone, which is checked before a frame has run.
    SetLevelCtrl::Instance()->ShowLevelChosed(0);
    EXPECT_EQ(g.Line()->LengthOfLinePoints, 2);
    g.Frames(1);
    EXPECT_EQ(ChildNames(g.Root()), (std::vector<std::string>{"EmojBoyRight", "EmojGirlLeft"}));
    EXPECT_NE(g.Body("EmojBoyRight"), before);
}

TEST(LevelSwitch, SameLevelKeepsTheGhostOtherLevelRemovesIt) {
    Game g(1);
    for (Vec3 p : {Vec3{0, 0}, Vec3{0, 1}, Vec3{1, 1}})
        g.Line()->DrawTo(p);
    // Turns the failed line into the ghost, held in oldLine; the switches below depend on it being
    // there.
    g.Line()->ShowOldLineWhenFail(true);
    ASSERT_TRUE(g.Line()->oldLine);
    // Choosing the current level by its number clears the line, as any number does in these tests,
    // but the ghost stays for the next try.
    SetLevelCtrl::Instance()->ShowLevelChosed(1);
    EXPECT_TRUE(g.Line()->oldLine);
    EXPECT_EQ(g.Line()->LengthOfLinePoints, 0);
    SetLevelCtrl::Instance()->ShowLevelChosed(2);
    EXPECT_FALSE(g.Line()->oldLine);
    EXPECT_EQ(PlayerData::LevelNowPlay(), 2);
    // Replaced objects are only marked for destruction at first, so a frame runs before the
    // children are counted.
    g.Frames(1);
    EXPECT_EQ(g.Root()->ChildCount(), 4);
}

TEST(LevelSwitch, OutOfRangeLeavesTheLevelInPlace) {
    Game g(1);
    for (Vec3 p : {Vec3{0, 0}, Vec3{0, 1}})
        g.Line()->DrawTo(p);
    // One past the last level, 90.
    SetLevelCtrl::Instance()->ShowLevelChosed(91);
    g.Frames(1);
    EXPECT_EQ(PlayerData::LevelNowPlay(), 1);
    EXPECT_EQ(g.Line()->LengthOfLinePoints, 0); // the line is still cleared
    EXPECT_EQ(g.Root()->ChildCount(), 2);
}

TEST(LevelSwitch, AuthoredGroupsAreIndexedAndFrozen) {
    // The scene is written out here because the groups must already hang under the level root:
    // level3 has two members and level5 has none.
    const char* scene = R"({"objects": [
      {"name": "Main Camera", "position": [0, 0, -10], "components": [{"type": "Camera", "orthographicSize": 2.5}]},
      {"name": "LevelRoot", "components": [{"type": "XMLFileCtrl", "resetXml": true}, {"type": "SetLevelCtrl"}],
       "children": [{"name": "level3", "children": [{"prefab": "Prefab/EmojBoy"}, {"prefab": "Prefab/EmojGirl"}]},
                    {"name": "level5"}]},
      {"name": "Line", "components": [{"type": "LineRenderer"}, {"type": "EdgeCollider2D"}, {"type": "DrawLineCtrl"}]}
    ]})";
    // Level 13 builds nothing, so the groups are looked at before the build removes them.
    PlayerData::SetLevelNowPlay(13);
    Log::SetEcho(false);
    Resources::SetRoot(TWINKISS_ASSETS_DIR);
    XMLFileCtrl::SetLevelFilePath(round_test::FIXTURE_LEVELS);
    Engine engine;
    PhysicsWorld physics;
    engine.AddSystem(&physics);
    Template t{"groups", nlohmann::json::parse(scene)};
    engine.GetScene().Load(t);
    // Run only the first-frame work of the level root, as the frame loop would.
    auto* files = XMLFileCtrl::Instance();
    // Called by hand and without running a frame, so levelObj can be examined before any level is
    // built over the groups.
    files->Start();
    ASSERT_EQ(files->levelObj.size(), 90u);
    // The index is the level number minus 1, so index 2 is level3 and index 4 is level5.
    ASSERT_TRUE(files->levelObj[2].has_value());
    ASSERT_EQ(files->levelObj[2]->size(), 2u);
    for (auto& m : *files->levelObj[2])
        EXPECT_FALSE(m->GetComponent<Rigidbody2D>()->Simulated());
    EXPECT_FALSE(files->levelObj[4].has_value()); // a group without members
    // Level 1 has no group in the scene and gets an empty list, while level5 has a group without
    // members and gets no value at all. Code that reads levelObj must therefore test has_value
    // first.
    EXPECT_TRUE(files->levelObj[0].has_value() && files->levelObj[0]->empty());
    EXPECT_TRUE(Log::Contains("you haven't set the value of parent Level."));
    // Building a level removes the authored groups; the frame after it lets the destruction take
    // effect.
    files->LoadLevelDataXml(1);
    engine.RunFrames(1, 1.0 / 60);
    EXPECT_EQ(engine.GetScene().Find("LevelRoot")->FindChild("level3"), nullptr);
    // physics is declared after engine and so is destroyed first. Removing it here keeps the
    // engine from holding a pointer to a dead system.
    engine.RemoveSystem(&physics);
}

} // namespace
