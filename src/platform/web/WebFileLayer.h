#pragma once
// The browser keeps files in memory; they last only once copied into the
// browser's own store (IndexedDB). This layer does that copy where a native
// file system would make the folder entry durable, so a store write counts as
// saved only when the browser has it.
#include "platform/FileLayer.h"

class WebFileLayer : public FileLayer {
  public:
    // Mounts the persistent folder and starts loading it; the game may start
    // once Loaded() is true.
    static void Mount(const std::string& dir);
    static bool Loaded();
    // True when every write so far has reached the browser's store.
    static bool Persisted();

    bool SyncDir(const std::string& dir) override;
    // A removed file is gone for good only once the store has lost it too.
    bool Remove(const std::string& path) override;
    static WebFileLayer& Instance();
};
