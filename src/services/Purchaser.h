#pragma once
// The remove-ads purchase: sets the store up with the one product, starts the
// purchase, records the ad removal when the store reports it complete, and
// restores earlier purchases with a status line for the outcome.
#include "core/Signal.h"
#include "platform/Compat.h"
#include "platform/Behaviour.h"
#include "platform/Purchases.h"

#include <memory>

class Purchaser : public Behaviour {
  public:
    const char* TypeName() const override { return "Purchaser"; }
    static constexpr const char* PRODUCT_REMOVE_ADS = "com.twinkiss.removeads";
    static constexpr const char* STORE_NAME = "GooglePlay";

    // The live purchase handler; others reach it only through this.
    static inline Ref<Purchaser> mInstance;
    StoreController* m_Controller = nullptr;
    RestoreExtension* m_AppleExtensions = nullptr;

    void Awake() override;
    void OnDestroy() override;
    void Dump(nlohmann::json& out) const override;

    void BuyItem(std::string e);
    void OnPurchaseClicked(std::string productId);
    void RestoredEvent();
    void OnTransactionsRestored(bool success);
    // The outcome of a restore, for the status line the screens show.
    static TWINKISS_CONSTINIT inline Signal<bool> restoreFinished;

    // The store's notices.
    void OnInitialized(StoreController* controller, RestoreExtension* extensions);
    void OnInitializeFailed(InitializationFailureReason reason);
    PurchaseProcessingResult ProcessPurchase(const PurchaseEvent& event);
    void OnPurchaseFailed(const std::string& productId, PurchaseFailureReason reason);

    TWINKISS_METHODS(Purchaser, "BuyItem", &Purchaser::BuyItem, "RestoredEvent", &Purchaser::RestoredEvent)

  private:
    // Forwards the store's notices while this handler lives.
    std::shared_ptr<StoreListener> listener;
};
