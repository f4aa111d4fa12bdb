#pragma once
// Paints the chosen background picture behind the play field.
#include "core/Singleton.h"

class SpriteRenderer;

class PurchaseCtrl : public Singleton<PurchaseCtrl> {
  public:
    TWINKISS_SINGLETON_NAME(PurchaseCtrl)

    GameObject* backGroundObj = nullptr;
    SpriteRenderer* backGroundSpriteR = nullptr;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void Load(const nlohmann::json& data, LoadContext& ctx) override;

    // Background 0..8; any other number is ignored.
    void ChangeBackGroundSprite(int spriteNum);

    TWINKISS_METHODS(PurchaseCtrl, "ChangeBackGroundSprite", &PurchaseCtrl::ChangeBackGroundSprite)
};
