// The automation driver against a small real scene: commands, checks and exit codes.
#include "app/Driver.h"
#include "app/App.h"
#include "platform/Behaviour.h"
#include "platform/Input.h"
#include "platform/Inspect.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/Render.h"
#include "platform/Resources.h"
#include "platform/Time.h"
#include "platform/UI.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {
// A component whose one method leaves three traces a script can look for: the total, the text
// beside it and a log line.
class Counter : public Behaviour {
  public:
    const char* TypeName() const override { return "Counter"; }
    int total = 0;
    void Add(int n) {
        total += n;
        // The Text is optional, so a Counter on an object without one still counts and logs.
        if (auto* t = gameObject->GetComponent<Text>()) t->SetText("total " + std::to_string(total));
        Log::Info("counter at " + std::to_string(total));
    }
    // Makes Add reachable by name, which both the onClick entries of the scene and the driver's
    // call command depend on.
    TWINKISS_METHODS(Counter, "Add", &Counter::Add)
};
TWINKISS_COMPONENT(Counter);

// Two buttons share the tag Btn, so a count of that tag gives 2. AddTwo adds 2; Off would add 5
// but is not interactable, so a click that wrongly got through would show in the total.
const char* SCENE = R"({"objects":[
  {"name":"Main Camera","position":[0,0,-10],"components":[{"type":"Camera","orthographicSize":2.5}]},
  {"name":"Canvas","components":[{"type":"Canvas","referenceResolution":[1920,1080]},
      {"type":"RectTransform","anchorMin":[0,0],"anchorMax":[1,1],"sizeDelta":[0,0]}],
   "children":[
    {"name":"Total","components":[{"type":"RectTransform","anchoredPosition":[0,300],"sizeDelta":[600,100]},
       {"type":"Text","text":"total 0"},{"type":"Counter"}]},
    {"name":"Panel","components":[{"type":"RectTransform","sizeDelta":[800,400]},{"type":"Image"}],
     "children":[
      {"name":"AddTwo","tag":"Btn","components":[{"type":"RectTransform","anchoredPosition":[-200,0],"sizeDelta":[200,100]},
         {"type":"Image"},{"type":"Button","onClick":[{"target":"/Canvas/Total","method":"Add","arg":2}]}]},
      {"name":"Off","tag":"Btn","components":[{"type":"RectTransform","anchoredPosition":[200,0],"sizeDelta":[200,100]},
         {"type":"Image"},{"type":"Button","interactable":false,"onClick":[{"target":"/Canvas/Total","method":"Add","arg":5}]}]}]}]}]})";

// Each test gets its own engine and freshly loaded scene, so the total starts at 0 whatever the
// tests before it clicked.
struct DriverTest : ::testing::Test {
    Engine engine;
    RenderSystem render{RenderSystem::Options{1920, 1080, true}};
    Driver driver{engine};
    void SetUp() override {
        // The log is shared by the whole program. Lines left by an earlier test could otherwise
        // satisfy an "expect log" here.
        Log::Clear();
        engine.AddSystem(&render);
        Input::SetScreenSize(1920, 1080);
        ASSERT_TRUE(engine.GetScene().Load(Template{"driver-scene", nlohmann::json::parse(SCENE)}));
        // The registration is not tied to the engine, so TearDown has to take it back. The value
        // 42 is what the "expect state answer" lines compare with.
        Inspect::Register("answer", [] { return nlohmann::json(42); });
    }
    void TearDown() override { Inspect::Unregister("answer"); }
};
} // namespace

TEST_F(DriverTest, ClicksGoThroughTheInterfaceAndChecksHold) {
    EXPECT_EQ(driver.Run(R"(# a comment line
frames 2
click AddTwo
click ButtonsDoNotMatter:ignored   # no such binding: a failed check
expect text Total "total 2"
click Add:2
expect text Canvas/Total "total 4"
expect log "counter at 4"
expect active Panel/Off true
expect interactable Off false
expect count Btn 2
expect tag AddTwo Btn
expect state answer 42
)"),
              1);
    ASSERT_EQ(driver.Failures().size(), 1u);
    EXPECT_NE(driver.Failures()[0].find(":4: click: no active button bound to ButtonsDoNotMatter:ignored"),
              std::string::npos)
        << driver.Failures()[0];
}

