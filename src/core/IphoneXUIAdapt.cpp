/*
 * Awake decides whether to adapt and gathers the tagged objects, and Start then shifts them
 * sideways. Without adapting, the lists stay empty and Start moves nothing.
 */
#include "core/IphoneXUIAdapt.h"

#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/UI.h"

TWINKISS_COMPONENT(IphoneXUIAdapt);

namespace {
void Collect(const char* tag, std::vector<ObjectRef>& into) {
    into.clear();
    for (GameObject* o : Scene::Current().FindGameObjectsWithTag(tag))
        into.emplace_back(o);
}

void Shift(const std::vector<ObjectRef>& list, float dx) {
    for (const ObjectRef& ref : list) {
        GameObject* o = ref.Get();
        // The object may have gone since Awake collected it.
        if (!o) continue;
        auto* rt = o->GetComponent<RectTransform>();
        if (!rt) {
            Log::Error("IphoneXUIAdapt: " + o->Path() + " carries a corner tag but has no RectTransform");
            continue;
        }
        // Relative to the current position, so a second run would move the buttons another 50
        // units.
        rt->anchoredPosition.x += dx;
    }
}
} // namespace

void IphoneXUIAdapt::Awake() {
    // Only ever raises the flag, so one already set to true also adapts other widths.
    if (Input::ScreenWidth() == NOTCH_SCREEN_WIDTH) isNeedAdapt = true;
    if (!isNeedAdapt) return;
    Collect("UITopLeftNode", topLeftNodeObjList);
    Collect("UITopRightNode", topRightNodeObjList);
    Collect("UILeftNode", leftNodeObjList);
}

void IphoneXUIAdapt::Start() {
    Shift(topLeftNodeObjList, NOTCH_SHIFT);
    Shift(topRightNodeObjList, -NOTCH_SHIFT);
    Shift(leftNodeObjList, NOTCH_SHIFT);
}

void IphoneXUIAdapt::Dump(nlohmann::json& out) const {
    out["isNeedAdapt"] = isNeedAdapt;
    out["topLeft"] = topLeftNodeObjList.size();
    out["topRight"] = topRightNodeObjList.size();
    out["left"] = leftNodeObjList.size();
}
