#pragma once
// Touch input and screen size. Positions are pixels with y counted upwards from
// the bottom edge. Backends (SDL, the automation driver) feed raw finger events;
// the frame loop turns them into per-frame phases.
#include "platform/Math.h"

#include <string>
#include <vector>

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    TouchPhase phase = TouchPhase::Began;
    Vec2 position{};
    Vec2 deltaPosition{};
};

namespace Input {
int TouchCount();
Touch GetTouch(int i);
const std::vector<Touch>& Touches();

// "back": Escape on the desktop, the back key on Android. True for one frame.
bool BackPressed();

// Typing, for a name field: the text typed since the last frame (UTF-8) and the
// editing keys pressed. A field asks for typing while it has the focus, so the
// backend can open an on-screen keyboard or an input method only then.
enum class Key { Backspace, Enter };
const std::string& TypedText();
bool KeyPressed(Key key);
void WantText(bool want);
bool TextWanted();

int ScreenWidth();
int ScreenHeight();
void SetScreenSize(int width, int height);

// Raw events from backends, in pixels with y upwards.
void FingerDown(int fingerId, Vec2 position);
void FingerMove(int fingerId, Vec2 position);
void FingerUp(int fingerId);
void FingerCancel(int fingerId);
void PressBack();
void TypeText(const std::string& utf8);
void PressKey(Key key);
// Frame loop only: applies the events gathered since the last frame.
void BeginFrame();
void Reset();
} // namespace Input
