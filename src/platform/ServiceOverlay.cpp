/*
 * Builds JSON template nodes for a card and instantiates them under a full-screen canvas in the
 * current scene. Each node helper puts its rectangle together through Box and returns plain data,
 * so nothing exists in the scene until Open runs. Open wraps the finished nodes as children of a
 * dimmed root and hands that root back to the caller.
 */
#include "platform/ServiceOverlay.h"

#include "platform/Log.h"
#include "platform/UI.h"

namespace ServiceOverlay {
nlohmann::json Box(float x, float y, float w, float h) {
    return {{"type", "RectTransform"}, {"anchoredPosition", {x, y}}, {"sizeDelta", {w, h}}};
}

nlohmann::json Label(const std::string& name, const std::string& text, float x, float y, float w, float h,
                     int size, bool bold, const char* colour) {
    return {{"name", name},
            {"components",
             {Box(x, y, w, h),
              {{"type", "Text"},
               {"text", text},
               {"fontSize", size},
               {"bold", bold},
               {"color", colour},
               {"raycastTarget", false}}}}};
}

nlohmann::json Picture(const std::string& name, const std::string& sprite, float x, float y, float w,
                       float h) {
    return {{"name", name},
            {"components",
             {Box(x, y, w, h),
              {{"type", "Image"}, {"sprite", sprite}, {"preserveAspect", true}, {"raycastTarget", false}}}}};
}

nlohmann::json PillButton(const std::string& name, const std::string& text, float x, float y, float w,
                          float h, bool primary) {
    // The label is smaller than the pill and its font follows the height, rounded down: h = 90
    // gives int(37.8) = 37. It takes no touches itself, so the Image and Button on this node do.
    return {
        {"name", name},
        {"components",
         {Box(x, y, w, h),
          {{"type", "Image"}, {"sprite", primary ? "Sprites/UI/ButtonPill" : "Sprites/UI/ButtonPillLight"}},
          {{"type", "Button"}}}},
        {"children",
         {Label(name + "Text", text, 0, 2, w - 30, h - 10, int(h * 0.42f), true, primary ? "#ffffff" : "#2b2d42")}}};
}

GameObject* Open(const std::string& name, nlohmann::json children) {
    Template tpl{
        "overlay:" + name,
        {{"name", name},
         {"components",
          {{{"type", "Canvas"}, {"sortingOrder", SORTING_ORDER}},
           {{"type", "RectTransform"}, {"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"sizeDelta", {0, 0}}},
           {{"type", "Image"}, {"color", {0.08, 0.09, 0.14, 0.78}}}}},
         {"children", std::move(children)}}};
    // Instantiate can give null, which is logged and passed on, so callers must check the result.
    GameObject* root = Scene::Current().Instantiate(tpl);
    if (!root) Log::Error("the " + name + " overlay could not be built");
    return root;
}

} // namespace ServiceOverlay
