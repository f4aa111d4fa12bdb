// Interface toolkit: layout of anchored rectangles, widgets, bindings and touch routing.
#include "platform/UI.h"

#include "platform/Input.h"
#include "platform/Lang.h"
#include "platform/Log.h"

#include <algorithm>
#include <cmath>

TWINKISS_COMPONENT(Canvas);
TWINKISS_COMPONENT(RectTransform);
TWINKISS_COMPONENT(Image);
TWINKISS_COMPONENT(Text);
TWINKISS_COMPONENT(Button);
TWINKISS_COMPONENT(Slider);
TWINKISS_COMPONENT(Toggle);

namespace {
Vec2 ScreenSize() {
    int w = Input::ScreenWidth(), h = Input::ScreenHeight();
    // Without a usable screen size a nominal one stands in, which keeps the scale and layout
    // arithmetic away from zero.
    if (w <= 0 || h <= 0) return {1920, 1080};
    return {float(w), float(h)};
}

// local point -> screen: off + p * k, per axis. Scales of ancestors compose into it.
struct Frame {
    Vec2 off{0, 0}, k{1, 1};
    Vec2 Apply(Vec2 p) const { return {off.x + p.x * k.x, off.y + p.y * k.y}; }
};

Rect Normalized(Vec2 a, Vec2 b) {
    // Accepts any two opposite corners. A negative scale swaps them, and the result still has a
    // positive width and height.
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
}

// Lays out `o` inside its parent's rectangle (parent-local pixels). Returns the
// element's own rectangle (in parent-local pixels) and the frame its children use.
void Layout(GameObject* o, const Rect& parent, const Frame& parentFrame, float scale, Rect& rect,
            Frame& frame, bool atRest = false) {
    // An object without a RectTransform fills its parent, as the defaults below stretch from
    // corner to corner.
    auto* rt = o->GetComponent<RectTransform>();
    Vec2 aMin{0, 0}, aMax{1, 1}, pivot{0.5f, 0.5f}, pos{}, delta{};
    if (rt)
        aMin = rt->anchorMin, aMax = rt->anchorMax, pivot = rt->pivot, pos = rt->anchoredPosition,
        delta = rt->sizeDelta;
    Vec2 lo{parent.x + parent.w * aMin.x, parent.y + parent.h * aMin.y};
    Vec2 hi{parent.x + parent.w * aMax.x, parent.y + parent.h * aMax.y};
    // Anchors are fractions of the parent, while offsets and sizes are layout units multiplied by
    // the canvas scale. With a parent 1000 wide, both anchors and pivot at 0.5, position 100,
    // delta 200 and scale 0.5, the size is 100, the pivot lies at 550 and the rectangle starts at
    // 500.
    Vec2 size{hi.x - lo.x + delta.x * scale, hi.y - lo.y + delta.y * scale};
    Vec2 pivotPt{lo.x + (hi.x - lo.x) * pivot.x + pos.x * scale,
                 lo.y + (hi.y - lo.y) * pivot.y + pos.y * scale};
    rect = {pivotPt.x - size.x * pivot.x, pivotPt.y - size.y * pivot.y, size.x, size.y};
    Vec3 s = o->LocalScale();
    // At rest, an axis shrunk to almost nothing counts as full size, so an element that is scaled
    // away still gets a measurable rectangle. The two axes are judged separately.
    if (atRest && std::fabs(s.x) < 0.05f) s.x = 1;
    if (atRest && std::fabs(s.y) < 0.05f) s.y = 1;
    // Scale about the pivot, then whatever the ancestors do.
    Vec2 off{pivotPt.x * (1 - s.x), pivotPt.y * (1 - s.y)};
    // The rectangle itself stays unscaled; local scale lives only in the frame. With the pivot at
    // 550 and a scale of 2, off is -550, so the point 550 maps to -550 + 1100 = 550 and the pivot
    // stays put.
    frame.off = parentFrame.Apply(off);
    frame.k = {parentFrame.k.x * s.x, parentFrame.k.y * s.y};
}

Rect ToScreen(const Frame& f, const Rect& r) {
    return Normalized(f.Apply({r.x, r.y}), f.Apply({r.x + r.w, r.y + r.h}));
}

Canvas* CanvasOf(const GameObject* o) {
    for (; o; o = o->Parent())
        if (auto* c = o->GetComponent<Canvas>()) return c;
    return nullptr;
}

// Tells a nested canvas from a root one. The collectors start only at roots, since a nested canvas
// is reached in the walk of the canvas above it.
bool HasCanvasAbove(const GameObject* o) { return o->Parent() && CanvasOf(o->Parent()); }

void Collect(GameObject* o, const Rect& rect, const Frame& frame, float scale, std::vector<UI::Element>& out,
             bool atRest = false) {
    // A parent is added before its children and earlier siblings before later ones. HitTest
    // depends on this order, reading the list backwards to find the topmost element first.
    out.push_back({o, ToScreen(frame, rect), scale, {std::fabs(frame.k.x), std::fabs(frame.k.y)}});
    for (auto* c : o->Children()) {
        if ((!atRest && !c->ActiveSelf()) || c->IsDestroyPending()) continue;
        Rect cr;
        Frame cf;
        Layout(c, rect, frame, scale, cr, cf, atRest);
        Collect(c, cr, cf, scale, out, atRest);
    }
}

std::vector<UIBinding> ParseBindings(const nlohmann::json& list, LoadContext& ctx) {
    std::vector<UIBinding> out;
    // A null list means no bindings and passes silently; any other value that is not an array is
    // reported. Below, one malformed entry is skipped and the rest are kept.
    if (!list.is_array()) {
        if (!list.is_null()) Log::Error(ctx.source + ": a list of bindings was expected");
        return out;
    }
    for (auto& b : list) {
        if (!b.is_object() || !b.contains("method") || !b["method"].is_string()) {
            Log::Error(ctx.source + ": binding without a method name: " + b.dump());
            continue;
        }
        UIBinding ub;
        ub.method = b["method"];
        ub.targetPath = b.value("target", std::string());
        if (auto it = b.find("arg"); it != b.end()) {
            // Integers are tested before numbers in general, because an integer is also a number
            // and would otherwise arrive as a float. An argument of another type leaves arg unset,
            // so Invoke passes the caller's value.
            if (it->is_boolean())
                ub.arg = it->get<bool>();
            else if (it->is_number_integer())
                ub.arg = Json::ToInt(*it);
            else if (it->is_number())
                ub.arg = it->get<float>();
            else if (it->is_string())
                ub.arg = it->get<std::string>();
        }
        out.push_back(std::move(ub));
    }
    return out;
}

// Ties a finger to the control it went down on. Later phases of that finger go to this control
// even when it has moved off it.
struct Press {
    int fingerId;
    Ref<Selectable> target;
};
struct Routing {
    std::vector<Press> presses;
    bool pointerOverUI = false;
};
Routing& Route() {
    static Routing r;
    return r;
}
} // namespace

