/*
 * Keeps a map from names to getter functions rather than stored values, so Get and All call the
 * getters at the moment of reading and report current state.
 */
#include "platform/Inspect.h"

#include <map>

namespace {
std::map<std::string, std::function<nlohmann::json()>>& Getters() {
    static std::map<std::string, std::function<nlohmann::json()>> g;
    return g;
}
} // namespace

namespace Inspect {
void Register(const std::string& name, std::function<nlohmann::json()> getter) {
    // Registering a name again replaces its earlier getter.
    Getters()[name] = std::move(getter);
}
void Unregister(const std::string& name) { Getters().erase(name); }
std::optional<nlohmann::json> Get(const std::string& name) {
    auto it = Getters().find(name);
    if (it == Getters().end()) return std::nullopt;
    return it->second();
}
nlohmann::json All() {
    nlohmann::json out = nlohmann::json::object();
    for (auto& [name, get] : Getters())
        out[name] = get();
    return out;
}
} // namespace Inspect
