/*
 * Collects the reasons a built level cannot be played and puts them into words. Check tests each
 * object against the view rectangle, then each pair of objects once, and last the level as a
 * whole. A Fault holds indices, not pointers, so Describe must be given the same list in the same
 * order as Check.
 */
#include "levels/LevelCheck.h"

#include "core/CameraCtrl.h"
#include "platform/Physics.h"
#include "platform/Render.h"
#include "platform/Scene.h"

#include <cstdio>

namespace LevelCheck {

namespace {
// The object's own colliders: a dull face's sensing area is a child and may overlap.
std::vector<Collider2D*> OwnColliders(GameObject* obj) {
    std::vector<Collider2D*> out;
    for (auto* c : obj->GetComponents<Collider2D>())
        if (c->HasShape()) out.push_back(c);
    return out;
}

std::string EntryName(int i, const std::vector<GameObject*>& objects) {
    const bool known = i >= 0 && size_t(i) < objects.size() && objects[size_t(i)];
    return "entry " + std::to_string(i) + (known ? " (" + objects[size_t(i)]->Name() + ")" : "");
}
} // namespace

std::vector<Fault> Check(const std::vector<GameObject*>& kids, const Rect& view) {
    std::vector<Fault> faults;
    constexpr float SLACK = 0.015f; // the shapes' rounding skin may graze the edge
    bool mustAct = false;
    for (size_t i = 0; i < kids.size(); ++i) {
        GameObject* obj = kids[i];
        // One object named as an emoji without the EmojSmile tag is enough for the level to have
        // something to do.
        if (obj->Name().find("Emoj") != std::string::npos && obj->Tag() != "EmojSmile") mustAct = true;
        for (Collider2D* c : OwnColliders(obj)) {
            Rect b;
            if (!c->WorldBounds(b)) continue;
            // With the right edge of the view at 9.6, a body reaching 9.61 passes and one reaching
            // 9.62 is a fault. The test is made per collider, so one object can be reported more
            // than once.
            if (b.x < view.x - SLACK || b.y < view.y - SLACK || b.x + b.w > view.x + view.w + SLACK ||
                b.y + b.h > view.y + view.h + SLACK) {
                char buf[160];
                std::snprintf(buf, sizeof buf, "reaches out of the screen (%.2f..%.2f x %.2f..%.2f)", b.x,
                              b.x + b.w, b.y, b.y + b.h);
                faults.push_back({int(i), -1, buf});
            }
        }
        // Starting at i + 1 leaves out the object itself and pairs already tested. Hits are merged
        // over all the colliders, so a pair gives one fault at most.
        for (size_t j = i + 1; j < kids.size(); ++j) {
            bool hit = false;
            for (Collider2D* a : OwnColliders(obj))
                for (Collider2D* b : OwnColliders(kids[j]))
                    hit = hit || a->Overlaps(*b);
            if (hit) faults.push_back({int(i), int(j), "overlaps"});
        }
    }
    if (kids.empty())
        faults.push_back({-1, -1, "no entries (an empty level would be won by doing nothing)"});
    else if (!mustAct)
        faults.push_back({-1, -1, "no emoji that must do something (only smiling faces or none)"});
    return faults;
}

Rect ReferenceView() {
    constexpr float W = 1920, H = 1080;
    // The camera size is half the visible height: a size of 5 gives a view 10 high and about 17.78
    // wide. Without a main camera the view is centred on the origin.
    const float h = 2 * CameraCtrl::SizeForScreen(int(W), int(H)), w = h * W / H;
    Camera* cam = Camera::Main();
    const Vec3 c = cam ? cam->gameObject->Position() : Vec3{};
    return {c.x - w / 2, c.y - h / 2, w, h};
}

std::string Describe(const Fault& f, const std::vector<GameObject*>& objects) {
    // A fault of the whole level has no entry to name, so its text stands alone.
    if (f.entry < 0) return f.text;
    std::string line = EntryName(f.entry, objects) + " " + f.text;
    if (f.other >= 0) line += " " + EntryName(f.other, objects);
    return line;
}

} // namespace LevelCheck