TEST_F(DriverTest, EachFailedCheckNamesItsLineWhatWasExpectedAndWhatWasFound) {
    // All four lines fail and all four are reported, in script order. The total is still 0, Off
    // refuses the click, the state is 42 and not 41, and two objects carry the tag and not three.
    EXPECT_EQ(
        driver.Run("expect text Total \"total 9\"\nclick Off\nexpect state answer 41\nexpect count Btn 3\n"),
        1);
    auto& f = driver.Failures();
    ASSERT_EQ(f.size(), 4u);
    EXPECT_NE(f[0].find(":1: expect text Total: expected \"total 9\", found \"total 0\""), std::string::npos)
        << f[0];
    EXPECT_NE(f[1].find(":2: click: \"Off\" is not interactable"), std::string::npos) << f[1];
    EXPECT_NE(f[2].find("expected 41, found 42"), std::string::npos) << f[2];
    EXPECT_NE(f[3].find("expected 3, found 2"), std::string::npos) << f[3];
}

TEST_F(DriverTest, HiddenButtonsCannotBeClicked) {
    // The parent is switched off, not the button itself, so the click must be refused because of
    // an inactive ancestor.
    engine.GetScene().Find("Panel")->SetActive(false);
    EXPECT_EQ(driver.Run("click AddTwo\nexpect active AddTwo false\n"), 1);
    EXPECT_NE(driver.Failures()[0].find("is hidden"), std::string::npos);
}

TEST_F(DriverTest, ScriptErrorsStopWithTheirLine) {
    // The script is a std::string so that a case can hold a zero byte. The screenshot case passes
    // its length, 35, because a conversion from the bare literal would end at that byte and lose
    // the rest of the file name.
    struct Case {
        std::string script;
        const char* why;
    } cases[] = {
        {"frames 1\nfly away\n", ":2: unknown command \"fly\""},
        {"quit now\n", ":1: usage: quit"},
        {"wait soon\n", ":1: usage: wait SECONDS"},
        // Found by fuzzing: counts beyond an int overflowed.
        {"frames 23333333333333333333\n", ":1: frames: 23333333333333333333 frames are too many"},
        {"wait 1e300\n", ":1: wait: 1e300 seconds is too long"},
        {"touch down 10\n", ":1: usage: touch down X Y"},
        {"draw 1,2\n", ":1: usage: draw"},
        {"draw 1,2 3\n", ":1: draw: \"3\" is not a point"},
        {"expect text Total \"open\n", ":1: unterminated quoted text"},
        {"expect colour Total red\n", ":1: expect: unknown check"},
        // Found by fuzzing: a point beyond what a float holds drew a line through infinity.
        {"draw 0,0 2.2e43,0.6\n", ":1: draw: \"2.2e43,0.6\" is off any screen"},
        {"touch2 move 5 -100001\n", ":1: touch move: 5 -100001 is off any screen"},
        {"set pref levelMax many\n", ":1: set pref: levelMax takes a whole number"},
        {"set pref totalScore nan\n", ":1: set pref: totalScore takes a finite number"},
        {"set pref totalScore -inf\n", ":1: set pref: totalScore takes a finite number"},
        {"service nobody here\n", ":1: service: no scripted service \"nobody\""},
        {"dump \"\"\n", ":1: dump: \"\" is not a file name"},
        {std::string("screenshot \"shot.png\0../elsewhere\"\n", 35), ":1: screenshot: \"shot.png"},
    };
    for (auto& c : cases) {
        // A new driver for each script keeps the error text of one case from being found in the
        // next.
        Driver d(engine);
        // A script that cannot be read or carried out gives 2, apart from the 1 of a failed check,
        // so a caller can tell a broken script from a game that misbehaves.
        EXPECT_EQ(d.Run(c.script), 2) << c.script;
        EXPECT_NE(d.ScriptError().find(c.why), std::string::npos) << d.ScriptError();
    }
}

