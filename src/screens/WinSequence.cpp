/*
 * Plays the moment after a won round. Update runs in two halves: the first watches the round's
 * decision, remembers where the girl stands and fires Burst once per win, and the second animates
 * the result card while running is true. CardOpened arms that second half: it saves the look the
 * card has given the stars and the score text, hides them and starts the clock t. Finish puts the
 * saved look back, whether the time has run out, the panel has closed or the card opens again.
 */
#include "screens/WinSequence.h"

#include "levels/LevelInfo.h"
#include "levels/SharedLevel.h"
#include "platform/Lang.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/Scene.h"
#include "platform/Time.h"
#include "audio/AudioCtrl.h"
#include "progress/PlayerData.h"
#include "round/ParticleCtrl.h"
#include "round/Round.h"
#include "screens/Stars.h"

#include <algorithm>
#include <cmath>

TWINKISS_COMPONENT(WinSequence);

namespace {
const char* const STAR_NAMES[3] = {"ScorePanel/Card/StarLeft", "ScorePanel/Card/StarMid", "ScorePanel/Card/StarRight"};

// Inactive objects are searched too, since Finish leaves the count label switched off. A missing
// object or component is logged and comes back as null, so callers test the result.
template <class T> T* Named(const char* path) {
    GameObject* o = Scene::Current().FindIncludingInactive(path);
    T* c = o ? o->GetComponent<T>() : nullptr;
    if (!c) Log::Error(std::string("WinSequence: no ") + path);
    return c;
}

// An overshooting ease: 0 -> 1 with a little bounce past 1.
float Pop(float x) {
    // With u = x - 1 this is 1 + 2.9u^3 + 1.9u^2: it gives 0 at x = 0 and 1 at x = 1, with a peak
    // of about 1.12 near x = 0.56.
    x = std::clamp(x, 0.0f, 1.0f);
    const float c = 1.9f;
    return 1 + (c + 1) * std::pow(x - 1, 3.0f) + c * std::pow(x - 1, 2.0f);
}

// The par the stars of this round are measured against.
int ParNow() {
    return SharedLevel::Active() ? SharedLevel::Current().authorBest : LevelInfo::Get(PlayerData::LevelNowPlay()).par;
}
} // namespace

void WinSequence::Awake() {
    SingleModeWhenAwake();
    for (int i = 0; i < 3; ++i) notes[size_t(i)] = LoadClip("Audio/StarNote" + std::to_string(i + 1));
}

void WinSequence::Dump(nlohmann::json& out) const {
    out["running"] = running;
    out["t"] = t;
}

std::string WinSequence::NextStarLine(int score, int par) {
    // A negative next means there is no further star, and the empty line makes CardOpened hide the
    // text. The count names the star to come: with one star earned the line speaks of 2 stars.
    const int next = Stars::NextAt(score, par);
    if (next < 0) return {};
    const int stars = Stars::ForScore(score, par) + 1;
    return Fill(TrN("{n} star at {score}", "{n} stars at {score}", stars), "score", std::to_string(next));
}

void WinSequence::CardOpened(int score, int par, bool animate) {
    if (Text* next = Named<Text>("ScorePanel/Card/NextStarText")) {
        const std::string line = NextStarLine(score, par);
        next->gameObject->SetActive(!line.empty());
        if (!line.empty()) next->SetText(line);
    }
    // Ends an animation that is still running before the looks are read below, or half-flown sizes
    // would be saved as the final ones.
    if (running) Finish();
    if (!animate) return;
    const int earned = Stars::ForScore(score, par);
    for (int i = 0; i < 3; ++i) {
        Star& s = stars[size_t(i)];
        s.image = Named<Image>(STAR_NAMES[i]);
        Image* img = s.image.Get();
        if (!img) continue;
        s.target = img->color; // as the card set it: earned or faint
        s.scale = img->gameObject->LocalScale();
        s.earned = i < earned;
        s.landed = false;
        img->color.a = 0;
    }
    countText = Named<Text>("ScorePanel/Card/ScoreCountText");
    finalText = Named<Text>("ScorePanel/Card/ScoreGotText");
    if (Text* f = finalText.Get()) {
        finalColor = f->color;
        f->color.a = 0; // it holds the final text; the count-up is drawn over it
    }
    if (Text* c = countText.Get()) {
        c->gameObject->SetActive(true);
        c->SetText(Fill(Tr("Your Score:{n}"), "n", "0"));
    }
    countTo = score;
    t = 0;
    running = true;
}