// ---- Canvas & RectTransform ----

void Canvas::Load(const nlohmann::json& data, LoadContext& ctx) {
    // Here and in the other Load methods the present value serves as the fallback, so a template
    // need only name what differs from the defaults.
    referenceResolution =
        Json::ToVec2(data.value("referenceResolution", nlohmann::json()), referenceResolution);
    matchWidthOrHeight = data.value("matchWidthOrHeight", matchWidthOrHeight);
    std::string mode = data.value("screenMatchMode", std::string("matchWidthOrHeight"));
    if (mode != "matchWidthOrHeight" && mode != "expand")
        Log::Error(ctx.source + ": Canvas.screenMatchMode \"" + mode +
                   "\" is neither matchWidthOrHeight nor expand; matchWidthOrHeight is used");
    expand = mode == "expand";
    if (auto it = data.find("sortingOrder"); it != data.end()) sortingOrder = Json::ToInt(*it);
}

float Canvas::ScaleFactor() const {
    Vec2 s = ScreenSize();
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1;
    // Expand takes the smaller ratio, so the whole reference area fits on the screen.
    if (expand) return std::min(s.x / referenceResolution.x, s.y / referenceResolution.y);
    // The blend is made on logarithms, so doubling one axis and halving the other cancel out at
    // 0.5. For a 1920x1080 reference on a 3840x1080 screen, lw is 1 and lh is 0, and a match of
    // 0.5 gives 2^0.5, about 1.41. A match of 0 follows the width alone, 1 the height alone.
    float lw = std::log2(s.x / referenceResolution.x), lh = std::log2(s.y / referenceResolution.y);
    float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    return std::exp2(lw + (lh - lw) * m);
}

