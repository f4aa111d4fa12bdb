#pragma once
// Named game values the automation driver's `expect state` and `dump` read.
#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>

namespace Inspect {
void Register(const std::string& name, std::function<nlohmann::json()> getter);
void Unregister(const std::string& name);
std::optional<nlohmann::json> Get(const std::string& name);
nlohmann::json All();
} // namespace Inspect
