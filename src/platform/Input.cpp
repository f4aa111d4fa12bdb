#include "platform/Input.h"

#include <algorithm>

namespace {
struct Finger {
    int id;
    // pos follows events at once, while reported is the position frames have last seen; their
    // difference becomes deltaPosition.
    Vec2 pos, reported;
    bool beganPending = true, upPending = false, cancelPending = false, finished = false;
};
struct InputState {
    std::vector<Finger> fingers; // in the order they went down
    std::vector<Touch> touches;  // this frame's view
    bool backPending = false, back = false;
    std::string typedPending, typed;
    unsigned keysPending = 0, keys = 0; // bits of Key
    bool wantText = false;
    int width = 1920, height = 1080;
};
InputState& S() {
    static InputState s;
    return s;
}
Finger* FindFinger(int id) {
    for (auto& f : S().fingers)
        if (f.id == id && !f.finished) return &f;
    return nullptr;
}
} // namespace

namespace Input {
int TouchCount() { return int(S().touches.size()); }
Touch GetTouch(int i) {
    auto& t = S().touches;
    // An index outside the current list yields a default Touch.
    return i >= 0 && i < int(t.size()) ? t[i] : Touch{};
}
const std::vector<Touch>& Touches() { return S().touches; }
bool BackPressed() { return S().back; }
int ScreenWidth() { return S().width; }
int ScreenHeight() { return S().height; }
void SetScreenSize(int width, int height) {
    // Sizes of zero or less are ignored and the previous size stays.
    if (width > 0 && height > 0) {
        S().width = width;
        S().height = height;
    }
}

void FingerDown(int fingerId, Vec2 position) {
    if (Finger* f = FindFinger(fingerId)) {
        // A down without its up: treat the old contact as lifted.
        f->upPending = true;
    }
    // A tap of this finger that no frame has seen yet is stale behind a newer press: a
    // flood of taps between two frames leaves the last one, not a pile of contacts.
    auto& fingers = S().fingers;
    std::erase_if(fingers, [&](const Finger& old) { return old.id == fingerId && old.beganPending && old.upPending; });
    // No hand has more fingers than this: more contacts at once are noise.
    constexpr size_t MAX_CONTACTS = 10;
    if (std::count_if(fingers.begin(), fingers.end(), [](const Finger& c) { return !c.finished; }) >=
        std::ptrdiff_t(MAX_CONTACTS))
        return;
    Finger f;
    f.id = fingerId;
    f.pos = f.reported = position;
    S().fingers.push_back(f);
}
void FingerMove(int fingerId, Vec2 position) {
    Finger* f = nullptr;
    // The newest contact of this finger gets the move.
    for (auto it = S().fingers.rbegin(); it != S().fingers.rend(); ++it)
        if (it->id == fingerId && !it->finished && !it->upPending) {
            f = &*it;
            break;
        }
    if (f) f->pos = position;
}
void FingerUp(int fingerId) {
    for (auto& f : S().fingers)
        if (f.id == fingerId && !f.finished) f.upPending = true;
}
void FingerCancel(int fingerId) {
    for (auto& f : S().fingers)
        if (f.id == fingerId && !f.finished) f.cancelPending = true;
}
void PressBack() { S().backPending = true; }

const std::string& TypedText() { return S().typed; }
bool KeyPressed(Key key) { return (S().keys >> unsigned(key)) & 1u; }
void WantText(bool want) { S().wantText = want; }
bool TextWanted() { return S().wantText; }
void TypeText(const std::string& utf8) {
    // A name is short: a paste of a page into a field is cut, not held.
    constexpr size_t MAX_TYPED = 256;
    auto& t = S().typedPending;
    if (t.size() < MAX_TYPED) t += utf8.substr(0, MAX_TYPED - t.size());
}
void PressKey(Key key) { S().keysPending |= 1u << unsigned(key); }

void BeginFrame() {
    auto& s = S();
    std::erase_if(s.fingers, [](const Finger& f) { return f.finished; });
    s.touches.clear();
    for (auto& f : s.fingers) {
        Touch t;
        t.fingerId = f.id;
        t.position = f.pos;
        if (f.beganPending) {
            // A finger that went down and up between two frames still shows Began first.
            t.phase = TouchPhase::Began;
            f.beganPending = false;
            f.reported = f.pos;
        } else if (f.cancelPending) {
            t.phase = TouchPhase::Canceled;
            f.finished = true;
        } else if (f.upPending) {
            t.phase = TouchPhase::Ended;
            t.deltaPosition = f.pos - f.reported;
            f.finished = true;
        } else if (!(f.pos == f.reported)) {
            t.phase = TouchPhase::Moved;
            t.deltaPosition = f.pos - f.reported;
            f.reported = f.pos;
        } else {
            t.phase = TouchPhase::Stationary;
        }
        s.touches.push_back(t);
    }
    s.back = s.backPending;
    s.backPending = false;
    s.typed = std::move(s.typedPending);
    s.typedPending.clear();
    s.keys = s.keysPending;
    s.keysPending = 0;
}

void Reset() {
    auto& s = S();
    s.fingers.clear();
    s.touches.clear();
    s.back = s.backPending = false;
    s.typed.clear();
    s.typedPending.clear();
    s.keys = s.keysPending = 0;
    s.wantText = false;
}
} // namespace Input