TEST_F(DriverTest, TouchesReachInputWithTheirPhases) {
    std::vector<TouchPhase> seen;
    // Samples the touch at the beginning of each frame, and only while there is exactly one, so
    // frames without a touch leave no entry.
    struct Watch : EngineSystem {
        std::vector<TouchPhase>* seen;
        void BeginFrame() override {
            if (Input::TouchCount() == 1) seen->push_back(Input::GetTouch(0).phase);
        }
    } watch;
    watch.seen = &seen;
    engine.AddSystem(&watch);
    // Four phases are recorded for one "frames 1", so each touch command runs a frame of its own:
    // down gives Began, the extra frame Stationary, move Moved and up Ended.
    EXPECT_EQ(driver.Run("touch down 100 700\nframes 1\ntouch move 120 700\ntouch up\n"), 0);
    // The engine was given a pointer to a local object, so it must be taken out before the test
    // returns and the object is gone.
    engine.RemoveSystem(&watch);
    EXPECT_EQ(seen, (std::vector<TouchPhase>{TouchPhase::Began, TouchPhase::Stationary, TouchPhase::Moved,
                                             TouchPhase::Ended}));
}

TEST_F(DriverTest, DumpHoldsObjectsTextsStateAndLog) {
    auto dir = fs::temp_directory_path() / "twinkiss-driver-dump";
    fs::create_directories(dir);
    std::string file = (dir / "state.json").string();
    EXPECT_EQ(driver.Run("click AddTwo\ndump " + file + "\n"), 0);
    std::ifstream in(file);
    auto j = nlohmann::json::parse(in);
    // The texts are keyed by the full object path. The value proves that the click took effect
    // before the dump was written.
    EXPECT_EQ(j["texts"]["/Canvas/Total"], "total 2");
    EXPECT_EQ(j["state"]["answer"], 42);
    // Without this flag the test would pass when the button is missing from the dump, since the
    // checks inside the loop would then never run.
    bool found = false;
    for (auto& o : j["objects"])
        if (o["path"] == "/Canvas/Panel/AddTwo") {
            found = true;
            EXPECT_EQ(o["tag"], "Btn");
            EXPECT_TRUE(o["components"].contains("Button"));
        }
    EXPECT_TRUE(found);
    bool logged = false;
    // Searched as a part of the line, so anything the log puts around the message does not matter.
    for (auto& l : j["log"])
        logged = logged || l.get<std::string>().find("counter at 2") != std::string::npos;
    EXPECT_TRUE(logged);
    fs::remove_all(dir);
}

