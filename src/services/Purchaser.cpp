/*
 * Connects the game to the store through a listener that holds only a Ref to the Purchaser. Awake
 * registers the product and starts the store; OnInitialized then delivers the two pointers that
 * buying and restoring need. Until that happens, both requests log a warning and return. A
 * purchase comes back through ProcessPurchase, and a restore's outcome goes out on
 * restoreFinished.
 */
#include "services/Purchaser.h"

#include "platform/Log.h"
#include "progress/PlayerData.h"

TWINKISS_COMPONENT(Purchaser);

namespace {
// The store is given this object instead of the Purchaser itself, so a late notice finds an empty
// Ref and not a destroyed handler.
class Forwarder : public StoreListener {
  public:
    explicit Forwarder(Purchaser* p) : owner(p) {}
    void OnInitialized(StoreController* c, RestoreExtension* e) override {
        if (auto* p = owner.Get()) p->OnInitialized(c, e);
    }
    void OnInitializeFailed(InitializationFailureReason r) override {
        if (auto* p = owner.Get()) p->OnInitializeFailed(r);
    }
    PurchaseProcessingResult ProcessPurchase(const PurchaseEvent& e) override {
        if (auto* p = owner.Get()) return p->ProcessPurchase(e);
        return PurchaseProcessingResult::Pending; // nobody recorded it: deliver it again later
    }
    void OnPurchaseFailed(const std::string& id, PurchaseFailureReason r) override {
        if (auto* p = owner.Get()) p->OnPurchaseFailed(id, r);
    }

  private:
    Ref<Purchaser> owner;
};
} // namespace

void Purchaser::Awake() {
    mInstance = this;
    PurchaseConfiguration config;
    config.AddProduct(PRODUCT_REMOVE_ADS, ProductType::NonConsumable, {{STORE_NAME, PRODUCT_REMOVE_ADS}});
    // The listener must exist before Initialize, which takes it along with the products.
    listener = std::make_shared<Forwarder>(this);
    Services::Purchases().Initialize(listener, config);
}

void Purchaser::OnDestroy() {
    // Clears the shared reference only if it still points here; a newer Purchaser may have
    // replaced it in its own Awake.
    if (mInstance.Get() == this) mInstance.Reset();
    listener.reset();
    // These pointers come from the store and are dropped here, not deleted.
    m_Controller = nullptr;
    m_AppleExtensions = nullptr;
}

void Purchaser::Dump(nlohmann::json& out) const {
    out["initialized"] = m_Controller != nullptr;
    out["live"] = mInstance.Get() == this;
}

void Purchaser::OnInitialized(StoreController* controller, RestoreExtension* extensions) {
    Log::Info("Purchasing initialised");
    m_Controller = controller;
    m_AppleExtensions = extensions;
}

// The pointers stay null after a failure, so later purchases and restores are turned away with a
// warning.
void Purchaser::OnInitializeFailed(InitializationFailureReason reason) {
    Log::Info("Purchasing failed to initialise.");
    switch (reason) {
    case InitializationFailureReason::PurchasingUnavailable:
        Log::Info("Billing disabled!");
        break;
    case InitializationFailureReason::NoProductsAvailable:
        Log::Info("No products available for purchase!");
        break;
    case InitializationFailureReason::AppNotKnown:
        Log::Error("Is your App correctly uploaded on the relevant publisher console?");
        break;
    }
}

void Purchaser::BuyItem(std::string e) {
    Log::Info("Buying " + e);
    OnPurchaseClicked(std::move(e));
}

void Purchaser::OnPurchaseClicked(std::string productId) {
    // Null until OnInitialized has run, for instance when a button is pressed early.
    if (!m_Controller) {
        Log::Warning("Purchaser: the store is not ready; " + productId + " cannot be bought now");
        return;
    }
    // This only starts the purchase; the result arrives later in ProcessPurchase or
    // OnPurchaseFailed.
    m_Controller->InitiatePurchase(productId);
}

PurchaseProcessingResult Purchaser::ProcessPurchase(const PurchaseEvent& event) {
    Log::Info("ProcessPurchase: PASS. Product: '" + event.productId + "'");
    // The same product can be delivered again, and then the flag is already set and is not written
    // twice.
    if (event.productId == PRODUCT_REMOVE_ADS && !PlayerData::ClearedAds()) {
        Log::Info("Ads removed");
        PlayerData::SetClearedAds(true);
    }
    // Complete is returned for every product, including an unknown id or a repeat, and only after
    // the ad removal has been recorded.
    return PurchaseProcessingResult::Complete;
}

void Purchaser::OnPurchaseFailed(const std::string& productId, PurchaseFailureReason reason) {
    Log::Info("OnPurchaseFailed: FAIL. Product: '" + productId +
              "', PurchaseFailureReason: " + ToString(reason));
}

void Purchaser::RestoredEvent() {
    if (!m_AppleExtensions) {
        Log::Warning("Purchaser: the store is not ready; purchases cannot be restored now");
        return;
    }
    Log::Info("RestorePurchases started ...");
    // The callback may run after this object is gone, so it captures a Ref and not `this`.
    Ref<Purchaser> self(this);
    m_AppleExtensions->RestoreTransactions([self](bool success) {
        if (auto* p = self.Get()) p->OnTransactionsRestored(success);
    });
}

void Purchaser::OnTransactionsRestored(bool success) {
    Log::Info(std::string("RestorePurchases continuing: ") + (success ? "true" : "false") +
              ". If no further messages, no purchases available to restore.");
    // The signal is static, so screens can listen without holding a Purchaser; it carries failure
    // as well as success.
    restoreFinished.Emit(success);
}
