#pragma once
// What a won round shows: the couple's kiss bursts with hearts and sparkles, more
// for each star; the result card's stars fly in one by one, each with a note
// higher than the last; the score counts up on a label of its own
// (ScoreCountText) over ScoreGotText, which holds the final text from the moment
// the card opens; NextStarText says what the next star needs.
#include "core/Singleton.h"
#include "platform/Audio.h"
#include "platform/UI.h"

#include <array>

class WinSequence : public Singleton<WinSequence> {
  public:
    TWINKISS_SINGLETON_NAME(WinSequence)

    float starsFrom = 0.3f;   // seconds after the card opens that the first star flies
    float starEvery = 0.32f;  // between the stars
    float starFlight = 0.28f; // one star's flight
    float countFor = 0.9f;    // the score's count-up

    void Awake() override;
    void Update() override;
    void Dump(nlohmann::json& out) const override;

    // The card opened for `score` on a level of `par` (a shared level: its author's
    // best); `animate` false shows it at once (the card was already open).
    void CardOpened(int score, int par, bool animate);
    // The text of NextStarText for a score: empty at three stars.
    static std::string NextStarLine(int score, int par);
    // The kiss: hearts and sparkles at `where`, one burst of each per star.
    void Burst(Vec2 where, int stars);

  private:
    void Finish();
    struct Star {
        Ref<Image> image;
        Color target{};
        Vec3 scale{1, 1, 1};
        bool earned = false;
        bool landed = false;
    };
    std::array<Star, 3> stars{};
    std::array<AudioClipRef, 3> notes{};
    Ref<Text> countText, finalText;
    Color finalColor{};
    int countTo = 0;
    float t = 0;
    bool running = false;
    bool burstThisRound = false;
    Vec2 kissAt{0, 0};
};
