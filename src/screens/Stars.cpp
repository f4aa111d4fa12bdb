// The stars on the result panel and on the level buttons of the menu.
#include "screens/Stars.h"

#include "levels/LevelInfo.h"
#include "progress/PlayerData.h"
#include "screens/UIController.h"

namespace {
// An unearned star stays as a faint outline so the three places read as a scale.
constexpr Color STAR_EARNED{1, 1, 1, 1};
constexpr Color STAR_UNEARNED{0.25f, 0.25f, 0.3f, 0.3f};

void ShowStarImages(GameObject* const (&stars)[3], int count) {
    for (int s = 0; s < 3; ++s)
        if (auto* img = stars[s] ? stars[s]->GetComponent<Image>() : nullptr)
            img->color = s < count ? STAR_EARNED : STAR_UNEARNED;
}
} // namespace

int Stars::ForScore(int score, int par) {
    // A skipped level (or a win with no ink left to score) earns none: its best is
    // never stored, so its menu button shows none either.
    if (score <= 0) return 0;
    if (par < 0 || score >= par) return 3;
    return score >= par - TWO_STAR_MARGIN ? 2 : 1;
}

int Stars::NextAt(int score, int par) {
    switch (ForScore(score, par)) {
    case 1: return par - TWO_STAR_MARGIN;
    case 2: return par;
    default: return -1;
    }
}

int Stars::OfLevel(int level) {
    int best = PlayerData::ReadMaxScoreOfLevel(level);
    return best > 0 ? ForScore(best, LevelInfo::Get(level).par) : 0;
}

void UIController::ShowButtonStars(int button, int count) {
    GameObject* b = button >= 0 && button < 30 ? levelChoseBtns[size_t(button)] : nullptr;
    GameObject* row = b ? b->FindChild("Stars") : nullptr;
    if (!row) return; // a scene without star rows shows none
    row->SetActive(count > 0);
    ShowStarImages({row->Child(0), row->Child(1), row->Child(2)}, count);
}

void UIController::ShowResultStars(int count) {
    if (!scorePanel) return;
    ShowStarImages({scorePanel->FindChild("Card/StarLeft"), scorePanel->FindChild("Card/StarMid"),
                    scorePanel->FindChild("Card/StarRight")},
                   count);
}
