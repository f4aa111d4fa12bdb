#include "app/Monkey.h"

#include "app/Driver.h"
#include "platform/FileLayer.h"
#include "platform/Input.h"
#include "platform/Inspect.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/Resources.h"
#include "platform/Scene.h"
#include "platform/UI.h"
#include "progress/PlayerData.h"

#include <limits>
#include <vector>

namespace {
constexpr int SCREEN_BAND = 40; // never exactly on the screen's edge
constexpr uint64_t BURST_PERCENT = 6; // of the presses, those that begin a burst of 2..7 more
}

Monkey::Monkey(Engine& e, uint64_t s, double dt)
    : engine(e), seed(s), state(s * 2654435761u + 1), frameTime(dt) {}

// Its own generator: the game's random draws stay the game's, seeded as in any run.
static uint64_t Next(uint64_t& s) {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return s;
}

std::string Monkey::NextEvent() {
    auto below = [&](uint64_t n) { return n ? Next(state) % n : 0; };
    const int W = Input::ScreenWidth(), H = Input::ScreenHeight();
    auto point = [&] {
        return std::to_string(SCREEN_BAND + below(W - 2 * SCREEN_BAND)) + " " +
               std::to_string(SCREEN_BAND + below(H - 2 * SCREEN_BAND));
    };
    auto tapAt = [](const std::string& p) { return "touch down " + p + "\ntouch up\n"; };
    uint64_t kind = 0;
    if (burstLeft > 0)
        --burstLeft;
    else
        kind = below(100);
    if (kind < 45) { // a press on something that can be pressed, sometimes twice quickly
        if (burstLeft == 0 && below(100) < BURST_PERCENT) burstLeft = 2 + below(6);
        std::vector<std::string> targets;
        for (GameObject* o : engine.GetScene().AllObjects()) {
            if (!o || !o->ActiveInHierarchy()) continue;
            auto* sel = o->GetComponent<Selectable>();
            auto* rt = o->GetComponent<RectTransform>();
            if (!sel || !rt || !sel->interactable) continue;
            Rect r = rt->ScreenRect();
            if (r.w < 2 || r.h < 2) continue;
            int x = int(r.x + r.w * (0.2 + 0.6 * double(below(100)) / 100));
            int y = int(r.y + r.h * (0.2 + 0.6 * double(below(100)) / 100));
            if (x < 0 || y < 0 || x >= W || y >= H) continue;
            targets.push_back(std::to_string(x) + " " + std::to_string(y) + "  # " + o->Name());
        }
        if (!targets.empty()) {
            const std::string& t = targets[below(targets.size())];
            std::string p = t.substr(0, t.find("  #"));
            std::string event = "touch down " + t + "\ntouch up\n";
            if (below(100) < 20) event += tapAt(p);
            return event;
        }
    }
    if (kind < 65) { // a drag anywhere: a line, or a finger sliding over buttons
        std::string event = "touch down " + point() + "\n";
        for (uint64_t i = 0, n = 2 + below(10); i < n; ++i)
            event += "touch move " + point() + "\n";
        return event + "touch up\n";
    }
    if (kind < 75) return tapAt(point());
    if (kind < 80) return "back\n";
    if (kind < 97) return "wait " + std::to_string(0.05 + double(below(150)) / 100) + "\n";
    return "wait 3\n"; // long enough for a round to reach its verdict
}

