#include "round/SceneTransitionDestination.h"

TWINKISS_COMPONENT(SceneTransitionDestination);

void SceneTransitionDestination::Load(const nlohmann::json& data, LoadContext& ctx) {
    // The template's channel; the level file usually overrides it.
    if (auto it = data.find("destinationTag"); it != data.end() && it->is_string())
        destinationTag = ChannelFromName(it->get<std::string>());
}
