#include "platform/web/WebFileLayer.h"

#include "platform/Log.h"

#include <emscripten.h>

namespace {
bool loaded = false;
int pendingSyncs = 0; // writes not yet in the browser's store
} // namespace

extern "C" {
// Called from the page's script when a copy to or from the browser's store ends.
EMSCRIPTEN_KEEPALIVE void twinkiss_synced(int populate, int ok, int covered) {
    if (populate) {
        loaded = true;
        if (!ok) Log::Warning("the browser's store could not be read: the game starts from defaults");
        return;
    }
    pendingSyncs = pendingSyncs > covered ? pendingSyncs - covered : 0;
    if (!ok) Log::Warning("the browser's store refused a save; it is tried again at the next change");
}
}

// One copy runs at a time (the browser's store does not like two); a write made
// during a copy starts another when it ends. `covered` tells C how many writes
// a finished copy took along.
EM_JS(void, twinkiss_js_persist, (), {
    Module.twinkissWrites = (Module.twinkissWrites || 0) + 1;
    if (Module.twinkissSyncing) return;
    const run = function() {
        Module.twinkissSyncing = true;
        const covered = Module.twinkissWrites;
        Module.twinkissWrites = 0;
        FS.syncfs(
            false, function(err) {
                if (err) console.warn("twinkiss: saving to the browser store failed: " + err);
                Module._twinkiss_synced(0, err ? 0 : 1, err ? 0 : covered);
                if (Module.twinkissWrites > 0)
                    run();
                else
                    Module.twinkissSyncing = false;
            });
    };
    run();
});

EM_JS(void, twinkiss_js_mount, (const char* dir), {
    const path = UTF8ToString(dir);
    try {
        FS.mkdir(path);
    } catch (e) {
    }
    FS.mount(IDBFS, {}, path);
    FS.syncfs(
        true, function(err) {
            if (err) console.warn("twinkiss: reading the browser store failed: " + err);
            Module._twinkiss_synced(1, err ? 0 : 1, 0);
        });
});

void WebFileLayer::Mount(const std::string& dir) { twinkiss_js_mount(dir.c_str()); }
bool WebFileLayer::Loaded() { return loaded; }
bool WebFileLayer::Persisted() { return pendingSyncs == 0; }

bool WebFileLayer::SyncDir(const std::string&) {
    // The write is complete in memory; what remains is the copy into the browser's store.
    ++pendingSyncs;
    twinkiss_js_persist();
    return true;
}

bool WebFileLayer::Remove(const std::string& path) {
    if (!FileLayer::Remove(path)) return false;
    SyncDir(DirectoryOf(path));
    return true;
}

WebFileLayer& WebFileLayer::Instance() {
    static WebFileLayer layer;
    return layer;
}