std::string Monkey::CheckInvariants() {
    for (const LogLine& l : Log::Lines())
        if (l.level == LogLevel::Error) return "an error line: " + l.text;
    Log::Clear(); // checked: the log must not grow for a million events
    // Stored values stay within what the game can store.
    for (auto& entry : Prefs::Store().All()) {
        // Named copies: a lambda may not capture a structured binding on every compiler we build with.
        const std::string& key = entry.first;
        const PrefValue& value = entry.second;
        auto intValue = [&]() -> std::optional<int> {
            if (auto* i = std::get_if<int>(&value)) return *i;
            return std::nullopt;
        };
        auto bad = [&](int lo, int hi) {
            auto v = intValue();
            return v && (*v < lo || *v > hi);
        };
        if ((key == "levelMax" && bad(1, 90)) || (key == "levelNowPlay" && bad(1, 90)) ||
            (key == "coinsNum" && bad(0, std::numeric_limits<int>::max())) || (key == "nowBGNum" && bad(0, 8)) ||
            (key.rfind("scoreMax", 0) == 0 && bad(0, 1000)) ||
            (key.rfind("hideLevelLocking", 0) == 0 && bad(0, 1)))
            return "stored " + key + " out of range: " + PrefValueText(value);
    }
    // The judge watches the bodies only during a round: one left running outside a
    // round judges whatever the level turns into (an emptied level, a rebuilt one).
    auto flag = [](const char* name) {
        auto v = Inspect::Get(name);
        return v && v->is_boolean() && v->get<bool>();
    };
    if (flag("judgePending") && !flag("IsStarting")) return "the judge is watching the bodies outside a round";
    // Nothing piles up across levels.
    const size_t objects = engine.GetScene().ObjectCount();
    if (objects > baseObjects * 2 + 800)
        return "the scene holds " + std::to_string(objects) + " objects (" + std::to_string(baseObjects) +
               " at start)";
    // The store file on disk always opens.
    const std::string path = Prefs::Store().Path();
    std::string bytes;
    if (FileLayer::Posix().Read(path, bytes, PrefFormat::MAX_FILE_SIZE) == FileLayer::ReadResult::Ok) {
        PrefTable table;
        std::string error;
        if (!PrefFormat::ReadFile(bytes, PrefFormat::DeriveKey(TWINKISS_STORE_KEY), table, error))
            return "the store file does not decode: " + error;
    }
    return {};
}

void Monkey::WriteReplay(const std::string& file, uint64_t failedAt, const std::deque<std::string>& recent,
                         const std::string& broken) {
    std::string text = "# monkey seed " + std::to_string(seed) + ", event " + std::to_string(failedAt) + ": ";
    if (failedAt <= recent.size())
        text += "replay with twinkiss --headless --seed " + std::to_string(seed) +
                " --script THIS_FILE on a fresh data folder\n";
    else
        text += "the last " + std::to_string(recent.size()) + " events, to read; replay them all with " +
                "twinkiss --headless --seed " + std::to_string(seed) + " --monkey " + std::to_string(failedAt) +
                " on a fresh data folder\n";
    for (const std::string& event : recent)
        text += event;
    text += "# here: " + broken + "\n";
    std::string error;
    if (!WriteFileAtomic(FileLayer::Posix(), file, text, error, false))
        Log::Error("monkey: cannot write the replay: " + error);
}

MonkeyResult Monkey::Run(uint64_t events) {
    MonkeyResult result;
    Driver driver(engine, frameTime);
    // Warnings of a million presses would flood the terminal; errors end the run anyway.
    Log::SetEcho(false);
    driver.Frames(1);
    baseObjects = engine.GetScene().ObjectCount();
    // The latest events, as a script: written as the replay only when something breaks.
    const std::string replay = Paths::DataDir() + "/monkey-replay-" + std::to_string(seed) + ".txt";
    std::deque<std::string> recent;
    for (uint64_t i = 1; i <= events && !engine.quitRequested; ++i) { // a stop signal ends the run
        std::string event = NextEvent();
        if (recent.size() == REPLAY_EVENTS) recent.pop_front();
        recent.push_back("# event " + std::to_string(i) + "\n" + event);
        driver.Run(event, "monkey event " + std::to_string(i));
        std::string broken = driver.ScriptError().empty() ? CheckInvariants() : driver.ScriptError();
        result.events = i;
        if (!broken.empty()) {
            result.ok = false;
            result.failure = broken;
            result.replayPath = replay;
            WriteReplay(replay, i, recent, broken);
            Log::SetEcho(true);
            return result;
        }
        if (i % 100000 == 0) Log::Info("monkey: " + std::to_string(i) + " events");
    }
    Log::SetEcho(true);
    return result;
}
