#include "screens/CoinsHud.h"

#include "audio/AudioCtrl.h"
#include "platform/Log.h"
#include "platform/Time.h"
#include "progress/PlayerData.h"

#include <algorithm>
#include <cmath>

TWINKISS_COMPONENT(CoinsHud);

void CoinsHud::Awake() {
    GameObject* label = gameObject->FindChild("CoinsHudText");
    text = label ? label->GetComponent<Text>() : nullptr;
    if (!text.Get()) Log::Error("CoinsHud: " + Name() + " has no CoinsHudText");
    chink = LoadClip("Audio/CoinsIn");
    for (int i = 0; i < 4; ++i)
        if (GameObject* c = gameObject->FindChild("FlyingCoin" + std::to_string(i)))
            if (auto* rt = c->GetComponent<RectTransform>()) coins.push_back(rt);
}

void CoinsHud::Dump(nlohmann::json& out) const {
    out["shown"] = shown;
    out["counting"] = counting;
}

void CoinsHud::Update() {
    const int balance = PlayerData::CoinsNum();
    Text* label = text.Get();
    if (!label) return;
    if (shown < 0) { // the first frame: the balance as it is, no flight
        shown = target = balance;
        label->SetText(std::to_string(balance));
    }
    if (balance != target) {
        from = counting ? shown : target;
        target = balance;
        if (balance > from) { // earned: the coins fly in and the number counts up
            counting = true;
            t = 0;
        } else { // spent: at once
            counting = false;
            shown = balance;
            label->SetText(std::to_string(balance));
        }
    }
    if (!counting) {
        for (auto& c : coins)
            if (RectTransform* rt = c.Get()) rt->gameObject->SetActive(false);
        return;
    }
    t += Time::DeltaTime();
    Fly();
    // The number counts as the first coin lands, reaching the balance well within half a second.
    const float k = std::clamp((t - 0.12f) / countFor, 0.0f, 1.0f);
    const int now = from + int(std::lround(float(target - from) * k));
    if (now != shown) {
        shown = now;
        label->SetText(std::to_string(now));
    }
    if (t >= 0.12f + flight + 0.06f * float(coins.size())) {
        counting = false;
        shown = target;
        label->SetText(std::to_string(target));
        if (auto* audio = AudioCtrl::Existing()) audio->PlayEffect(chink);
    }
}

void CoinsHud::Fly() {
    // From below the bar towards the purse, one after another, each on a small arc.
    for (size_t i = 0; i < coins.size(); ++i) {
        RectTransform* rt = coins[i].Get();
        if (!rt) continue;
        const float x = (t - 0.06f * float(i)) / flight;
        const bool flying = x > 0 && x < 1;
        rt->gameObject->SetActive(flying);
        if (!flying) continue;
        const float e = 1 - (1 - x) * (1 - x);
        const Vec2 start{60.0f + 40.0f * float(i), -260.0f - 30.0f * float(i)};
        rt->anchoredPosition = Vec2{start.x * (1 - e), start.y * (1 - e) + 90 * std::sin(x * 3.14159f)};
        const float s = 1.3f - 0.5f * e;
        rt->gameObject->SetLocalScale({s, s, 1});
    }
}
