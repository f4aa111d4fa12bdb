// Texts of the service enums and the web address check shared by every implementation.
#include "platform/Browser.h"
#include "platform/Purchases.h"

namespace {
// ParsePurchaseFailureReason can find only the reasons in this array, so a new enumerator has to
// be added here as well as in the switch of ToString.
constexpr PurchaseFailureReason ALL_FAILURES[] = {
    PurchaseFailureReason::PurchasingUnavailable, PurchaseFailureReason::ExistingPurchasePending,
    PurchaseFailureReason::ProductUnavailable,    PurchaseFailureReason::SignatureInvalid,
    PurchaseFailureReason::UserCancelled,         PurchaseFailureReason::PaymentDeclined,
    PurchaseFailureReason::DuplicateTransaction,  PurchaseFailureReason::Unknown};
}

const char* ToString(PurchaseFailureReason reason) {
    switch (reason) {
    case PurchaseFailureReason::PurchasingUnavailable:
        return "PurchasingUnavailable";
    case PurchaseFailureReason::ExistingPurchasePending:
        return "ExistingPurchasePending";
    case PurchaseFailureReason::ProductUnavailable:
        return "ProductUnavailable";
    case PurchaseFailureReason::SignatureInvalid:
        return "SignatureInvalid";
    case PurchaseFailureReason::UserCancelled:
        return "UserCancelled";
    case PurchaseFailureReason::PaymentDeclined:
        return "PaymentDeclined";
    case PurchaseFailureReason::DuplicateTransaction:
        return "DuplicateTransaction";
    case PurchaseFailureReason::Unknown:
        return "Unknown";
    }
    // Reached only by a value that matches no enumerator, such as one cast from an integer.
    return "Unknown";
}

bool ParsePurchaseFailureReason(const std::string& name, PurchaseFailureReason& out) {
    // Comparing against ToString keeps both directions on one spelling. The match is exact, case
    // included, and out stays untouched when nothing matches.
    for (auto r : ALL_FAILURES)
        if (name == ToString(r)) return out = r, true;
    return false;
}

bool IsWebAddress(const std::string& url) {
    const std::string scheme = "https://";
    if (url.compare(0, scheme.size(), scheme) != 0 || url.size() == scheme.size()) return false;
    if (url[scheme.size()] == '/') return false; // no host
    // Unsigned matters here: where char is signed, UTF-8 bytes from 0x80 up would be negative and
    // fail the test against the space.
    for (unsigned char c : url)
        if (c <= ' ' || c == 0x7f || c == '"' || c == '\\' || c == '`') return false;
    return true;
}
