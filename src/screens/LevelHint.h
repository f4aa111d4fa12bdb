#pragma once
// The level's one-line hint (from the level side file) in the play field: shown
// while the level waits for its first line, gone once a point is drawn or a
// round runs, and back whenever the board is empty again (a retry, a rebuild).
#include "platform/Behaviour.h"
#include "platform/Lang.h"
#include "platform/Math.h"
#include "platform/UI.h"

#include <string>
#include <vector>

class LevelHint : public Behaviour {
  public:
    const char* TypeName() const override { return "LevelHint"; }
    void Awake() override;
    void Update() override;
    void Dump(nlohmann::json& out) const override;

    // The hint for this frame's state: the level's hint, or empty while a line,
    // a round or a panel holds the play field.
    static std::string HintNow();
    static constexpr const char* SHARED_HINT = TrLater("Draw one line, then press Go!");

    // Where the hint goes (a fraction of the screen's height, from the bottom): the
    // first height, from the bottom of the play field, just under the top bar, then
    // further in, where the hint's text box meets no piece's bounds; where every
    // height meets one, the height it covers least.
    static float FreeHeight(const std::string& hint = {});
    // The height of level n's hint: the level's own where it gives one and it is clear
    // of the pieces on this screen, else the free one.
    static float Height(int level);
    // How much of the pieces' bounds, grown by `air` (a share of the screen's height),
    // the hint's box covers there.
    static float Covered(const std::string& hint, float fromBottom, const std::vector<Rect>& pieces, float air);
    // The hint's text box at that height, and the bounds of the level's pieces, in
    // screen pixels from the bottom left.
    static Rect TextBounds(const std::string& hint, float fromBottom);
    static std::vector<Rect> PieceBounds();
    // The world bounds of a piece's own shapes; false when it has none.
    static bool ShapeBounds(GameObject* piece, Rect& out);

  private:
    // False when the hint has no place clear of the pieces and must not show.
    bool Place(const std::string& hint);
    Ref<Text> text;
    std::string unplaced; // the shared level whose hint found no place
};