void WinSequence::Finish() {
    running = false;
    for (Star& s : stars)
        if (Image* img = s.image.Get()) {
            img->color = s.target;
            img->gameObject->SetLocalScale(s.scale);
        }
    if (Text* f = finalText.Get()) f->color = finalColor;
    if (Text* c = countText.Get()) c->gameObject->SetActive(false);
}

void WinSequence::Burst(Vec2 where, int starCount) {
    auto* fx = ParticleCtrl::Existing();
    const Template* hearts = Resources::LoadTemplate("Prefab/ParticleWinHearts");
    const Template* sparkles = Resources::LoadTemplate("Prefab/ParticleWinSparkles");
    if (!fx || !hearts || !sparkles) return;
    // The bursts spiral outwards: number 0 sits on the spot itself, number 1 is about 0.09 to the
    // left and 0.12 up, and the sparkles take the mirrored offset. A win with no stars still gets
    // one burst.
    for (int i = 0; i < std::max(1, starCount); ++i) {
        const float a = float(i) * 2.1f;
        const Vec2 off{0.18f * std::cos(a) * float(i), 0.14f * std::sin(a) * float(i)};
        fx->PlayEffect(*hearts, where + off, 1.6f);
        fx->PlayEffect(*sparkles, where - off, 1.1f);
    }
}

void WinSequence::Update() {
    // The kiss: the judge has decided a win; the card comes a second later.
    const auto decision = Round::Current().Decision();
    if (decision && *decision) {
        if (!burstThisRound) {
            burstThisRound = true;
            Burst(kissAt, Stars::ForScore(Round::Current().Points(), ParNow()));
        }
    } else {
        burstThisRound = false;
        // Where the couple is while the round runs: the girl stays where they kiss.
        if (Round::Current().Running())
            if (GameObject* root = Scene::Current().Find("LevelRoot"))
                for (GameObject* c : root->Children())
                    if (c->ActiveSelf() && c->Tag() == "EmojGirl") {
                        const Vec2 p = c->Position().XY();
                        if (std::fabs(p.x) < 4.2f && std::fabs(p.y) < 2.3f) kissAt = p;
                        break;
                    }
    }

    if (!running) return;
    GameObject* panel = Scene::Current().FindIncludingInactive("ScorePanel");
    if (!panel || !panel->ActiveInHierarchy()) {
        Finish();
        return;
    }
    t += Time::DeltaTime();
    // Stars, left to right as the player reads them.
    for (int i = 0; i < 3; ++i) {
        Star& s = stars[size_t(i)];
        Image* img = s.image.Get();
        if (!img) continue;
        // Star i flies from starsFrom + i * starEvery: with the defaults the third starts at 0.94
        // s and lands at 1.22 s. x is 0 at the start and 1 at the landing.
        const float x = (t - starsFrom - starEvery * float(i)) / starFlight;
        if (x <= 0) continue;
        if (!s.earned) { // a faint place fades in without a note
            img->color.a = s.target.a * std::min(1.0f, x);
            continue;
        }
        const float k = std::min(1.0f, x);
        // The star shrinks from 2.6 times its size to 1; the overshoot of Pop takes it down to
        // about 0.81 on the way.
        const float size = 2.6f - 1.6f * Pop(k);
        img->gameObject->SetLocalScale({s.scale.x * size, s.scale.y * size, s.scale.z});
        img->color.a = s.target.a * std::min(1.0f, 2 * k);
        if (x >= 1 && !s.landed) {
            s.landed = true;
            img->gameObject->SetLocalScale(s.scale);
            int note = 0;
            // The number of earned stars to the left picks the note: the third star has two before
            // it and plays notes[2].
            for (int j = 0; j < i; ++j) note += stars[size_t(j)].earned ? 1 : 0;
            if (auto* audio = AudioCtrl::Existing()) audio->PlayEffect(notes[size_t(std::min(note, 2))]);
        }
    }
    // The score counts up, easing into the final value.
    const float c = std::clamp(t / countFor, 0.0f, 1.0f);
    // A cubic ease-out: halfway through countFor the label already shows 87.5 percent, 700 of 800.
    const int shown = int(std::lround(float(countTo) * (1 - std::pow(1 - c, 3.0f))));
    if (Text* label = countText.Get()) label->SetText(Fill(Tr("Your Score:{n}"), "n", std::to_string(shown)));
    const float end = std::max(countFor, starsFrom + starEvery * 2 + starFlight);
    if (t >= end) Finish();
}