TEST(CommandLine, BadArgumentsAreRefused) {
    const char* bad[][3] = {{"twinkiss", "--seed", "x"},
                            {"twinkiss", "--screen", "100"},
                            {"twinkiss", "--fly", nullptr},
                            {"twinkiss", "--script", nullptr},
                            {"twinkiss", "--screen", "0x0"},
                            {"twinkiss", "--monkey", "0"},
                            {"twinkiss", "--service", "ads=1"},
                            {"twinkiss", "--monkey", "5"}}; // headless only
    for (auto& args : bad) {
        // A null third entry stands for a command line of two words, which is how "--script" is
        // tested without its value.
        int argc = args[2] ? 3 : 2;
        AppOptions o;
        std::string error;
        // The 2 for a refused command line is the same code the driver gives for a script error.
        // The message must not be empty either, or the user would see no reason.
        EXPECT_EQ(ParseCommandLine(argc, args, o, error), 2) << args[1];
        EXPECT_FALSE(error.empty());
    }
    const char* good[] = {"twinkiss", "--headless", "--seed",     "7",
                          "--screen", "2436x1125",  "--data-dir", "/tmp/x"};
    AppOptions o;
    std::string error;
    // The 8 is the number of entries in the array, program name included. An ASSERT, because the
    // values below mean nothing after a failed parse.
    ASSERT_EQ(ParseCommandLine(8, good, o, error), 0) << error;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(*o.seed, 7u);
    EXPECT_EQ(o.screenWidth, 2436);
    EXPECT_EQ(o.dataDir, "/tmp/x");

    // Each option's value lands in its own field.
    const char* every[] = {"twinkiss",     "--script",       "s.txt",      "--assets",  "a/",
                           "--scene",      "Sandbox",        "--level-file", "l.xml", "--level-code",
                           "CODE",         "--trace",        "t.txt",      "--frame-stats", "f.json",
                           "--service",    "ads.fail=all",   "--headless", "--monkey",  "3",
                           "--verbose",    "--version",      "--lang",     "pt_BR"};
    // A second, untouched set of options, so a value left over from the parse above cannot make a
    // check pass.
    AppOptions e;
    ASSERT_EQ(ParseCommandLine(int(std::size(every)), every, e, error), 0) << error;
    EXPECT_EQ(e.script, "s.txt");
    EXPECT_EQ(e.assetsDir, "a/");
    EXPECT_EQ(e.scene, "Sandbox");
    EXPECT_EQ(e.levelFile, "l.xml");
    EXPECT_EQ(e.levelCode, "CODE");
    EXPECT_EQ(e.trace, "t.txt");
    EXPECT_EQ(e.frameStats, "f.json");
    EXPECT_EQ(e.serviceSettings.at("ads.fail"), "all");
    EXPECT_EQ(e.monkeyEvents, 3u);
    EXPECT_EQ(e.language, "pt_BR");
    EXPECT_TRUE(e.verbose && e.showVersion && e.headless);
}

TEST(CommandLine, ExitCodesOfTheGameBinary) {
    auto dir = fs::temp_directory_path() / "twinkiss-cli";
    fs::remove_all(dir);
    fs::create_directories(dir / "assets");
    // A scene with a single tagged object is enough, and it keeps these runs independent of the
    // game's own assets.
    std::ofstream(dir / "assets" / "Tiny.json") << R"({"objects":[{"name":"Hello","tag":"T"}]})";
    // Each call overwrites the script and starts the program anew, while the data folder stays.
    // The temporary stream closes at the end of its statement, so the script is on disk before the
    // program reads it.
    auto run = [&](const std::string& script) {
        std::ofstream(dir / "s.txt") << script;
        std::string cmd = std::string(TWINKISS_BINARY) + " --headless --assets " + (dir / "assets").string() +
                          " --scene Tiny --data-dir " + (dir / "data").string() + " --script " +
                          (dir / "s.txt").string() + " >/dev/null 2>&1";
        int status = std::system(cmd.c_str());
        // What std::system returns is a wait status, not the exit code, which has to be taken out
        // of it.
        return WEXITSTATUS(status);
    };
    // The three outcomes on one scene: T is found once, so 1 holds and 2 is a failed check, and an
    // unknown command is a script error.
    EXPECT_EQ(run("frames 3\nexpect count T 1\n"), 0);
    EXPECT_EQ(run("expect count T 2\n"), 1);
    EXPECT_EQ(run("jump\n"), 2);
    int status = std::system((std::string(TWINKISS_BINARY) + " --bogus >/dev/null 2>&1").c_str());
    EXPECT_EQ(WEXITSTATUS(status), 2);
    fs::remove_all(dir);
}

