/*
 * Lets the player build a level out of palette pieces, test it, share it and keep it in My levels.
 * The field level holds the truth: Rebuild makes the scene objects from it, runs the checks and
 * tints the pieces, and RefreshUi then shows what is possible. Touches go from Update through
 * HandleTouches to a pinch, a handle or a drag. A change to the pieces first saves the old level
 * in undo and ends in Edited, which drops the earlier win. Sharing needs a level without faults
 * that was won in a test since its last change.
 */
#include "screens/editor/LevelEditor.h"

#include "drawing/DrawLineCtrl.h"
#include "levels/LevelCheck.h"
#include "levels/SetLevelCtrl.h"
#include "levels/SharedLevel.h"
#include "levels/XMLFileCtrl.h"
#include "platform/Browser.h"
#include "platform/Host.h"
#include "platform/Input.h"
#include "platform/Inspect.h"
#include "platform/Lang.h"
#include "platform/Log.h"
#include "platform/Physics.h"
#include "platform/Render.h"
#include "platform/Resources.h"
#include "platform/ServiceOverlay.h"
#include "platform/Sharing.h"
#include "platform/UI.h"
#include "progress/PlayerData.h"
#include "round/AddForceCtrl.h"
#include "round/JudgeCtrl.h"
#include "screens/UIController.h"
#include "screens/editor/LevelCodeCard.h"
#include "screens/editor/NameField.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>


TWINKISS_COMPONENT(LevelEditor);

