// The level file: any text is parsed, and every level it names is built into the
// running game's level root, as a level switch does; nothing may crash or leak.
#include "GameFuzzKit.h"
#include "levels/XMLFileCtrl.h"
#include "platform/Scene.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    App& app = fuzzkit::Game();
    (void)app;
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (XMLFileCtrl::ParseLevelText(text, "fuzz input")) {
        XMLFileCtrl* ctrl = XMLFileCtrl::Existing();
        if (!ctrl) std::abort();
        // Only the levels the text names: building ninety empty ones would only cost time.
        for (int n = 1; n <= XMLFileCtrl::LEVEL_MAX; ++n) {
            if (text.find("level" + std::to_string(n)) == std::string::npos) continue;
            ctrl->LoadLevelDataXml(n);
            Scene::Current().FlushDestroyed(); // the previous level's objects, as at a frame's end
        }
        ctrl->DestroyAllChildren();
        Scene::Current().FlushDestroyed();
    }
    fuzzkit::ForgetLog();
    return 0;
}