void RectTransform::Load(const nlohmann::json& data, LoadContext& ctx) {
    anchorMin = Json::ToVec2(data.value("anchorMin", nlohmann::json()), anchorMin);
    anchorMax = Json::ToVec2(data.value("anchorMax", nlohmann::json()), anchorMax);
    // The shorthand is read after the pair and overrides both, giving a point anchor.
    if (data.contains("anchor")) anchorMin = anchorMax = Json::ToVec2(data["anchor"], anchorMin);
    pivot = Json::ToVec2(data.value("pivot", nlohmann::json()), pivot);
    anchoredPosition = Json::ToVec2(data.value("anchoredPosition", nlohmann::json()), anchoredPosition);
    sizeDelta = Json::ToVec2(data.value("sizeDelta", nlohmann::json()), sizeDelta);
}

void RectTransform::Dump(nlohmann::json& out) const {
    out["anchoredPosition"] = Json::From(anchoredPosition);
    out["sizeDelta"] = Json::From(sizeDelta);
    Rect r = ScreenRect();
    out["screenRect"] = {r.x, r.y, r.w, r.h};
}

Rect RectTransform::ScreenRect() const {
    // Walk up to the canvas, then lay out back down the chain.
    std::vector<GameObject*> chain;
    GameObject* o = gameObject;
    Canvas* canvas = nullptr;
    for (; o; o = o->Parent()) {
        // The canvas's own object is not put in the chain, so asking for its rectangle falls
        // through to the full screen at the end. The layout is worked out afresh on every call.
        if ((canvas = o->GetComponent<Canvas>())) break;
        chain.push_back(o);
    }
    Vec2 s = ScreenSize();
    Rect rect{0, 0, s.x, s.y};
    Frame frame;
    if (!canvas) {
        // Not under a canvas: lay out against the whole screen at scale 1.
        Frame f;
        // Here rect is both the parent and the result. This works because Layout finishes reading
        // the parent before it assigns the rectangle, an order that has to stay.
        Layout(gameObject, rect, Frame{}, 1, rect, f);
        return rect;
    }
    float scale = canvas->ScaleFactor();
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        Rect r;
        Frame f;
        Layout(*it, rect, frame, scale, r, f);
        // Rectangles remain in local pixels on the way down, and only the last is converted, with
        // the scales of all ancestors gathered in the frame.
        if (*it == gameObject) return ToScreen(f, r);
        rect = r, frame = f;
    }
    return rect; // the canvas itself
}

// ---- Graphics ----

void Graphic::Load(const nlohmann::json& data, LoadContext& ctx) {
    color = Json::ToColor(data.value("color", nlohmann::json()), color);
    raycastTarget = data.value("raycastTarget", raycastTarget);
}

Color Graphic::DrawColor() const {
    // Only a selectable on the same object tints the graphic; a label below a button keeps its own
    // colour. Channels multiply, so an alpha of 0.8 under a tint alpha of 0.5 becomes 0.4.
    auto* sel = gameObject ? gameObject->GetComponent<Selectable>() : nullptr;
    if (!sel) return color;
    Color t = sel->Tint();
    return {color.r * t.r, color.g * t.g, color.b * t.b, color.a * t.a};
}

void Image::Load(const nlohmann::json& data, LoadContext& ctx) {
    Graphic::Load(data, ctx);
    if (auto it = data.find("sprite"); it != data.end() && it->is_string() && !it->get<std::string>().empty())
        sprite = LoadSpriteOrPlaceholder(*it);
    preserveAspect = data.value("preserveAspect", preserveAspect);
}

void Image::Dump(nlohmann::json& out) const {
    out["sprite"] = sprite ? sprite->path : "";
    out["color"] = Json::From(color);
}

void Text::Load(const nlohmann::json& data, LoadContext& ctx) {
    Graphic::Load(data, ctx);
    // Labels rarely want to swallow touches meant for what lies under them.
    raycastTarget = data.value("raycastTarget", false);
    if (auto it = data.find("text"); it != data.end() && it->is_string()) SetText(*it);
    if (auto it = data.find("fontSize"); it != data.end()) fontSize = Json::ToInt(*it);
    bold = data.value("bold", bold);
    static const char* names[] = {"UpperLeft",   "UpperCenter", "UpperRight",  "MiddleLeft", "MiddleCenter",
                                  "MiddleRight", "LowerLeft",   "LowerCenter", "LowerRight"};
    if (auto it = data.find("alignment"); it != data.end() && it->is_string()) {
        bool found = false;
        for (int i = 0; i < 9; ++i)
            if (*it == names[i]) alignment = TextAlign(i), found = true;
        if (!found) Log::Error(ctx.source + ": unknown text alignment " + it->dump());
    }
}

