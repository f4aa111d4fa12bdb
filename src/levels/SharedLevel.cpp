/*
 * Holds the one level opened from a code, with the player's result on it and the last refusal.
 * Opening only stores the level; Build later turns it into objects and checks them, and closes it
 * if it is refused.
 */
#include "levels/SharedLevel.h"

#include "levels/LevelCheck.h"
#include "levels/XMLFileCtrl.h"
#include "platform/Log.h"

namespace SharedLevel {

namespace {
struct State {
    bool active = false;
    LevelCode::Level level;
    std::string code;
    int playerBest = 0;
    bool won = false;
    std::string refusal;
};
State& Get() {
    static State s;
    return s;
}
} // namespace

bool Open(std::string_view code, std::string& error) {
    // Decoded into a local, so a bad code leaves the level already open untouched.
    LevelCode::Level level;
    if (!LevelCode::Decode(code, level, error)) return false;
    // The code is written anew from the decoded level, so white space around the pasted text is
    // not kept.
    OpenLevel(level, LevelCode::Encode(level, error));
    return true;
}

void OpenLevel(const LevelCode::Level& level, const std::string& code) {
    State& s = Get();
    s.active = true;
    s.level = level;
    s.code = code;
    s.playerBest = 0;
    s.won = false;
    Log::Info("level code: opened a level of " + std::to_string(level.pieces.size()) + " pieces, author's best " +
              std::to_string(level.authorBest));
}

bool Active() { return Get().active; }

void Leave() {
    State& s = Get();
    if (s.active) Log::Info("level code: back to the game's own levels");
    // Only the flag drops; the level, code and best score stay until the next OpenLevel.
    s.active = false;
}

const LevelCode::Level& Current() { return Get().level; }
const std::string& Code() { return Get().code; }
int PlayerBest() { return Get().playerBest; }
void RecordWin(int score) {
    // A worse win never lowers the best: 700 followed by 650 stays 700.
    Get().playerBest = std::max(Get().playerBest, score);
    Get().won = true;
}
bool Won() { return Get().won; }

std::string Build() {
    State& s = Get();
    XMLFileCtrl* loader = XMLFileCtrl::Instance();
    std::vector<GameObject*> built;
    std::string error;
    std::string why;
    if (!loader->BuildLevelText(LevelCode::ToXml(s.level, "level"), error, &built)) {
        why = error;
    } else {
        // The check works on the built objects, so it has to follow the build; only the first
        // fault is reported.
        auto faults = LevelCheck::Check(built, LevelCheck::ReferenceView());
        if (!faults.empty()) why = LevelCheck::Describe(faults.front(), built);
    }
    if (why.empty()) return {};
    // Clears away whatever was built before the caller loads another level.
    loader->DestroyAllChildren();
    s.active = false;
    return why;
}

std::string TakeRefusal() {
    std::string r = std::move(Get().refusal);
    // A moved-from string has no promised content, so it is cleared to make a second call return
    // empty.
    Get().refusal.clear();
    return r;
}

void ReportRefusal(const std::string& reason) {
    Log::Warning("level code: " + reason);
    Get().refusal = reason;
}

} // namespace SharedLevel
