// Writes through the preference store as fast as it can, one "frame" at a time,
// and prints each frame number to stdout once that frame's flush returned. The
// kill test SIGKILLs it at random moments and checks what it left behind.
#include "platform/Log.h"
#include "platform/Prefs.h"

#include <cstdio>
#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s STORE_FILE CRYPTO_KEY\n", argv[0]);
        return 64;
    }
    Log::SetEcho(false);
    PrefStore store(argv[1]);
    store.SetCryptoKey(argv[2]);
    if (!store.SetAsidePath().empty()) {
        std::fprintf(stderr, "store file did not load: %s\n", store.SetAsidePath().c_str());
        return 2;
    }
    int frame = store.GetInt("frame");
    for (;;) {
        ++frame;
        store.SetInt("frame", frame);
        store.SetInt("v" + std::to_string(frame % 50), frame);
        store.SetDouble("half", frame * 0.5);
        store.SetBool("odd", frame % 2 == 1);
        store.EndFrame();
        if (store.Dirty()) {
            std::fprintf(stderr, "flush failed at frame %d\n", frame);
            return 3;
        }
        std::string line = std::to_string(frame) + "\n";
        if (write(STDOUT_FILENO, line.data(), line.size()) != ssize_t(line.size())) return 4;
    }
}