void Text::Dump(nlohmann::json& out) const {
    out["text"] = text;
    out["fontSize"] = fontSize;
    out["color"] = Json::From(color);
}

void Text::SetText(std::string t) {
    // Setting the same text again is free: the version does not move and the cached translation
    // stays valid.
    if (t == text) return;
    text = std::move(t);
    ++version;
    // Marks the cached translation as stale, so the next GetText translates the new text.
    shownFor = ~uint64_t(0);
}

const std::string& Text::GetText() const {
    // Translation happens on demand and is kept until the language generation changes, so labels
    // follow a language switch without being told.
    if (shownFor != Lang::Generation()) {
        shown = Lang::Translate(text);
        shownFor = Lang::Generation();
    }
    return shown;
}

// ---- Bindings ----

void UIBinding::LoadList(const nlohmann::json& list, LoadContext& ctx, std::vector<UIBinding>& into) {
    auto* owner = &into; // lives in a component, which outlives the build
    for (auto& b : ParseBindings(list, ctx)) {
        size_t idx = owner->size();
        owner->push_back(std::move(b));
        const std::string& path = (*owner)[idx].targetPath;
        if (path.empty()) continue;
        // The callback keeps an index and not a pointer to the element, since later push_backs may
        // move the vector's storage. The bounds check covers a list that has shrunk by the time
        // the path resolves.
        ctx.ResolveObject(path, [owner, idx](GameObject* o) {
            if (idx < owner->size()) (*owner)[idx].targetRef = o;
        });
    }
}

void UIBinding::Invoke() const { Invoke(Arg{}); }

void UIBinding::Invoke(const Arg& value) const {
    // The object resolved at load comes first, then the plain target, and only then a search by
    // path in the current scene, which finds inactive objects too.
    GameObject* t = targetRef ? targetRef.Get() : target;
    if (!t && !targetPath.empty() && Scene::HasCurrent())
        t = Scene::Current().FindIncludingInactive(targetPath);
    if (!t) {
        Log::Warning("UI binding " + method + ": target " + (targetPath.empty() ? "(none)" : targetPath) +
                     " does not exist");
        return;
    }
    // An argument written in the template wins over the one passed in: a toggle binding with
    // "arg": 5 receives 5, not the on state.
    const Arg& a = std::holds_alternative<std::monostate>(arg) ? value : arg;
    if (t->SendMessage(method, a) == 0)
        Log::Warning("UI binding: no behaviour on " + t->Path() + " offers " + method);
}

// ---- Selectables ----

void Selectable::Load(const nlohmann::json& data, LoadContext& ctx) {
    interactable = data.value("interactable", interactable);
    normalColor = Json::ToColor(data.value("normalColor", nlohmann::json()), normalColor);
    pressedColor = Json::ToColor(data.value("pressedColor", nlohmann::json()), pressedColor);
    disabledColor = Json::ToColor(data.value("disabledColor", nlohmann::json()), disabledColor);
}

void Selectable::Dump(nlohmann::json& out) const { out["interactable"] = interactable; }

Color Selectable::Tint() const {
    // Disabled wins over pressed, so a control switched off under a finger shows the disabled
    // colour at once.
    if (!interactable) return disabledColor;
    return pressed ? pressedColor : normalColor;
}

void Button::Load(const nlohmann::json& data, LoadContext& ctx) {
    Selectable::Load(data, ctx);
    UIBinding::LoadList(data.value("onClick", nlohmann::json()), ctx, onClick);
}

void Button::Dump(nlohmann::json& out) const { Selectable::Dump(out); }

void Button::Click() {
    // Copies: a handler may destroy this button or change its bindings.
    auto bindings = onClick;
    auto calls = listeners;
    // Template bindings run before listeners added in code. Both loops use only the local copies,
    // so they no longer depend on the button.
    for (auto& b : bindings)
        b.Invoke();
    for (auto& l : calls)
        if (l) l();
}

