#pragma once
// The interface toolkit: a canvas scaled from a reference resolution, anchored
// rectangles, panels and images, texts, buttons with bindings to behaviour
// methods by name, a slider and a toggle. Drawn by the RenderSystem on top of
// the world; touches go to the topmost interactable element first.
#include "platform/Behaviour.h"
#include "platform/Render.h"

#include <functional>
#include <string>
#include <vector>

class Canvas : public Component {
  public:
    const char* TypeName() const override { return "Canvas"; }
    void Load(const nlohmann::json& data, LoadContext& ctx) override;
    Vec2 referenceResolution{1920, 1080};
    float matchWidthOrHeight = 0.5f; // 0 width, 1 height
    // Expand: the whole reference rectangle stays on screen whatever the screen's
    // shape (the narrower side decides); matchWidthOrHeight is then unused.
    bool expand = false;
    int sortingOrder = 0;
    float ScaleFactor() const; // screen pixels per layout unit
};

// Layout of an interface element relative to its parent rectangle.
class RectTransform : public Component {
  public:
    const char* TypeName() const override { return "RectTransform"; }
    void Load(const nlohmann::json& data, LoadContext& ctx) override;
    void Dump(nlohmann::json& out) const override;
    Vec2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f}, pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{}, sizeDelta{100, 100};
    // Screen rectangle in pixels, y up from the bottom edge.
    Rect ScreenRect() const;
};

class Graphic : public Component {
  public:
    void Load(const nlohmann::json& data, LoadContext& ctx) override;
    Color color{};
    bool raycastTarget = true;
    // The colour as drawn: tinted by a Selectable on the same object (pressed, disabled).
    Color DrawColor() const;
};

class Image : public Graphic {
  public:
    const char* TypeName() const override { return "Image"; }
    void Load(const nlohmann::json& data, LoadContext& ctx) override;
    void Dump(nlohmann::json& out) const override;
    SpriteRef sprite; // none: a plain rectangle of the colour
    bool preserveAspect = false;
};

enum class TextAlign {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

class Text : public Graphic {
  public:
    const char* TypeName() const override { return "Text"; }
    void Load(const nlohmann::json& data, LoadContext& ctx) override;
    void Dump(nlohmann::json& out) const override;
    // The text as shown: in the player's language when the catalog has it (see
    // platform/Lang.h), else as set.
    const std::string& GetText() const;
    const std::string& SourceText() const { return text; } // as set, in English
    void SetText(std::string t);
    int fontSize = 40;
    bool bold = false;
    TextAlign alignment = TextAlign::MiddleCenter;
    uint64_t Version() const { return version; }

  private:
    std::string text;
    uint64_t version = 0;
    mutable std::string shown;
    mutable uint64_t shownFor = ~uint64_t(0); // the language generation `shown` is in
};

// A call to a behaviour method by name, set in the scene data:
// {"target": "/Path/To/Object", "method": "ClickButton", "arg": "Home"}
struct UIBinding {
    std::string targetPath;
    GameObject* target = nullptr; // set from code
    ObjectRef targetRef;          // set from scene data; reads as none once the target is gone
    std::string method;
    Arg arg;
    void Invoke() const; // to every behaviour of the target that offers the method
    // With the binding's own argument, or `value` when the data gave none (toggles).
    void Invoke(const Arg& value) const;
    // Appends [{"target","method","arg"}] from scene data; targets resolve through ctx.
    static void LoadList(const nlohmann::json& list, LoadContext& ctx, std::vector<UIBinding>& into);
};

class Selectable : public Component {
  public:
    void Load(const nlohmann::json& data, LoadContext& ctx) override;
    void Dump(nlohmann::json& out) const override;
    bool interactable = true;
    Color normalColor{1, 1, 1, 1}, pressedColor{0.78f, 0.78f, 0.78f, 1},
        disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    bool pressed = false; // a touch went down on it and has not been released
    Color Tint() const;
    // Touch routing: a touch went down on it, moved while held, was released (inside or not).
    virtual void OnPress(Vec2 screen) {}
    virtual void OnDrag(Vec2 screen) {}
    virtual void OnRelease(bool inside) {}
};

class Button : public Selectable {
  public:
    const char* TypeName() const override { return "Button"; }
    void Load(const nlohmann::json& data, LoadContext& ctx) override;
    void Dump(nlohmann::json& out) const override;
    std::vector<UIBinding> onClick;
    std::vector<std::function<void()>> listeners;
    void Click(); // what a release inside does: bindings, then listeners
    void OnRelease(bool inside) override;
};

class Slider : public Selectable {
  public:
    const char* TypeName() const override { return "Slider"; }
    void Load(const nlohmann::json& data, LoadContext& ctx) override;
    void Dump(nlohmann::json& out) const override;
    float minValue = 0, maxValue = 1;
    float Value() const { return value; }
    void SetValue(float v);         // clamped to the range
    GameObject* fillRect = nullptr; // child whose width follows the value
    std::vector<std::function<void(float)>> onValueChanged;
    void OnPress(Vec2 screen) override;
    void OnDrag(Vec2 screen) override;

  private:
    float value = 0;
};

class Toggle : public Selectable {
  public:
    const char* TypeName() const override { return "Toggle"; }
    void Load(const nlohmann::json& data, LoadContext& ctx) override;
    void Dump(nlohmann::json& out) const override;
    bool IsOn() const { return isOn; }
    void SetIsOn(bool on); // listeners run when the value changes
    std::vector<std::function<void(bool)>> onValueChanged;
    std::vector<UIBinding> bindings; // also called with the new value
    GameObject* graphic = nullptr;   // checkmark shown while on
    void OnRelease(bool inside) override;
    void OnAwake() override;

  private:
    bool isOn = false;
};

namespace UI {
// Topmost active interactable element whose rectangle holds the screen point.
GameObject* HitTest(Vec2 screen);
// True while the current single touch began on an interface element.
bool PointerOverUI();

// Active interface elements in drawing order (canvases by sortingOrder, then each
// hierarchy depth first) with their screen rectangles.
struct Element {
    GameObject* object;
    Rect rect;
    float scale; // screen pixels per layout unit of its canvas
    // The element's own scale composed with its ancestors' (a panel popping in):
    // texts are laid out unscaled and drawn by it, so they never re-wrap.
    Vec2 k{1, 1};
};
void CollectElements(std::vector<Element>& out);
// Every element of every canvas, shown or hidden, laid out at rest: an element scaled
// to nothing (a panel before it pops in) counts at its full size.
void CollectRestingElements(std::vector<Element>& out);
// Touch routing for this frame's touches; the RenderSystem runs it after input.
void RouteTouches();
void ResetRouting();
} // namespace UI
