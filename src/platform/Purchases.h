#pragma once
// In-app purchases: a store set up once with the products the game sells, purchases
// that end in a completion or a failure, and a restore of earlier purchases.
// Every notice reaches the listener between frames on the main thread.
#include "platform/Services.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

enum class ProductType { Consumable, NonConsumable };

struct ProductDefinition {
    std::string id;
    ProductType type = ProductType::NonConsumable;
    std::map<std::string, std::string> storeIds; // store name -> that store's identifier
};

struct PurchaseConfiguration {
    std::vector<ProductDefinition> products;
    void AddProduct(std::string id, ProductType type, std::map<std::string, std::string> storeIds = {}) {
        products.push_back({std::move(id), type, std::move(storeIds)});
    }
};

enum class InitializationFailureReason { PurchasingUnavailable, NoProductsAvailable, AppNotKnown };

enum class PurchaseFailureReason {
    PurchasingUnavailable,
    ExistingPurchasePending,
    ProductUnavailable,
    SignatureInvalid,
    UserCancelled,
    PaymentDeclined,
    DuplicateTransaction,
    Unknown
};
const char* ToString(PurchaseFailureReason reason);
// "UserCancelled" -> the reason; false for a name that is none.
bool ParsePurchaseFailureReason(const std::string& name, PurchaseFailureReason& out);

struct PurchaseEvent {
    std::string productId;
    std::string receipt; // the store's proof of purchase; never logged
};

// What the game answers to a completed purchase: Complete lets the store finish
// the transaction; Pending keeps it open to be delivered again.
enum class PurchaseProcessingResult { Complete, Pending };

// Starts purchases once the store is set up.
class StoreController {
  public:
    virtual ~StoreController() = default;
    virtual void InitiatePurchase(const std::string& productId) = 0;
};

// Restores earlier purchases (delivered again through ProcessPurchase), then
// tells whether the restore itself worked.
class RestoreExtension {
  public:
    virtual ~RestoreExtension() = default;
    virtual void RestoreTransactions(std::function<void(bool success)> done) = 0;
};

class StoreListener {
  public:
    virtual ~StoreListener() = default;
    virtual void OnInitialized(StoreController* controller, RestoreExtension* extensions) = 0;
    virtual void OnInitializeFailed(InitializationFailureReason reason) = 0;
    virtual PurchaseProcessingResult ProcessPurchase(const PurchaseEvent& event) = 0;
    virtual void OnPurchaseFailed(const std::string& productId, PurchaseFailureReason reason) = 0;
};

class PurchaseService : public ServiceBase {
  public:
    // The listener is held weakly: a listener that is gone gets nothing more.
    virtual void Initialize(std::weak_ptr<StoreListener> listener, const PurchaseConfiguration& config) = 0;
};

namespace Services {
PurchaseService& Purchases();
}
