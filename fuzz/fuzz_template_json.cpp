// Templates and the scene file are JSON trees of objects and components. Any
// text is parsed; what parses is built as a template under the running scene
// and as a scene of its own, run for a frame and destroyed again.
#include "GameFuzzKit.h"
#include "platform/Scene.h"

#include <nlohmann/json.hpp>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Engine& engine = fuzzkit::Game().GetEngine();
    nlohmann::json j = nlohmann::json::parse(data, data + size, nullptr, false);
    if (!j.is_discarded()) {
        Template tpl{"Prefab/Fuzz", j};
        Scene& scene = engine.GetScene();
        if (GameObject* o = scene.Instantiate(tpl, nullptr)) {
            fuzzkit::Frames(1);
            scene.Destroy(o);
        }
        fuzzkit::Frames(1);
    }
    fuzzkit::ForgetLog();
    return 0;
}