namespace {
using namespace ServiceOverlay;
constexpr const char* UI_NAME = "LevelEditorUI";
constexpr int UI_ORDER = 500; // above the game's canvas, below the service cards
constexpr float PALETTE_TOP = 150; // layout units of the palette strip at the bottom

// The picture a template shows: its first sprite, on it or below it.
std::string FirstSprite(const nlohmann::json& node) {
    // Looks at the node's own components before going down, child by child. A node without any
    // sprite gives an empty string, which callers take as no picture.
    for (const auto& c : node.value("components", nlohmann::json::array()))
        if (c.value("type", "") == "SpriteRenderer" && c.contains("sprite") && c["sprite"].is_string())
            return c["sprite"].get<std::string>();
    for (const auto& child : node.value("children", nlohmann::json::array()))
        if (std::string s = FirstSprite(child); !s.empty()) return s;
    return "";
}

// The world size the template's picture is drawn at (a face's when none is given).
Vec2 SizeOf(const std::string& templateName, const nlohmann::json* node = nullptr) {
    if (!node) {
        const Template* t = Resources::LoadTemplate("Prefab/" + templateName);
        if (!t) return {0.7f, 0.7f};
        node = &t->data;
    }
    for (const auto& c : node->value("components", nlohmann::json::array()))
        if (c.value("type", "") == "SpriteRenderer" && c.contains("size") && c["size"].is_array() &&
            c["size"].size() == 2 && c["size"][0].is_number() && c["size"][1].is_number())
            return {c["size"][0].get<float>(), c["size"][1].get<float>()};
    for (const auto& child : node->value("children", nlohmann::json::array())) {
        Vec2 s = SizeOf(templateName, &child);
        // The default size doubles as the sign that a child had none, so 0.7 by 0.7 sends the
        // search on to the next child.
        if (s.x != 0.7f || s.y != 0.7f) return s;
    }
    return {0.7f, 0.7f};
}

std::string SpriteOf(const std::string& templateName) {
    const Template* t = Resources::LoadTemplate("Prefab/" + templateName);
    return t ? FirstSprite(t->data) : "";
}

// A teleport placed from the palette carries the letter of its name.
int ChannelOf(const std::string& name) {
    // Gives -1 for a piece that is no teleport. For a teleport the last letter A to E becomes 0 to
    // 4, so a name ending in C gives 2, and a name with no such letter gives 0.
    if (name.find("MachineTransition") == std::string::npos || name.empty()) return -1;
    const char last = name.back();
    return last >= 'A' && last <= 'E' ? last - 'A' : 0;
}

// A band over the full width: the anchors stretch from the left edge to the right one, so a
// sizeDelta x of 0 adds nothing. y is the distance of the band's middle from the top or bottom
// edge, negative below the top: the bar with y -60 and h 120 fills the top 120 units.
nlohmann::json Strip(const std::string& name, float y, float h, bool top) {
    return {{"name", name},
            {"components",
             {{{"type", "RectTransform"},
               {"anchorMin", {0, top ? 1 : 0}},
               {"anchorMax", {1, top ? 1 : 0}},
               {"anchoredPosition", {0, y}},
               {"sizeDelta", {0, h}}},
              {{"type", "Image"}, {"color", {0.12, 0.13, 0.2, 0.92}}}}},
            {"children", nlohmann::json::array()}};
}

// A small pill button anchored to its strip's left edge.
nlohmann::json BarButton(const std::string& name, const std::string& text, float x, float w) {
    nlohmann::json b = PillButton(name, text, x, 0, w, 80);
    // Relies on PillButton putting its rectangle first in the components. With this anchor x
    // counts from the strip's left edge.
    b["components"][0]["anchor"] = {0, 0.5};
    return b;
}

// What tells apart templates of one picture: the arrow of a face or machine, a teleport's letter.
std::string TagOf(const std::string& name) {
    auto ends = [&](const char* s) { return name.size() >= std::strlen(s) && name.ends_with(s); };
    if (name.find("MachineTransition") != std::string::npos) return ""; // its picture shows its letter
    if (ends("Left") || ends("LEFT")) return "\u2190";
    if (ends("Right") || ends("RIGHT")) return "\u2192";
    if (ends("Up") || ends("UP")) return "\u2191";
    if (ends("DOWN")) return "\u2193";
    return "";
}

Button* ButtonIn(GameObject* root, const std::string& path) {
    GameObject* o = root ? root->FindChild(path) : nullptr;
    return o ? o->GetComponent<Button>() : nullptr;
}

Camera* Cam() { return Camera::Main(); }

Vec2 ToWorld(Vec2 screen) {
    Camera* cam = Cam();
    if (!cam) return screen;
    // The distance from the camera to the plane z = 0 where the pieces lie; a camera at z -10
    // gives 10.
    const float depth = -cam->gameObject->Position().z;
    Vec3 w = cam->ScreenToWorldPoint(Vec3{screen.x, screen.y, depth});
    return {w.x, w.y};
}

// Gathers the renderers of the object and everything below it, so a piece made of several pictures
// is tinted as a whole.
std::vector<SpriteRenderer*> Renderers(GameObject* o) {
    std::vector<SpriteRenderer*> out = o->GetComponents<SpriteRenderer>();
    for (GameObject* c : o->Children()) {
        auto more = Renderers(c);
        out.insert(out.end(), more.begin(), more.end());
    }
    return out;
}

// The top bar: the editor's buttons left to right.
nlohmann::json EditorBar() {
    nlohmann::json bar = Strip("Bar", -60, 120, true);
    struct B {
        const char* name;
        const char* text;
        float w;
    };
    const B buttons[] = {{"Close", TrLater("Close"), 150}, {"Undo", TrLater("Undo"), 140},
                         {"Redo", TrLater("Redo"), 140},   {"Grid", TrLater("Grid"), 130},
                         {"TurnLeft", "-15°", 130},        {"TurnRight", "+15°", 130},
                         {"Smaller", "-", 90},             {"Bigger", "+", 90},
                         {"Test", TrLater("Test"), 140},   {"Share", TrLater("Share"), 150},
                         {"OpenCode", TrLater("Open code"), 250}, {"Mine", TrLater("My levels"), 230}};
    float x = 20;
    for (const B& b : buttons) {
        // x is the left edge of the next button while BarButton takes the middle: Close, 150 wide,
        // starts at 20 and is centred at 95, and Undo starts at 20 + 150 + 8 = 178.
        bar["children"].push_back(BarButton(b.name, b.text, x + b.w / 2, b.w));
        x += b.w + 8;
    }
    return bar;
}

// The palette at the bottom: a page of template slots between the page arrows.
nlohmann::json EditorPalette() {
    constexpr int PAGE = LevelEditor::PALETTE_PAGE;
    nlohmann::json palette = Strip("Palette", PALETTE_TOP / 2, PALETTE_TOP, false);
    palette["children"].push_back(BarButton("PageLeft", "<", 60, 90));
    for (int i = 0; i < PAGE; ++i) {
        // Slots are 116 wide and 128 apart, so 12 units stay free between them. The picture and
        // the empty tag only hold the place until RefreshPalette fills them in.
        nlohmann::json slot = {{"name", "Slot" + std::to_string(i)},
                               {"components",
                                {{{"type", "RectTransform"},
                                  {"anchor", {0, 0.5}},
                                  {"anchoredPosition", {170 + i * 128, 0}},
                                  {"sizeDelta", {116, 116}}},
                                 {{"type", "Image"}, {"sprite", "Sprites/UI/ButtonRound"}},
                                 {{"type", "Button"}}}},
                               {"children", {Picture("Icon", "Sprites/Emoj/EmojBoy", 0, 0, 80, 80),
                                             Label("Tag", "", 34, -34, 56, 48, 40, true, "#d93a4a")}}};
        palette["children"].push_back(slot);
    }
    palette["children"].push_back(BarButton("PageRight", ">", 170 + PAGE * 128 + 10, 90));
    return palette;
}

// One saved level's row in My levels: its thumbnail, name, bests and buttons.
nlohmann::json MyLevelsRow(int r) {
    const float y = 240 - r * 105;
    const std::string n = "Row" + std::to_string(r);
    return {{"name", n},
            {"components", {Box(0, y, 1400, 96)}},
            {"children",
             {{{"name", "Thumb"},
               {"components", {Box(-610, 0, 160, 90), {{"type", "Image"}, {"color", {0.93, 0.94, 0.97, 1}}}}},
               {"children", nlohmann::json::array()}},
              Label("Name", "", -345, 0, 340, 80, 34, true, "#2b2d42"),
              PillButton("Rename", TrLater("Rename"), -85, 0, 160, 84),
              Label("Bests", "", 105, 0, 200, 80, 26, false, "#5c607a"),
              PillButton("Play", TrLater("Play"), 290, 0, 140, 84),
              PillButton("Edit", TrLater("Edit"), 440, 0, 140, 84),
              PillButton("Delete", TrLater("Delete"), 600, 0, 160, 84)}}};
}

// The My levels card: six rows and the line shown when there are none.
nlohmann::json MyLevelsList() {
    nlohmann::json mine = {{"name", "MyLevels"},
                           {"components",
                            {Box(0, -20, 1500, 820), {{"type", "Image"}, {"sprite", "Sprites/UI/Panel"}}}},
                           {"children", {Label("Title", TrLater("My levels"), 0, 350, 800, 80, 54, true, "#2b2d42"),
                                         PillButton("CloseList", TrLater("Close"), 600, 350, 200, 90)}}};
    // RefreshMyLevels finds the rows by name and goes through the same six, so both loops must
    // change together.
    for (int r = 0; r < 6; ++r)
        mine["children"].push_back(MyLevelsRow(r));
    mine["children"].push_back(Label("Empty", TrLater("Nothing here yet: make a level and share it, or open a code."), 0, 0,
                                     1300, 80, 32, false, "#5c607a"));
    return mine;
}

// The editor's whole interface: the handles over the pieces, the bar, the palette, the
// status line, the way back from a test and My levels.
Template EditorUiTemplate() {
    // The status line is 56 high and sits right on the palette, from 150 to 206 units; HandleStage
    // counts the same 56 into the floor of the stage.
    nlohmann::json status = Strip("Status", PALETTE_TOP + 28, 56, false);
    status["children"].push_back(Label("StatusText", "", 0, 0, 1800, 50, 30, true, "#ffe9a8"));
    nlohmann::json back = PillButton("BackToEditor", TrLater("Edit"), 0, 0, 200, 90);
    back["components"][0]["anchor"] = {0, 1}; // below the top bar's left buttons, clear of the result card
    back["components"][0]["anchoredPosition"] = {150, -175};
    // Over the pieces; a touch on them is the editor's (a picture takes no touch of the interface).
    nlohmann::json handles[2] = {Picture("TurnHandle", "Sprites/UI/HandleTurn", 0, 0, 64, 64),
                                     Picture("ScaleHandle", "Sprites/UI/HandleScale", 0, 0, 56, 56)};
    return Template{"editor:ui",
                    {{"name", UI_NAME},
                     {"components",
                      {{{"type", "Canvas"}, {"sortingOrder", UI_ORDER}},
                       {{"type", "RectTransform"}, {"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"sizeDelta", {0, 0}}}}},
                     {"children", {handles[0], handles[1], EditorBar(), EditorPalette(), status, back, MyLevelsList()}}}};
}
} // namespace

void LevelEditor::Awake() {
    SingleModeWhenAwake();
    Inspect::Register("editor", [] {
        auto* e = LevelEditor::Existing();
        if (!e) return nlohmann::json();
        nlohmann::json out;
        e->Dump(out);
        return out;
    });
    Inspect::Register("editorPiece", [] {
        auto* e = LevelEditor::Existing();
        if (!e || e->selected < 0 || size_t(e->selected) >= e->level.pieces.size()) return nlohmann::json();
        const LevelCode::Piece& p = e->level.pieces[size_t(e->selected)];
        return nlohmann::json{{"angle", p.angle}, {"sx", p.sx}, {"sy", p.sy}};
    });
}

void LevelEditor::Dump(nlohmann::json& out) const {
    out["editing"] = editing;
    out["testing"] = testing;
    out["pieces"] = level.pieces.size();
    out["faults"] = faults;
    out["best"] = best;
    out["grid"] = grid;
    out["selected"] = selected;
}

// ---------------------------------------------------------------- opening and closing

void LevelEditor::Open() {
    // A second call while open changes nothing. The level, its undo steps and best survive Close,
    // so the editor opens again on the work left behind.
    if (editing) return;
    if (auto* ui = UIController::Existing()) {
        if (ui->menuPanel) ui->menuPanel->SetActive(false);
        ui->ScorePanelActiveControll(false);
    }
    JudgeCtrl::Instance()->StartJudging(false);
    SharedLevel::Leave();
    editing = true;
    testing = false;
    ShowGame(false);
    // The order matters: Rebuild finds the faults, and RefreshUi reads them to enable buttons,
    // which must exist by then.
    BuildUi();
    Rebuild();
    RefreshUi();
    Log::Info("editor: open, " + std::to_string(level.pieces.size()) + " pieces");
}

void LevelEditor::Close() {
    if (!editing) return;
    CommitRename();
    editing = testing = false;
    if (GameObject* o = ui.Get()) Scene::Current().Destroy(o);
    ui = nullptr;
    // The shared level is left before ShowLevelChosed, so that the player's own level is what gets
    // built.
    SharedLevel::Leave();
    ShowGame(true);
    DrawLineCtrl::Instance()->ResetDataLine();
    SetLevelCtrl::Instance()->ShowLevelChosed(PlayerData::LevelNowPlay());
    AddForceCtrl::Instance()->AddForceToEmoj(false);
    if (auto* u = UIController::Existing()) {
        u->ChangeLevelText();
        u->ChangeScoreText(1000);
    }
    Log::Info("editor: closed");
}

void LevelEditor::ShowGame(bool show) {
    // Found while shown (a search finds only active objects) and kept for showing again.
    if (!topBar) topBar = Scene::Current().Find("Canvas/TopBar");
    if (!hintText) hintText = Scene::Current().Find("Canvas/HintText");
    if (GameObject* bar = topBar.Get()) bar->SetActive(show);
    if (GameObject* hint = hintText.Get()) hint->SetActive(show);
    if (GameObject* start = Scene::Current().Find("Canvas/StartGamePanel"); start && !show) start->SetActive(false);
    if (auto* u = UIController::Existing()) u->panelOpen = !show; // no line is drawn while editing
}

// ---------------------------------------------------------------- the interface

void LevelEditor::BuildUi() {
    if (GameObject* old = ui.Get()) Scene::Current().Destroy(old);
    const Template tpl = EditorUiTemplate();
    GameObject* root = Scene::Current().Instantiate(tpl);
    ui = root;
    if (!root) {
        Log::Error("editor: its interface could not be built");
        return;
    }
    WireUi(root);
    FitStrips(root);
    if (GameObject* m = root->FindChild("MyLevels")) m->SetActive(false);
    RefreshPalette();
}

void LevelEditor::FitStrips(GameObject* root) {
    // The bar and the palette are laid out for 16:9; a narrower screen (4:3) draws
    // their buttons smaller and closer, so the last ones are not cut off at the edge.
    auto* canvas = root->GetComponent<Canvas>();
    // ScaleFactor turns layout units into pixels, so dividing the pixel width by it gives the
    // width in layout units. Zero or less would break the division.
    const float scale = canvas ? canvas->ScaleFactor() : 1;
    if (scale <= 0) return;
    const float width = float(Input::ScreenWidth()) / scale;
    for (const char* name : {"Bar", "Palette"}) {
        GameObject* strip = root->FindChild(name);
        if (!strip) continue;
        // Becomes the right edge of the furthest button plus a margin of 20. For the bar that is
        // 1878 + 20 = 1898, so a canvas 1440 units wide gets k = 1440 / 1898, about 0.76.
        float needed = 0;
        for (GameObject* c : strip->Children())
            if (auto* rt = c->GetComponent<RectTransform>())
                needed = std::max(needed, rt->anchoredPosition.x + rt->sizeDelta.x / 2 + 20);
        if (needed <= width) continue;
        const float k = width / needed;
        for (GameObject* c : strip->Children())
            if (auto* rt = c->GetComponent<RectTransform>()) {
                // Place and size shrink by the same factor, which keeps the gaps in proportion.
                // The values are changed in place, so a second run could shrink them again;
                // BuildUi calls this once on a fresh root.
                rt->anchoredPosition.x *= k;
                c->SetLocalScale({k, k, 1});
            }
    }
}

void LevelEditor::WireUi(GameObject* root) {
    auto on = [&](const std::string& path, std::function<void()> f) {
        if (Button* b = ButtonIn(root, path)) b->listeners.push_back(std::move(f));
    };
    // The listeners hold a Ref and test it at each press, so a press after the component has gone
    // does nothing.
    Ref<LevelEditor> self(this);
    auto call = [self](void (LevelEditor::*m)()) {
        return [self, m] {
            if (auto* e = self.Get()) (e->*m)();
        };
    };
    on("Bar/Close", call(&LevelEditor::Close));
    on("Bar/Undo", call(&LevelEditor::Undo));
    on("Bar/Redo", call(&LevelEditor::Redo));
    on("Bar/Grid", call(&LevelEditor::ToggleGrid));
    // As the angle is counted: "+15°" turns the piece anticlockwise.
    on("Bar/TurnLeft", [self] { if (auto* e = self.Get()) e->Turn(-ANGLE_GRID); });
    on("Bar/TurnRight", [self] { if (auto* e = self.Get()) e->Turn(ANGLE_GRID); });
    on("Bar/Smaller", [self] { if (auto* e = self.Get()) e->Grow(1 / 1.25f); });
    on("Bar/Bigger", [self] { if (auto* e = self.Get()) e->Grow(1.25f); });
    on("Bar/Test", call(&LevelEditor::Test));
    on("Bar/Share", call(&LevelEditor::Share));
    on("Bar/OpenCode", call(&LevelEditor::PasteCode));
    on("Bar/Mine", [self] { if (auto* e = self.Get()) e->ShowMyLevels(true); });
    on("Palette/PageLeft", [self] { if (auto* e = self.Get()) e->PalettePage(-1); });
    on("Palette/PageRight", [self] { if (auto* e = self.Get()) e->PalettePage(1); });
    for (int i = 0; i < PALETTE_PAGE; ++i)
        on("Palette/Slot" + std::to_string(i), [self, i] {
            // page is read at the press and not when wiring, so slot i picks from the page on
            // show: on page 2 it is template 2 * PALETTE_PAGE + i.
            if (auto* e = self.Get()) e->Choose(e->page * PALETTE_PAGE + i);
        });
    on("BackToEditor", call(&LevelEditor::BackToEditor));
    on("MyLevels/CloseList", [self] { if (auto* e = self.Get()) e->ShowMyLevels(false); });
}

void LevelEditor::RefreshPalette() {
    GameObject* root = ui.Get();
    if (!root) return;
    const auto& names = LevelCode::Templates();
    // Rounds up, so a last page that is only partly filled counts. The clamp brings page back
    // after PalettePage has stepped past an end, and needs at least one template.
    const int pages = int((names.size() + PALETTE_PAGE - 1) / PALETTE_PAGE);
    page = std::clamp(page, 0, pages - 1);
    for (int i = 0; i < PALETTE_PAGE; ++i) {
        GameObject* slot = root->FindChild("Palette/Slot" + std::to_string(i));
        if (!slot) continue;
        const size_t t = size_t(page * PALETTE_PAGE + i);
        slot->SetActive(t < names.size());
        if (t >= names.size()) continue;
        if (auto* img = slot->GetComponent<Image>())
            img->color = int(t) == chosen ? Color{1, 0.85f, 0.3f, 1} : Color{1, 1, 1, 1};
        if (GameObject* icon = slot->FindChild("Icon"))
            if (auto* img = icon->GetComponent<Image>()) {
                const std::string sprite = SpriteOf(names[t]);
                img->sprite = sprite.empty() ? nullptr : LoadSpriteOrPlaceholder(sprite);
            }
        if (GameObject* tag = slot->FindChild("Tag"))
            if (auto* text = tag->GetComponent<Text>()) text->SetText(TagOf(names[t]));
    }
}

void LevelEditor::RefreshUi() {
    GameObject* root = ui.Get();
    if (!root) return;
    auto show = [&](const char* path, bool on) {
        if (GameObject* o = root->FindChild(path)) o->SetActive(on);
    };
    // My levels stands alone: the bar and palette wait behind it.
    GameObject* list = root->FindChild("MyLevels");
    if (testing && list) list->SetActive(false);
    const bool listing = list && list->ActiveSelf();
    show("Bar", !testing && !listing);
    show("Palette", !testing && !listing);
    show("Status", !testing && !listing);
    show("BackToEditor", testing);
    // The bar and the status line are hidden in both cases, and leaving either state calls
    // RefreshUi again, so the rest can wait.
    if (testing || listing) return;
    // Rebuild does not check an empty level and leaves it without faults, so emptiness is asked
    // for separately.
    const bool sound = faults.empty() && !level.pieces.empty();
    auto enable = [&](const char* path, bool on) {
        if (Button* b = ButtonIn(root, path)) b->interactable = on;
    };
    enable("Bar/Test", sound);
    // best is -1 until the level as it stands has been won, so 0 and above opens sharing.
    enable("Bar/Share", sound && best >= 0);
    enable("Bar/Undo", !undo.empty());
    enable("Bar/Redo", !redo.empty());
    const bool piece = selected >= 0 && size_t(selected) < level.pieces.size();
    for (const char* p : {"Bar/TurnLeft", "Bar/TurnRight", "Bar/Smaller", "Bar/Bigger"})
        enable(p, piece);
    if (GameObject* g = root->FindChild("Bar/Grid/GridText"))
        if (auto* t = g->GetComponent<Text>()) t->SetText(grid ? TrLater("Grid") : TrLater("Free"));
    // The first case that holds decides the line: nothing placed, then the first fault, then not
    // won yet, then ready.
    std::string status;
    if (level.pieces.empty())
        status = Tr("Pick a piece below, then tap where it goes. Drag a piece off the screen to remove it.");
    else if (!faults.empty())
        status = faults.front();
    else if (best < 0)
        status = Tr("Sound. Test it and win it once to share it.");
    else
        status = Fill(Tr("Won with {n}: ready to share."), "n", std::to_string(best));
    if (GameObject* s = root->FindChild("Status/StatusText"))
        if (auto* t = s->GetComponent<Text>()) t->SetText(status);
}

// ---------------------------------------------------------------- the level

GameObject* LevelEditor::Built(int i) const {
    // An index out of range gives null, so callers can pass selected or dragging as they are.
    return i >= 0 && size_t(i) < built.size() ? built[size_t(i)].Get() : nullptr;
}

void LevelEditor::Rebuild() {
    // The index ties everything together here: entry i of the XML, objects[i], built[i] and
    // level.pieces[i] stand for the same piece, and faulty holds such indices.
    XMLFileCtrl* loader = XMLFileCtrl::Instance();
    std::string error;
    faults.clear();
    faulty.clear();
    std::vector<GameObject*> objects;
    if (!loader->BuildLevelText(LevelCode::ToXml(level, "level"), error, &objects)) faults.push_back(error);
    built.assign(objects.begin(), objects.end());
    AddForceCtrl::Instance()->AddForceToEmoj(false);
    // The checks need built objects, so a level that failed to build keeps its single error, and
    // an empty one has nothing to check.
    if (faults.empty() && !level.pieces.empty()) {
        const Rect view = LevelCheck::ReferenceView();
        for (const LevelCheck::Fault& f : LevelCheck::Check(objects, view)) {
            faults.push_back(LevelCheck::Describe(f, objects));
            if (f.entry >= 0) faulty.push_back(f.entry);
            if (f.other >= 0) faulty.push_back(f.other);
        }
        // The top bar's band stays free for the bar.
        const float band = view.y + view.h * DrawLineCtrl::UI_BAND;
        for (size_t i = 0; i < objects.size(); ++i)
            for (auto* c : objects[i]->GetComponents<Collider2D>()) {
                Rect b;
                // band is the world height where the top bar begins. A collider may reach 0.015
                // above it before the piece is refused, and one fault per piece is enough, however
                // many of its colliders reach too high.
                if (c->HasShape() && c->WorldBounds(b) && b.y + b.h > band + 0.015f) {
                    faults.push_back("entry " + std::to_string(i) + " (" + objects[i]->Name() +
                                     ") reaches under the top bar");
                    faulty.push_back(int(i));
                    break;
                }
            }
    }
    // The checker's marks: a refused piece shows red, the selected one gold.
    for (size_t i = 0; i < objects.size(); ++i) {
        // Red wins over gold when the selected piece is also refused, and the rest are set to
        // white.
        const bool bad = std::find(faulty.begin(), faulty.end(), int(i)) != faulty.end();
        const bool sel = int(i) == selected;
        for (auto* r : Renderers(objects[i]))
            r->color = bad ? Color{1, 0.35f, 0.35f, 1} : sel ? Color{1, 0.96f, 0.8f, 1} : Color{1, 1, 1, 1};
    }
}

// Ends a change to the pieces. Callers push the old level onto undo before they change it, as here
// it is too late. Redo is cleared because its states no longer follow from this one.
void LevelEditor::Edited() {
    best = -1; // a changed level must be won again
    redo.clear();
    Rebuild();
    RefreshUi();
}

// Without the grid a position is rounded to hundredths, so 1.2345 becomes 1.23; with it, to the
// nearest multiple of GRID.
Vec2 LevelEditor::Snap(Vec2 w) const {
    if (!grid) return {std::round(w.x * 100) / 100, std::round(w.y * 100) / 100};
    return {std::round(w.x / GRID) * GRID, std::round(w.y / GRID) * GRID};
}

bool LevelEditor::OffTheStage(Vec2 w) const {
    const Rect v = LevelCheck::ReferenceView();
    const PieceHandles::Stage stage = HandleStage(); // below the bar, above the palette and the status line
    return w.x < v.x || w.x > v.x + v.w || w.y > stage.ceiling || w.y < stage.floor;
}

int LevelEditor::PieceAt(Vec2 w) const {
    // A body under the finger, else the nearest piece centre within reach (a teleport's
    // exit has no body of its own).
    int nearest = -1;
    float reach = 0.5f;
    // Goes from the last piece to the first, so of two overlapping pieces the one placed later is
    // hit. The test uses the collider's upright bounding box, so a turned piece can be hit a
    // little beside its shape.
    for (int i = int(built.size()) - 1; i >= 0; --i) {
        GameObject* o = Built(i);
        if (!o) continue;
        for (auto* c : o->GetComponents<Collider2D>()) {
            Rect b;
            if (c->HasShape() && c->WorldBounds(b) && w.x >= b.x && w.x <= b.x + b.w && w.y >= b.y &&
                w.y <= b.y + b.h)
                return i;
        }
        const Vec3 at = o->Position();
        const float d = std::hypot(at.x - w.x, at.y - w.y);
        // reach shrinks to each closer distance, so the nearest centre under half a unit wins, and
        // -1 stays when there is none.
        if (d < reach) reach = d, nearest = i;
    }
    return nearest;
}

void LevelEditor::Update() {
    // A level of My levels being played keeps the player's best in its file.
    if (!playingSaved.empty() && !editing) {
        if (!SharedLevel::Active()) {
            playingSaved.clear();
        } else if (SharedLevel::PlayerBest() > playingBest) {
            playingBest = SharedLevel::PlayerBest();
            MyLevels::Entry e;
            std::string error;
            // The entry is read anew and only its best is changed, so a name given in the meantime
            // stays. This runs only when the best has risen, not every frame.
            if (MyLevels::Find(playingSaved, e) && e.playerBest < playingBest) {
                e.playerBest = playingBest;
                if (!MyLevels::Save(e, error)) Log::Warning("my levels: " + error);
            }
        }
    }
    if (!editing) return;
    if (testing) {
        PlaceHandles(); // hidden while the level is played
        // The result panel's "Next" leaves the shared level: that is the way back here too.
        if (SharedLevel::Won()) best = std::max(best, SharedLevel::PlayerBest());
        // A win has been taken into best by now, in this frame or an earlier one, so it is kept
        // even when the shared level is already gone.
        if (!SharedLevel::Active()) BackToEditor();
        return;
    }
    if (GameObject* m = ui.Get() ? ui.Get()->FindChild("MyLevels") : nullptr; m && m->ActiveSelf()) {
        TypeIntoName();
        PlaceHandles();
        return;
    }
    HandleTouches();
    PlaceHandles();
}

void LevelEditor::HandleTouches() {
    const auto& touches = Input::Touches();
    if (touches.size() == 2 && selected >= 0 && size_t(selected) < level.pieces.size()) {
        // Two fingers turn and scale the selected piece.
        Pinch(ToWorld(touches[0].position), ToWorld(touches[1].position));
        return;
    }
    // Reached when the pinch no longer has its two fingers. A finger still down must not start a
    // drag, so nothing happens until no touch is left; then the whole pinch counts as one edit.
    if (pinching) {
        if (!touches.empty()) return; // until both fingers are up
        pinching = false;
        Edited();
        return;
    }
    if (touches.size() != 1) return;
    const Touch& t = touches[0];
    const Vec2 w = ToWorld(t.position);
    if (HandleDrag(t, w)) return;
    if (t.phase == TouchPhase::Began) {
        TouchBegan(w);
        return;
    }
    DragPiece(t, w);
}

// Everything is worked out from the angle, distance and scale saved in the first frame, not from
// the frame before, so rounding does not add up while the fingers move.
void LevelEditor::Pinch(Vec2 a, Vec2 b) {
    const float angle = std::atan2(b.y - a.y, b.x - a.x) * 180.0f / 3.14159265f;
    // The lower limit keeps the division by pinchDistance from meeting zero when the fingers come
    // together.
    const float dist = std::max(0.05f, std::hypot(b.x - a.x, b.y - a.y));
    LevelCode::Piece& p = level.pieces[size_t(selected)];
    if (!pinching) {
        undo.push_back(level);
        pinching = true;
        // Takes the piece away from a drag that the first finger may have begun.
        dragging = -1;
        pinchAngle = angle;
        pinchDistance = dist;
        pinchStartAngle = p.angle;
        pinchStartSx = p.sx;
        pinchStartSy = p.sy;
    }
    int turned = pinchStartAngle + int(std::lround(angle - pinchAngle));
    // With the grid on, the sum is rounded to steps of 15 degrees: 52 becomes 45.
    if (grid) turned = int(std::lround(float(turned) / ANGLE_GRID)) * ANGLE_GRID;
    // Brings the angle into -179 to 180: 190 + 540 = 730, modulo 360 that is 10, minus 180 is
    // -170. Exactly half a turn comes out as -180 and is stored as 180, so one position has one
    // number.
    p.angle = ((turned % 360) + 540) % 360 - 180;
    if (p.angle == -180) p.angle = 180;
    const float k = dist / pinchDistance;
    // Both scales are multiplied by the same factor but clamped one by one, so the proportions can
    // change at a limit.
    p.sx = std::clamp(std::round(pinchStartSx * k * 100) / 100, LevelCode::SCALE_MIN, LevelCode::SCALE_MAX);
    p.sy = std::clamp(std::round(pinchStartSy * k * 100) / 100, LevelCode::SCALE_MIN, LevelCode::SCALE_MAX);
    // Only the scene object follows the fingers here; checks and tints wait for the Edited call at
    // the end.
    if (GameObject* o = Built(selected)) {
        // A turn about z as a quaternion takes half the angle in radians, hence the 360: for 90
        // degrees half is 0.785, and both parts are 0.707.
        const float half = float(p.angle) * 3.14159265f / 360.0f;
        o->SetRotation(Quat{0, 0, std::sin(half), std::cos(half)});
        o->SetLocalScale(Vec3{p.sx, p.sy, 1});
    }
}

void LevelEditor::TouchBegan(Vec2 w) {
    // A touch on the interface belongs to its buttons and must not place or pick a piece beneath.
    if (UI::PointerOverUI()) return;
    dragMoved = false;
    const int hit = PieceAt(w);
    if (hit >= 0) {
        dragging = hit;
        selected = hit;
        const LevelCode::Piece& p = level.pieces[size_t(hit)];
        // Keeps the distance between the finger and the piece's centre, so the piece does not jump
        // when dragging starts.
        dragOffset = {p.x - w.x, p.y - w.y};
        // Saved before it is known whether the piece will move; DragPiece takes this step off
        // again after a mere tap.
        undo.push_back(level);
        Rebuild(); // shows the selection
        RefreshUi();
        return;
    }
    if (chosen < 0 || OffTheStage(w)) return;
    if (int(level.pieces.size()) >= MAX_PIECES) {
        LevelCodeCard::Show(Tr("The level is full"), TrN("a level holds at most {n} piece", "a level holds at most {n} pieces", MAX_PIECES));
        return;
    }
    PlaceChosen(w);
}

// Placing and the drag that may follow are one undo step: the level is saved here, and dragMoved
// is set so that DragPiece does not drop that step on release.
void LevelEditor::PlaceChosen(Vec2 w) {
    undo.push_back(level);
    LevelCode::Piece p;
    p.templateName = LevelCode::Templates()[size_t(chosen)];
    const Vec2 at = Snap(w);
    p.x = at.x;
    p.y = at.y;
    p.channel = ChannelOf(p.templateName);
    level.pieces.push_back(p);
    selected = int(level.pieces.size()) - 1;
    dragging = selected;
    dragOffset = {at.x - w.x, at.y - w.y};
    dragMoved = true;
    Edited();
}

void LevelEditor::DragPiece(const Touch& t, Vec2 w) {
    if (dragging < 0 || size_t(dragging) >= level.pieces.size()) return;
    LevelCode::Piece& p = level.pieces[size_t(dragging)];
    if (t.phase == TouchPhase::Moved) {
        const Vec2 at = Snap({w.x + dragOffset.x, w.y + dragOffset.y});
        if (at.x != p.x || at.y != p.y) dragMoved = true;
        p.x = std::clamp(at.x, -LevelCode::POS_LIMIT, LevelCode::POS_LIMIT);
        p.y = std::clamp(at.y, -LevelCode::POS_LIMIT, LevelCode::POS_LIMIT);
        if (GameObject* o = Built(dragging)) o->SetPosition(Vec3{p.x, p.y, 0});
    } else if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) {
        // Dropped off the stage (beyond an edge, on the bar or the palette): removed.
        if (OffTheStage(w)) {
            // The finger's place has decided this, not the piece's centre. Later pieces move down
            // one index, so the selection is cleared and Edited builds the objects anew.
            level.pieces.erase(level.pieces.begin() + dragging);
            selected = -1;
            dragMoved = true;
        }
        dragging = -1;
        if (dragMoved)
            Edited();
        else
            undo.pop_back(); // a tap that only selected
    }
}

PieceHandles::Stage LevelEditor::HandleStage() const {
    const Rect v = LevelCheck::ReferenceView();
    // The layout is 1080 units high. Palette and status line take 150 + 56 = 206 of them, about
    // 0.191 of the view: with a view from -5 to 5 the floor is about -3.09.
    return {v.y + v.h * ((PALETTE_TOP + 56) / 1080.0f), v.y + v.h * DrawLineCtrl::UI_BAND};
}

// Returns true when the touch belongs to a handle, so HandleTouches does not pass it on to the
// pieces. The handle is chosen when the finger goes down and kept until it lifts.
bool LevelEditor::HandleDrag(const Touch& t, Vec2 w) {
    using PieceHandles::Kind;
    const bool piece = selected >= 0 && size_t(selected) < level.pieces.size();
    if (t.phase == TouchPhase::Began) {
        if (piece) {
            const LevelCode::Piece& p = level.pieces[size_t(selected)];
            const Vec2 size = SizeOf(p.templateName);
            // Settles which side the turn handle is on for the whole drag; PlaceHandles leaves it
            // alone while turning.
            turnBelow = PieceHandles::TurnBelow(p, size, HandleStage());
            handleDrag = PieceHandles::At(p, size, HandleStage(), w);
        } else {
            handleDrag = Kind::None;
        }
        if (handleDrag == Kind::None) return false;
        undo.push_back(level);
        handleFrom = w;
        // The untouched piece serves twice: scaling is measured from it, and at the end it tells
        // whether anything changed.
        handleStart = level.pieces[size_t(selected)];
        return true;
    }
    if (handleDrag == Kind::None) return false;
    // The selected piece has gone during the drag: the drag ends, but the touch is still used up.
    if (!piece) {
        handleDrag = Kind::None;
        return true;
    }
    LevelCode::Piece& p = level.pieces[size_t(selected)];
    if (handleDrag == Kind::Turn)
        p.angle = PieceHandles::TurnedTo(p, w, turnBelow, grid ? ANGLE_GRID : 0);
    else
        PieceHandles::ScaledTo(p, handleStart, handleFrom, w);
    if (GameObject* o = Built(selected)) {
        const float half = float(p.angle) * 3.14159265f / 360.0f;
        o->SetRotation(Quat{0, 0, std::sin(half), std::cos(half)});
        o->SetLocalScale(Vec3{p.sx, p.sy, 1});
    }
    if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) {
        handleDrag = Kind::None;
        // A handle that was only touched leaves no undo step and keeps the win.
        if (p.angle != handleStart.angle || p.sx != handleStart.sx || p.sy != handleStart.sy)
            Edited();
        else
            undo.pop_back();
    }
    return true;
}

void LevelEditor::PlaceHandles() {
    GameObject* root = ui.Get();
    if (!root) return;
    auto* canvas = root->GetComponent<Canvas>();
    Camera* cam = Cam();
    GameObject* list = root->FindChild("MyLevels");
    // Handles show only for a selected piece, outside a test and with My levels closed. When
    // hidden, p is null and the empty points passed below are not used, as place returns first.
    const bool shown = !testing && !(list && list->ActiveSelf()) && canvas && cam && selected >= 0 &&
                       size_t(selected) < level.pieces.size();
    const LevelCode::Piece* p = shown ? &level.pieces[size_t(selected)] : nullptr;
    const Vec2 size = p ? SizeOf(p->templateName) : Vec2{};
    // Kept as it was while the turn handle is dragged, so it does not jump under the finger.
    if (p && handleDrag != PieceHandles::Kind::Turn) turnBelow = PieceHandles::TurnBelow(*p, size, HandleStage());
    auto place = [&](const char* name, Vec2 world) {
        GameObject* h = root->FindChild(name);
        if (!h) return;
        h->SetActive(shown);
        if (!shown) return;
        auto* rt = h->GetComponent<RectTransform>();
        if (!rt) return;
        const Vec3 at = cam->WorldToScreenPoint({world.x, world.y, 0});
        rt->anchorMin = rt->anchorMax = {0, 0};
        // From pixels to layout units, counted from the canvas's lower left corner because both
        // anchors are 0.
        rt->anchoredPosition = {at.x / canvas->ScaleFactor(), at.y / canvas->ScaleFactor()};
    };
    place("TurnHandle", p ? PieceHandles::TurnPoint(*p, size, turnBelow) : Vec2{});
    place("ScaleHandle", p ? PieceHandles::ScalePoint(*p, size, HandleStage()) : Vec2{});
}

// ---------------------------------------------------------------- the bar

void LevelEditor::Undo() { StepHistory(undo, redo); }

void LevelEditor::Redo() { StepHistory(redo, undo); }

// Undo and redo are one move: the level goes back to `from`'s last state, and the
// state it leaves goes onto `to`.
void LevelEditor::StepHistory(std::vector<LevelCode::Level>& from, std::vector<LevelCode::Level>& to) {
    if (from.empty()) return;
    to.push_back(level);
    level = from.back();
    from.pop_back();
    // An index into the old level may point to another piece or past the end in this one, and a
    // win of the level just left does not count for it.
    selected = -1;
    best = -1;
    Rebuild();
    RefreshUi();
}

void LevelEditor::ToggleGrid() {
    // Pieces already placed stay where they are; the grid takes effect at the next placing, drag,
    // pinch or pull on the turn handle.
    grid = !grid;
    RefreshUi();
}

void LevelEditor::Turn(int degrees) {
    if (selected < 0 || size_t(selected) >= level.pieces.size()) return;
    undo.push_back(level);
    LevelCode::Piece& p = level.pieces[size_t(selected)];
    p.angle = ((p.angle + degrees) % 360 + 540) % 360 - 180;
    if (p.angle == -180) p.angle = 180;
    Edited();
}

void LevelEditor::Grow(float factor) {
    if (selected < 0 || size_t(selected) >= level.pieces.size() || !(factor > 0)) return;
    undo.push_back(level);
    LevelCode::Piece& p = level.pieces[size_t(selected)];
    // Rounding to hundredths keeps the numbers short over repeated steps: 1, 1.25, then 1.56 and
    // not 1.5625.
    p.sx = std::clamp(std::round(p.sx * factor * 100) / 100, LevelCode::SCALE_MIN, LevelCode::SCALE_MAX);
    p.sy = std::clamp(std::round(p.sy * factor * 100) / 100, LevelCode::SCALE_MIN, LevelCode::SCALE_MAX);
    Edited();
}

void LevelEditor::PalettePage(int step) {
    page += step;
    RefreshPalette();
}

void LevelEditor::Choose(int templateIndex) {
    if (templateIndex < 0 || size_t(templateIndex) >= LevelCode::Templates().size()) return;
    // Choosing the same template again lets go of it, and then a tap on the empty stage places
    // nothing.
    chosen = chosen == templateIndex ? -1 : templateIndex;
    page = templateIndex / PALETTE_PAGE;
    RefreshPalette();
}

// ---------------------------------------------------------------- playing

void LevelEditor::PlayShared(const LevelCode::Level& shared, const std::string& code) {
    // The shared level has to be set before ShowLevelChosed, which then builds it instead of a
    // level of the player's own.
    SharedLevel::OpenLevel(shared, code);
    JudgeCtrl::Instance()->StartJudging(false);
    DrawLineCtrl::Instance()->ShowOldLineWhenFail(false);
    DrawLineCtrl::Instance()->ResetDataLine();
    SetLevelCtrl::Instance()->ShowLevelChosed(0);
    AddForceCtrl::Instance()->AddForceToEmoj(false);
    if (auto* u = UIController::Existing()) {
        u->ChangeLevelText();
        u->ChangeScoreText(1000);
    }
}

void LevelEditor::Test() {
    if (!editing || testing) return;
    Rebuild();
    if (!faults.empty() || level.pieces.empty()) {
        RefreshUi();
        return;
    }
    testing = true;
    std::string error;
    ShowGame(true);
    PlayShared(level, LevelCode::Encode(level, error));
    RefreshUi();
    Log::Info("editor: testing the level");
}

void LevelEditor::BackToEditor() {
    // Reached by the button and from Update; a second call finds testing false and stops.
    if (!testing) return;
    // Has to come before Leave, while the shared level can still be asked. The highest of several
    // tests of an unchanged level is kept.
    if (SharedLevel::Won()) best = std::max(best, SharedLevel::PlayerBest());
    testing = false;
    JudgeCtrl::Instance()->StartJudging(false);
    if (auto* u = UIController::Existing()) u->ScorePanelActiveControll(false);
    SharedLevel::Leave();
    DrawLineCtrl::Instance()->ResetDataLine();
    DrawLineCtrl::Instance()->ShowOldLineWhenFail(false);
    ShowGame(false);
    // The pieces are built again from level, so whatever the test moved stands in its edited
    // place.
    Rebuild();
    RefreshUi();
    Log::Info(best >= 0 ? "editor: the level was won with " + std::to_string(best) : "editor: back, not won yet");
}

void LevelEditor::Share() {
    if (!editing || testing || best < 0 || !faults.empty()) return;
    // The author's best goes into a copy, so the level being edited stays as it is.
    LevelCode::Level shared = level;
    shared.authorBest = std::clamp(best, 0, LevelCode::MAX_SCORE);
    std::string error;
    const std::string code = LevelCode::Encode(shared, error);
    if (code.empty()) {
        LevelCodeCard::Show(Tr("This level cannot be shared"), error);
        return;
    }
    const std::string link = Services::Browser().AppPage(TWINKISS_PLAY_PAGE) + "#level=" + code;
    MyLevels::Entry entry;
    // A level kept before holds on to its name and to a higher best. The id is set again after the
    // lookup; an empty one means a new entry, and the id read back after Save makes the next
    // sharing update that same entry.
    if (!savedId.empty()) MyLevels::Find(savedId, entry);
    entry.id = savedId;
    if (entry.name.empty()) entry.name = "My level " + std::to_string(MyLevels::List().size() + 1);
    entry.code = code;
    entry.playerBest = std::max(entry.playerBest, shared.authorBest);
    entry.received = false;
    if (!MyLevels::Save(entry, error)) Log::Warning("my levels: the level could not be kept: " + error);
    savedId = entry.id;
    // The picture is the level as it stands; the text carries the code and its link.
    SharePicture picture;
    if (RenderSystem* render = RenderSystem::Current()) {
        RenderSystem::Picture shot = render->Capture();
        picture = {EncodePng(shot), UIController::ScreenShotFileName(), shot.width, shot.height};
    }
    Services::Sharing().ShareSheet(Tr("Twinkiss level"),
                                   Fill(Fill(Fill(Tr("Can you beat my {n}? Play my level: {link} (code {code})"), "n",
                                                  std::to_string(shared.authorBest)),
                                             "link", link),
                                        "code", code),
                                   picture, "");
    Log::Info("level code: shared " + code);
    LevelCodeCard::Show(Tr("Share your level"),
                        Fill(Fill(Tr("Code: {code}\nLink: {link}\n(copied with the picture where sharing allows)"),
                                  "code", code),
                             "link", link));
}

void LevelEditor::PasteCode() {
    // The clipboard may answer later, when the editor could be gone, so the callback holds a Ref.
    Ref<LevelEditor> self(this);
    Host::ReadClipboard([self](const std::string& text, const std::string& refused) {
        LevelEditor* e = self.Get();
        if (!e) return;
        if (!refused.empty()) {
            Log::Warning("level code: the clipboard could not be read: " + refused);
            LevelCodeCard::Show(Tr("The clipboard could not be read"), refused);
            return;
        }
        e->OpenCode(text);
    });
}

void LevelEditor::OpenCode(std::string code) {
    LevelCode::Level opened;
    std::string error;
    if (!LevelCode::Decode(LevelCode::FindCode(code), opened, error)) {
        Log::Warning("level code: " + error);
        LevelCodeCard::Show(Tr("This level could not be opened"), error);
        return;
    }
    MyLevels::Entry entry;
    entry.name = "Level " + std::to_string(MyLevels::List().size() + 1);
    entry.code = LevelCode::Encode(opened, error);
    // Marks the entry as someone else's: My levels shows it as received, and EditSaved opens it as
    // a copy.
    entry.received = true;
    if (!MyLevels::Save(entry, error)) Log::Warning("my levels: the level could not be kept: " + error);
    // Close leaves any shared level, so it has to run before OpenLevel and not after.
    Close();
    SharedLevel::OpenLevel(opened, entry.code);
    // From here Update watches the shared best; it starts at 0, so the first result above that is
    // compared with the stored one.
    playingSaved = entry.id;
    playingBest = 0;
    SetLevelCtrl::Instance()->ShowLevelChosed(0);
    AddForceCtrl::Instance()->AddForceToEmoj(false);
    if (auto* u = UIController::Existing()) u->ChangeLevelText();
}

// ---------------------------------------------------------------- My levels

void LevelEditor::ShowMyLevels(bool show) {
    GameObject* m = ui.Get() ? ui.Get()->FindChild("MyLevels") : nullptr;
    if (!m) return;
    if (!show) CommitRename();
    m->SetActive(show);
    if (show) RefreshMyLevels();
    RefreshUi();
}

// A level in small: each piece's picture where it stands on the screen (not turned).
void LevelEditor::ShowThumbnail(GameObject* box, const std::string& code) {
    if (!box) return;
    // Goes over a copy of the list, as destroying a child may change the original.
    for (GameObject* old : std::vector<GameObject*>(box->Children()))
        Scene::Current().Destroy(old);
    LevelCode::Level shown;
    std::string error;
    if (!LevelCode::Decode(code, shown, error)) return;
    const Rect view = LevelCheck::ReferenceView();
    const float k = 160.0f / view.w; // layout units per world unit
    nlohmann::json pieces = nlohmann::json::array();
    for (size_t i = 0; i < shown.pieces.size(); ++i) {
        const LevelCode::Piece& p = shown.pieces[i];
        const std::string sprite = SpriteOf(p.templateName);
        if (sprite.empty()) continue;
        const float cx = view.x + view.w / 2, cy = view.y + view.h / 2;
        const Vec2 size = SizeOf(p.templateName);
        // Places are counted from the middle of the view: with a view 16 wide k is 10, and a piece
        // 2 to the right of the middle lands at 20. Small pieces are drawn at least 3 units wide
        // and high, so they do not vanish.
        nlohmann::json pic = Picture("P" + std::to_string(i), sprite, (p.x - cx) * k, (p.y - cy) * k,
                                     std::max(3.0f, size.x * p.sx * k), std::max(3.0f, size.y * p.sy * k));
        // The second component is the image; with its proportions kept, a piece scaled unevenly
        // would not show its true shape.
        pic["components"][1]["preserveAspect"] = false;
        pieces.push_back(pic);
    }
    Template tpl{"editor:thumb", {{"name", "Pieces"}, {"components", {Box(0, 0, 160, 90)}}, {"children", pieces}}};
    Scene::Current().Instantiate(tpl, box);
}

void LevelEditor::ShowMyLevelsFromMenu() {
    // Open comes first because it builds the list; while already editing it returns at once.
    Open();
    ShowMyLevels(true);
}

void LevelEditor::RefreshMyLevels() {
    GameObject* m = ui.Get() ? ui.Get()->FindChild("MyLevels") : nullptr;
    if (!m) return;
    const auto entries = MyLevels::List();
    if (GameObject* e = m->FindChild("Empty")) e->SetActive(entries.empty());
    Ref<LevelEditor> self(this);
    for (int r = 0; r < 6; ++r) {
        GameObject* row = m->FindChild("Row" + std::to_string(r));
        if (!row) continue;
        row->SetActive(size_t(r) < entries.size());
        if (size_t(r) >= entries.size()) continue;
        const MyLevels::Entry& e = entries[size_t(r)];
        auto text = [&](const char* path, const std::string& v) {
            if (GameObject* o = row->FindChild(path))
                if (auto* t = o->GetComponent<Text>()) t->SetText(v);
        };
        // The row being renamed shows the text typed so far with a bar as the cursor, and its
        // button turns into OK.
        const bool typing = e.id == renaming;
        text("Name", typing ? renameText + "|" : (e.received ? Fill(Tr("{name} (received)"), "name", e.name) : e.name));
        text("Rename/RenameText", typing ? Tr("OK") : Tr("Rename"));
        ShowThumbnail(row->FindChild("Thumb"), e.code);
        text("Bests", Fill(Fill(Tr("author {author} · you {you}"), "author", std::to_string(e.authorBest)), "you",
                           std::to_string(e.playerBest)));
        const std::string id = e.id;
        auto bind = [&](const char* path, void (LevelEditor::*method)(std::string)) {
            if (Button* b = ButtonIn(row, path)) {
                // A refresh can come with each key typed, so the old listeners go first; otherwise
                // one press would act once for each refresh.
                b->listeners.clear();
                b->listeners.push_back([self, method, id] {
                    if (auto* ed = self.Get()) (ed->*method)(id);
                });
            }
        };
        bind("Play", &LevelEditor::PlaySaved);
        bind("Edit", &LevelEditor::EditSaved);
        bind("Delete", &LevelEditor::DeleteSaved);
        bind("Rename", &LevelEditor::RenameSaved);
    }
}

// The id comes by value, here and in the other row actions: they can reach RefreshMyLevels, which
// clears the very listener that holds the caller's copy. A press on the row already being renamed
// is its OK.
void LevelEditor::RenameSaved(std::string id) {
    if (id == renaming) return CommitRename();
    CommitRename(); // another row's name being typed is kept first
    MyLevels::Entry e;
    if (!MyLevels::Find(id, e)) return;
    renaming = id;
    renameText = e.name;
    Input::WantText(true);
    RefreshMyLevels();
}

void LevelEditor::TypeIntoName() {
    if (renaming.empty()) return;
    const std::string before = renameText;
    const auto outcome = NameField::Apply(renameText, Input::TypedText(),
                                          Input::KeyPressed(Input::Key::Backspace) ? 1 : 0,
                                          Input::KeyPressed(Input::Key::Enter), MyLevels::MAX_NAME);
    if (outcome == NameField::Outcome::Done) return CommitRename();
    // Redrawing builds the thumbnails again too, so it happens only when the text has changed.
    if (renameText != before) RefreshMyLevels();
}

void LevelEditor::CommitRename() {
    if (renaming.empty()) return;
    // renaming is emptied before the refresh, or the row would still be drawn as being typed.
    const std::string id = std::exchange(renaming, "");
    Input::WantText(false);
    std::string error;
    // A name that is empty once trimmed is not stored, and the old one stays.
    if (!NameField::Trimmed(renameText).empty() && !MyLevels::Rename(id, renameText, error))
        Log::Warning("my levels: the name could not be kept: " + error);
    RefreshMyLevels();
}

void LevelEditor::CancelRename() {
    if (renaming.empty()) return;
    renaming.clear();
    Input::WantText(false);
    RefreshMyLevels();
}

bool LevelEditor::Back() {
    // False tells the caller that the editor had no use for the step. Otherwise one layer is
    // closed per call, innermost first: the name being typed, the list, the test, then the editor.
    if (!editing) return false;
    GameObject* list = ui.Get() ? ui.Get()->FindChild("MyLevels") : nullptr;
    if (!renaming.empty())
        CancelRename();
    else if (list && list->ActiveSelf())
        ShowMyLevels(false);
    else if (testing)
        BackToEditor();
    else
        Close();
    return true;
}

void LevelEditor::PlaySaved(std::string id) {
    CommitRename();
    MyLevels::Entry e;
    LevelCode::Level saved;
    std::string error;
    // Checked before Close, so a level that cannot be found or read leaves the editor open.
    if (!MyLevels::Find(id, e) || !LevelCode::Decode(e.code, saved, error)) return;
    Close();
    SharedLevel::OpenLevel(saved, e.code);
    playingSaved = e.id;
    // Starts from the stored best, so Update writes only when that is beaten.
    playingBest = e.playerBest;
    SetLevelCtrl::Instance()->ShowLevelChosed(0);
    AddForceCtrl::Instance()->AddForceToEmoj(false);
    if (auto* u = UIController::Existing()) u->ChangeLevelText();
}

void LevelEditor::EditSaved(std::string id) {
    CommitRename();
    MyLevels::Entry e;
    LevelCode::Level saved;
    std::string error;
    if (!MyLevels::Find(id, e) || !LevelCode::Decode(e.code, saved, error)) return;
    // The level being edited is not lost: one undo brings it back.
    undo.push_back(level);
    level = saved;
    level.authorBest = 0;
    // A received level is edited as a copy: sharing it keeps a new file.
    savedId = e.received ? "" : e.id;
    selected = -1;
    best = -1;
    ShowMyLevels(false);
    Rebuild();
    RefreshUi();
}

void LevelEditor::DeleteSaved(std::string id) {
    CommitRename();
    MyLevels::Remove(id);
    // Forgets the entry the level was kept under, so sharing it again makes a new one.
    if (id == savedId) savedId.clear();
    RefreshMyLevels();
}