void Button::OnRelease(bool inside) {
    if (inside) Click();
}

void Slider::Load(const nlohmann::json& data, LoadContext& ctx) {
    Selectable::Load(data, ctx);
    minValue = data.value("minValue", minValue);
    maxValue = data.value("maxValue", maxValue);
    if (auto it = data.find("fillRect"); it != data.end() && it->is_string())
        ctx.ResolveObject(*it, [this](GameObject* o) {
            // Once the fill object is known the value is applied again, because an earlier
            // SetValue had no fill to size.
            fillRect = o;
            SetValue(value);
        });
    // Must follow the reading of minValue and maxValue, as SetValue clamps to them.
    SetValue(data.value("value", value));
}

void Slider::Dump(nlohmann::json& out) const {
    Selectable::Dump(out);
    out["value"] = value;
}

void Slider::SetValue(float v) {
    // A reversed range is allowed. With minValue 10, maxValue 0 and a value of 2.5, the clamp uses
    // 0 to 10 and the fill is (2.5 - 10) / (0 - 10) = 0.75.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    if (!std::isfinite(v)) v = lo;
    v = std::clamp(v, lo, hi);
    bool changed = v != value;
    value = v;
    // The fill is updated even when the value is unchanged; the fillRect callback in Load relies
    // on that.
    if (fillRect)
        if (auto* rt = fillRect->GetComponent<RectTransform>()) {
            float t = maxValue != minValue ? (value - minValue) / (maxValue - minValue) : 0;
            rt->anchorMin.x = 0;
            rt->anchorMax.x = t;
        }
    // Iterating over a copy lets a listener alter the list. Each call reads the current value, so
    // a listener that calls SetValue changes what later ones receive.
    if (changed)
        for (auto& l : std::vector(onValueChanged))
            if (l) l(value);
}

void Slider::OnPress(Vec2 screen) { OnDrag(screen); }

void Slider::OnDrag(Vec2 screen) {
    auto* rt = gameObject->GetComponent<RectTransform>();
    if (!rt) return;
    Rect r = rt->ScreenRect();
    if (r.w <= 0) return;
    // The position is a fraction of the rectangle on screen: with x = 100 and w = 200, a touch at
    // 150 gives 0.25, which is 2 on a range of 0 to 8. Beyond either end the value stays at that
    // end.
    float t = std::clamp((screen.x - r.x) / r.w, 0.0f, 1.0f);
    SetValue(minValue + (maxValue - minValue) * t);
}

void Toggle::Load(const nlohmann::json& data, LoadContext& ctx) {
    Selectable::Load(data, ctx);
    // The starting state is stored directly, so loading notifies nobody; OnAwake then brings the
    // graphic into line.
    isOn = data.value("isOn", isOn);
    UIBinding::LoadList(data.value("onValueChanged", nlohmann::json()), ctx, bindings);
    if (auto it = data.find("graphic"); it != data.end() && it->is_string())
        ctx.ResolveObject(*it, [this](GameObject* o) { graphic = o; });
}

void Toggle::OnAwake() {
    if (graphic) graphic->SetActive(isOn);
}

void Toggle::Dump(nlohmann::json& out) const {
    Selectable::Dump(out);
    out["isOn"] = isOn;
}

void Toggle::SetIsOn(bool on) {
    // Handlers hear only real changes, which also ends the recursion when one sets the same state
    // again.
    if (on == isOn) return;
    isOn = on;
    if (graphic) graphic->SetActive(isOn);
    auto calls = onValueChanged;
    auto binds = bindings;
    for (auto& l : calls)
        if (l) l(isOn);
    for (auto& b : binds)
        b.Invoke(Arg{isOn});
}

void Toggle::OnRelease(bool inside) {
    if (inside) SetIsOn(!isOn);
}

// ---- Element walk, hit testing and routing ----

