/*
 * Keeps the play field's background in step with the stored choice. Awake finds the renderer and
 * registers a hook with PlayerData, Start paints the stored background, and later changes come
 * through ChangeBackGroundSprite.
 */
#include "screens/PurchaseCtrl.h"

#include "platform/Log.h"
#include "platform/Render.h"
#include "progress/PlayerData.h"

TWINKISS_COMPONENT(PurchaseCtrl);

void PurchaseCtrl::Load(const nlohmann::json& data, LoadContext& ctx) {
    if (auto it = data.find("backGroundObj"); it != data.end() && it->is_string())
        ctx.ResolveObject(*it, [this](GameObject* o) { backGroundObj = o; });
}

void PurchaseCtrl::Awake() {
    SingleModeWhenAwake();
    // A duplicate instance stops here, before it could replace the hook of the live one.
    if (Instance() != this) return;
    if (!backGroundObj) backGroundObj = Scene::Current().Find("backGround");
    backGroundSpriteR = backGroundObj ? backGroundObj->GetComponent<SpriteRenderer>() : nullptr;
    if (!backGroundSpriteR)
        Log::Error("PurchaseCtrl: no play-field background \"backGround\" with a sprite renderer");
    // The data wipe shows background 0 again through here.
    Ref<PurchaseCtrl> self(this);
    PlayerData::onBackgroundReset = [self](int n) {
        if (auto* p = self.Get()) p->ChangeBackGroundSprite(n);
    };
}

void PurchaseCtrl::Start() {
    if (Instance() == this) ChangeBackGroundSprite(PlayerData::NowBGNum());
}

void PurchaseCtrl::OnDestroy() {
    // A destroyed duplicate must leave the hook alone while another instance is registered; it is
    // cleared only by the registered instance or when none is left.
    if (Existing() == this || !Existing()) PlayerData::onBackgroundReset = nullptr;
}

void PurchaseCtrl::ChangeBackGroundSprite(int spriteNum) {
    if (spriteNum < PlayerData::MIN_BG_NUM || spriteNum > PlayerData::MAX_BG_NUM) return;
    if (!backGroundSpriteR) {
        Log::Error("PurchaseCtrl: there is no background to paint");
        return;
    }
    backGroundSpriteR->sprite = PlayerData::SpriteBG(spriteNum);
}