TEST(CommandLine, FrameStatsAreWrittenAtExitAsJson) {
    auto dir = fs::temp_directory_path() / "twinkiss-frame-stats";
    fs::remove_all(dir);
    fs::create_directories(dir / "assets");
    std::ofstream(dir / "assets" / "Tiny.json") << R"({"objects":[{"name":"Hello","tag":"T"}]})";
    std::ofstream(dir / "s.txt") << "frames 10\n";
    std::string cmd = std::string(TWINKISS_BINARY) + " --headless --assets " + (dir / "assets").string() +
                      " --scene Tiny --data-dir " + (dir / "data").string() + " --script " +
                      (dir / "s.txt").string() + " --frame-stats " + (dir / "stats.json").string() +
                      " >/dev/null 2>&1";
    ASSERT_EQ(WEXITSTATUS(std::system(cmd.c_str())), 0);
    std::ifstream in(dir / "stats.json");
    // Parsing without exceptions turns a missing or broken file into a value that is not an
    // object, which the next line reports as a plain failure.
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    ASSERT_TRUE(j.is_object()) << "not JSON";
    for (const char* key : {"frames", "over16ms", "over8ms", "p50ms", "p99ms", "maxms"})
        EXPECT_TRUE(j.contains(key) && j[key].is_number()) << key;
    EXPECT_EQ(j["frames"], 9); // every frame after the first
    // These compare the numbers with each other and not with fixed times, so they hold on a slow
    // machine too: a frame over 16 ms is also over 8 ms, and a percentile cannot exceed the
    // maximum.
    EXPECT_LE(j["over16ms"].get<int>(), j["over8ms"].get<int>());
    EXPECT_LE(j["p50ms"].get<double>(), j["p99ms"].get<double>());
    EXPECT_LE(j["p99ms"].get<double>(), j["maxms"].get<double>());
    fs::remove_all(dir);
}

TEST_F(DriverTest, CallSendsANamedMessageWithATypedArgument) {
    // The 3 must arrive as an int for Add to give "total 3". The two bad calls differ: Total
    // exists but has no method Fly, while Nobody is no object at all. Both are failed checks, so
    // the script runs on to its end and gives 1.
    EXPECT_EQ(
        driver.Run("call Total Add 3\nexpect text Total \"total 3\"\ncall Total Fly\ncall Nobody Add 1\n"),
        1);
    ASSERT_EQ(driver.Failures().size(), 2u);
    EXPECT_NE(driver.Failures()[0].find("nothing on \"Total\" offers Fly"), std::string::npos);
    EXPECT_NE(driver.Failures()[1].find("no object \"Nobody\""), std::string::npos);
}

// The script fuzzer reads every line and runs only the checks: reading must act on nothing.
TEST_F(DriverTest, ReadingALineActsOnNothingAndChecksRunNoFrame) {
    auto file = fs::temp_directory_path() / "twinkiss-driver-read.json";
    // A file left by an earlier run would make the check for its absence fail.
    fs::remove(file);
    // The frame counter is global and other tests may have moved it, so the test compares with its
    // value now and not with 0.
    const uint64_t frame = Time::FrameCount();
    for (const std::string& line : std::vector<std::string>{
             "wait 1", "frames 3", "touch down 100 700", "draw 0,0 1,1", "click AddTwo", "call Total Add 3",
             "back", "set pref levelMax 7", "dump " + file.string(), "screenshot " + file.string(), "quit"}) {
        // The command is parsed and then dropped. Each line in the list would leave a mark if it
        // ran: a frame, a touch, a changed total, a stored value or a file.
        ScriptCommand c;
        std::string error;
        EXPECT_TRUE(ParseScriptLine(line, 1.0 / 60.0, c, error)) << line << ": " << error;
    }
    EXPECT_EQ(Time::FrameCount(), frame);
    EXPECT_EQ(Input::TouchCount(), 0);
    // Would hold 7 if reading the "set pref" line had stored it.
    EXPECT_FALSE(Prefs::Store().Lookup("levelMax"));
    EXPECT_FALSE(fs::exists(file));

    ScriptCommand c;
    std::string error;
    ASSERT_TRUE(ParseScriptLine("expect text Total \"total 3\"", 1.0 / 60.0, c, error));
    // Check returns the message itself, without the line number that Run puts before it, and an
    // empty string when the check holds. The total of 0 also shows that neither the click nor the
    // call read above was carried out.
    EXPECT_EQ(Driver::Check(c), "expect text Total: expected \"total 3\", found \"total 0\"");
    ASSERT_TRUE(ParseScriptLine("expect count Btn 2", 1.0 / 60.0, c, error));
    EXPECT_EQ(Driver::Check(c), "");
    EXPECT_EQ(Time::FrameCount(), frame);
}
