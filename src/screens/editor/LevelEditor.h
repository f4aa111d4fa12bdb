#pragma once
// The level editor, reached from the level menu ("Make"): a palette of every
// template along the bottom, the level itself in the middle (tap to place, drag
// to move, drag off the screen to delete, two fingers or the bar's buttons to turn
// and scale), a bar in the top band (undo, redo, grid, Test, Share, Open code,
// My levels, close). The checker marks a piece it refuses, and Test stays off until
// the level is sound. Test plays the level at once; a win is the author's best,
// and only a won level can be shared.
#include "core/Singleton.h"
#include "levels/LevelCode.h"
#include "platform/Input.h"
#include "screens/editor/MyLevels.h"
#include "screens/editor/PieceHandles.h"

#include <string>
#include <vector>

class LevelEditor : public Singleton<LevelEditor> {
  public:
    TWINKISS_SINGLETON_NAME(LevelEditor)

    static constexpr float GRID = 0.25f;   // world units a snapped position keeps to
    static constexpr int ANGLE_GRID = 15;  // degrees a snapped turn keeps to
    static constexpr int PALETTE_PAGE = 12; // templates shown at once
    static constexpr int MAX_PIECES = 30;

    void Awake() override;
    void Update() override;
    void Dump(nlohmann::json& out) const override;

    // A fresh level (or the one being made, when it was left for a moment).
    void Open();
    void Close();
    // Test: plays the level as a shared one; back in the editor afterwards.
    void Test();
    void BackToEditor();
    void Share();
    // The code on the clipboard ("Open code"), or `code` (a script's), played at once and
    // kept in My levels.
    void PasteCode();
    void OpenCode(std::string code);
    void Undo();
    void Redo();
    void ToggleGrid();
    void Turn(int degrees);
    void Grow(float factor);
    void PalettePage(int step);
    void Choose(int templateIndex);
    // My levels.
    void ShowMyLevels(bool show);
    void ShowMyLevelsFromMenu(); // the level menu's "My levels": the editor with its list

    void PlaySaved(std::string id);
    void EditSaved(std::string id);
    void DeleteSaved(std::string id);
    // Rename in My levels: the first press starts typing into the row's name, the
    // second (or Enter) keeps it; back cancels it.
    void RenameSaved(std::string id);
    // The back action while the editor is open: cancels a rename, closes the list,
    // leaves a test, closes the editor. False when the editor is not open.
    bool Back();

    bool Editing() const { return editing; }
    bool Testing() const { return testing; }
    // What the checker says of the level now (empty: sound).
    const std::vector<std::string>& Faults() const { return faults; }

    TWINKISS_METHODS(LevelEditor, "Open", &LevelEditor::Open, "Close", &LevelEditor::Close, "Test",
                     &LevelEditor::Test, "BackToEditor", &LevelEditor::BackToEditor, "Share", &LevelEditor::Share,
                     "OpenCode", &LevelEditor::OpenCode, "Undo", &LevelEditor::Undo, "Redo", &LevelEditor::Redo,
                     "ToggleGrid", &LevelEditor::ToggleGrid, "Turn", &LevelEditor::Turn, "Grow", &LevelEditor::Grow,
                     "PalettePage", &LevelEditor::PalettePage, "Choose", &LevelEditor::Choose, "ShowMyLevels",
                     &LevelEditor::ShowMyLevels, "ShowMyLevelsFromMenu", &LevelEditor::ShowMyLevelsFromMenu, "PlaySaved", &LevelEditor::PlaySaved, "EditSaved",
                     &LevelEditor::EditSaved, "DeleteSaved", &LevelEditor::DeleteSaved)

  private:
    void BuildUi();
    static void FitStrips(GameObject* root); // the bar and the palette within a narrow screen
    void WireUi(GameObject* root); // the interface's buttons to the editor's actions
    void RefreshUi();
    void RefreshPalette();
    void RefreshMyLevels();
    void TypeIntoName();  // this frame's typing into the name being renamed
    void CommitRename();  // keeps the typed name (none typed: the old one stays)
    void CancelRename();
    static void ShowThumbnail(GameObject* box, const std::string& code);
    // Builds the level under the level root and runs the checker over it.
    void Rebuild();
    void Edited(); // after a change: undo step, the author's win is void, rebuild
    void HandleTouches();
    // The steps of a touch: two fingers turn and scale the selected piece; one picks a
    // piece, places the chosen template or drags the piece it holds.
    void Pinch(Vec2 a, Vec2 b);
    void TouchBegan(Vec2 world);
    void PlaceChosen(Vec2 world);
    void DragPiece(const Touch& touch, Vec2 world);
    bool HandleDrag(const Touch& touch, Vec2 world); // true while a handle has the finger
    void PlaceHandles(); // over the selected piece, or hidden
    int PieceAt(Vec2 world) const;
    Vec2 Snap(Vec2 world) const;
    bool OffTheStage(Vec2 world) const;
    void ShowGame(bool show); // the game's own top bar and panels
    void PlayShared(const LevelCode::Level& level, const std::string& code);

    bool editing = false, testing = false, grid = true;
    LevelCode::Level level;
    std::vector<LevelCode::Level> undo, redo;
    void StepHistory(std::vector<LevelCode::Level>& from, std::vector<LevelCode::Level>& to);
    std::vector<ObjectRef> built; // the level root's objects, one per piece while sound
    GameObject* Built(int i) const; // none once something else rebuilt the level
    std::vector<std::string> faults;
    std::vector<int> faulty; // pieces the checker marks
    int chosen = -1;  // the palette's template to place
    int selected = -1; // the piece the bar's turn and scale act on
    int page = 0;
    int best = -1; // the author's winning score since the last change (-1: not won)
    std::string savedId; // the My levels file of the level being made
    // A drag in progress.
    int dragging = -1;
    Vec2 dragOffset{};
    bool dragMoved = false;
    // A handle of the selected piece being dragged, from where, and the piece as it was.
    PieceHandles::Kind handleDrag = PieceHandles::Kind::None;
    bool turnBelow = false; // the turn handle stands below the piece (above, it would be under the bar)
    PieceHandles::Stage HandleStage() const;
    Vec2 handleFrom{};
    LevelCode::Piece handleStart;
    // Two fingers on the selected piece.
    bool pinching = false;
    float pinchAngle = 0, pinchDistance = 1;
    int pinchStartAngle = 0;
    float pinchStartSx = 1, pinchStartSy = 1;
    ObjectRef ui;
    ObjectRef topBar, hintText; // the game's, hidden while editing
    // A level of My levels on play, and the best its file holds.
    std::string renaming, renameText; // the level being renamed and its name so far
    std::string playingSaved;
    int playingBest = 0;
};
