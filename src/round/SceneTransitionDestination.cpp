#include "round/SceneTransitionDestination.h"

#include "levels/XMLFileCtrl.h"

TWINKISS_COMPONENT(SceneTransitionDestination);

void SceneTransitionDestination::Load(const nlohmann::json& data, LoadContext& ctx) {
    // The template's channel; the level file usually overrides it.
    if (auto it = data.find("destinationTag"); it != data.end() && it->is_string())
        destinationTag = XMLFileCtrl::SetTransitionTag(it->get<std::string>());
}
