/*
 * Offers the configured products without charging: a purchase is a dialog, then the product id
 * written to a JSON file in the data directory. Initialize has to come first, since it sets the
 * listener and the product list that purchases and restores are checked against. InitiatePurchase
 * adds to the recorded set and RestoreTransactions replays it, and both report through the
 * listener's ProcessPurchase. The listener is held weakly, so once it is gone the results are
 * dropped silently.
 */
#include "platform/FileLayer.h"
#include "platform/Lang.h"
#include "platform/Log.h"
#include "platform/Overlay.h"
#include "platform/Resources.h"
#include "platform/desktop/DesktopServices.h"

#include <nlohmann/json.hpp>

namespace {
constexpr size_t MAX_RECEIPTS_SIZE = 64 * 1024;
}

// Beside the game's own store, so deleting the game's data leaves the purchases.
DesktopStore::DesktopStore()
    : DesktopStore(FileLayer::Posix(),
                   Tr("This desktop store records the purchase on this machine; nothing is charged.")) {}

DesktopStore::DesktopStore(FileLayer& files, std::string offer)
    : files(files), offer(std::move(offer)), receiptsFile(Paths::DataDir() + "/desktop-store.json") {}

void DesktopStore::Initialize(std::weak_ptr<StoreListener> l, const PurchaseConfiguration& c) {
    listener = std::move(l);
    config = c;
    Services::Post([this, l = listener] {
        if (auto s = l.lock()) s->OnInitialized(this, this);
    });
}

bool DesktopStore::Known(const std::string& productId) const {
    for (auto& p : config.products)
        if (p.id == productId) return true;
    return false;
}

bool DesktopStore::ReadBought(std::set<std::string>& out) const {
    std::string text;
    switch (files.Read(receiptsFile, text, MAX_RECEIPTS_SIZE)) {
    case FileLayer::ReadResult::Missing:
        // No file means nothing was bought yet: success with an empty set, so a first purchase
        // logs no warning.
        return true;
    case FileLayer::ReadResult::Error:
    case FileLayer::ReadResult::TooLarge: // not a receipts file this game wrote: kept, not read
        return false;
    case FileLayer::ReadResult::Ok:
        break;
    }
    // The last argument turns exceptions off: malformed text gives a discarded value, which the
    // is_object test below rejects.
    auto j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_object() || !j.contains("bought") || !j["bought"].is_array()) return false;
    // Entries that are not strings are skipped without failing the file: ["a", 3] yields just "a".
    for (auto& id : j["bought"])
        if (id.is_string()) out.insert(id.get<std::string>());
    return true;
}

bool DesktopStore::WriteBought(const std::set<std::string>& bought) const {
    std::string error;
    nlohmann::json j = {{"bought", bought}};
    if (WriteFileAtomic(files, receiptsFile, Json::Text(j), error)) return true;
    Log::Warning("Store: the purchase could not be recorded in " + receiptsFile + ": " + error);
    return false;
}

std::string DesktopStore::ProductName(const std::string& productId) {
    if (productId.find("removeads") != std::string::npos) return Tr("No more ads, for good");
    return productId;
}

void DesktopStore::InitiatePurchase(const std::string& productId) {
    auto fail = [this, productId](PurchaseFailureReason r) {
        if (auto s = listener.lock()) s->OnPurchaseFailed(productId, r);
    };
    if (!Known(productId)) return fail(PurchaseFailureReason::ProductUnavailable);
    auto buy = [this, productId, fail] {
        std::set<std::string> bought;
        if (!ReadBought(bought))
            Log::Warning("Store: " + receiptsFile + " is unreadable; it is started afresh");
        bought.insert(productId);
        // Recorded before it is granted, so a product the listener receives here is one that a
        // later restore can find.
        if (!WriteBought(bought)) return fail(PurchaseFailureReason::Unknown);
        if (auto s = listener.lock()) s->ProcessPurchase({productId, "desktop:" + productId});
    };
    // The card names the product and what it costs here, never the store's identifier.
    const std::string body = Fill(Fill(Tr("{product}, {price}."), "product", ProductName(productId)), "price",
                                  Tr("free in this store"));
    Overlay::ShowModal("PurchaseDialog", Tr("Remove ads"), body + " " + offer,
                       {{Tr("Buy"), buy}, {Tr("Cancel"), [fail] { fail(PurchaseFailureReason::UserCancelled); }}},
                       [fail] { fail(PurchaseFailureReason::UserCancelled); });
}

void DesktopStore::RestoreTransactions(std::function<void(bool)> done) {
    std::set<std::string> bought;
    bool ok = ReadBought(bought);
    // Recorded ids that have left the product list are passed over here but stay in the file.
    if (ok)
        for (auto& id : bought)
            if (Known(id))
                if (auto s = listener.lock()) s->ProcessPurchase({id, "desktop:" + id});
    if (!ok) Log::Warning("Store: " + receiptsFile + " is unreadable; nothing is restored");
    // True also when nothing was bought; false means the file could not be read or parsed.
    if (done) done(ok);
}