namespace UI {
void CollectElements(std::vector<Element>& out) {
    out.clear();
    if (!Scene::HasCurrent()) return;
    std::vector<Canvas*> canvases;
    for (auto* o : Scene::Current().AllObjects()) {
        if (!o || !o->ActiveInHierarchy() || o->IsDestroyPending()) continue;
        if (auto* c = o->GetComponent<Canvas>(); c && !HasCanvasAbove(o)) canvases.push_back(c);
    }
    // Higher sorting orders end up last and are hit first. The sort is stable, so canvases of
    // equal order keep their order in the scene.
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    Vec2 s = ScreenSize();
    for (auto* c : canvases)
        Collect(c->gameObject, Rect{0, 0, s.x, s.y}, Frame{}, c->ScaleFactor(), out);
}

void CollectRestingElements(std::vector<Element>& out) {
    out.clear();
    if (!Scene::HasCurrent()) return;
    Vec2 s = ScreenSize();
    // Unlike CollectElements this takes inactive objects as well, reads tiny scales as full size
    // and leaves the canvases in scene order.
    for (auto* o : Scene::Current().AllObjects())
        if (o && !o->IsDestroyPending())
            if (auto* c = o->GetComponent<Canvas>(); c && !HasCanvasAbove(o))
                Collect(o, Rect{0, 0, s.x, s.y}, Frame{}, c->ScaleFactor(), out, true);
}

GameObject* HitTest(Vec2 screen) {
    std::vector<Element> elements;
    CollectElements(elements);
    for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
        GameObject* o = it->object;
        auto* g = o->GetComponent<Graphic>();
        auto* sel = o->GetComponent<Selectable>();
        // A graphic that is not a raycast target lets the touch through to what lies beneath,
        // unless its object is itself selectable.
        bool target = (g && g->raycastTarget) || sel;
        if (!target || !it->rect.Contains(screen)) continue;
        // The nearest selectable at or above the hit graphic takes the touch.
        for (GameObject* p = o; p; p = p->Parent()) {
            if (p->GetComponent<Selectable>()) return p;
            if (p->GetComponent<Canvas>()) break;
        }
        // A plain raycast graphic is returned too. RouteTouches finds no selectable on it, so the
        // touch stops here without reaching anything below.
        return o;
    }
    return nullptr;
}

bool PointerOverUI() { return Route().pointerOverUI; }

void ResetRouting() {
    for (auto& p : Route().presses)
        if (auto* s = p.target.Get()) s->pressed = false;
    Route() = Routing{};
}

void RouteTouches() {
    auto& route = Route();
    const auto& touches = Input::Touches();
    for (const Touch& t : touches) {
        auto it = std::find_if(route.presses.begin(), route.presses.end(),
                               [&](const Press& p) { return p.fingerId == t.fingerId; });
        if (t.phase == TouchPhase::Began) {
            if (it != route.presses.end()) route.presses.erase(it); // a lost release
            GameObject* hit = HitTest(t.position);
            // Only a touch that is alone decides this, so a second finger does not change the
            // answer for the first.
            if (touches.size() == 1) route.pointerOverUI = hit != nullptr;
            if (!hit) continue;
            auto* sel = hit->GetComponent<Selectable>();
            if (!sel || !sel->interactable) continue; // a disabled control swallows the touch
            sel->pressed = true;
            // The press is recorded before OnPress runs, because a handler may call ResetRouting
            // and replace the list.
            route.presses.push_back({t.fingerId, sel});
            sel->OnPress(t.position);
            continue;
        }
        if (it == route.presses.end()) continue;
        Selectable* sel = it->target.Get();
        if (t.phase == TouchPhase::Moved) {
            if (sel && sel->interactable && sel->gameObject->ActiveInHierarchy()) sel->OnDrag(t.position);
            continue;
        }
        if (t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) continue;
        // The entry goes before any handler runs, as a handler that resets the routing would
        // invalidate the iterator. The control was already copied into sel.
        route.presses.erase(it);
        if (!sel) continue;
        sel->pressed = false;
        bool live =
            sel->interactable && sel->gameObject->ActiveInHierarchy() && !sel->gameObject->IsDestroyPending();
        bool inside = false;
        // A cancelled touch, or a control without a RectTransform, leaves inside false: the
        // control still hears of the release, but buttons and toggles do not act.
        if (live && t.phase == TouchPhase::Ended) {
            auto* rt = sel->gameObject->GetComponent<RectTransform>();
            inside = rt && rt->ScreenRect().Contains(t.position);
        }
        if (live) sel->OnRelease(inside);
    }
    // The flag outlasts the frame in which the last finger lifts, since that touch is still listed
    // with its Ended phase.
    if (touches.empty()) route.pointerOverUI = false;
}
} // namespace UI
