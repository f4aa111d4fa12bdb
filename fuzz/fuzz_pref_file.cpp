// The whole-file reader. The first input byte picks what the rest is:
//   0: a store file as found on disk, read by the format reader;
//   1: a plaintext table, sealed with the real key first, so the fuzzer gets
//      past authentication into the table decoder;
//   2: a store file loaded through PrefStore over an in-memory file layer,
//      exercising the set-aside path.
#include "platform/Log.h"
#include "platform/Prefs.h"

#include <cstdlib>
#include <cstring>

namespace {
const PrefFormat::Key& FuzzKey() {
    static const PrefFormat::Key key = PrefFormat::DeriveKey("fuzzkeyabcdefghijkl");
    return key;
}

class MemoryFiles : public FileLayer {
  public:
    std::string content;
    bool present = true;
    std::string renamedTo;
    ReadResult Read(const std::string&, std::string& out, size_t maxSize) override {
        if (!present) return ReadResult::Missing;
        if (content.size() > maxSize) return ReadResult::Error;
        out = content;
        return ReadResult::Ok;
    }
    bool Exists(const std::string&) override { return false; }
    int Open(const std::string&) override { return -1; }
    bool Rename(const std::string&, const std::string& to) override {
        renamedTo = to;
        present = false;
        return true;
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (Log::SetEcho(false), true);
    (void)quiet;
    if (size == 0) return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    PrefTable table;
    std::string error;
    switch (data[0] % 3) {
    case 0:
        PrefFormat::ReadFile(rest, FuzzKey(), table, error);
        break;
    case 1: {
        const std::string file = PrefFormat::SealFile(rest, FuzzKey());
        PrefTable direct;
        std::string ignored;
        const bool decodes = PrefFormat::DecodeTable(rest, direct, ignored);
        // Sealing must be transparent: the file reads exactly when the table decodes.
        if (PrefFormat::ReadFile(file, FuzzKey(), table, error) != decodes) std::abort();
        break;
    }
    case 2: {
        MemoryFiles files;
        files.content.assign(rest);
        PrefStore store("/fuzz/prefs.bin", &files);
        store.SetCryptoKey("fuzzkeyabcdefghijkl");
        // A file that did not load is set aside and the store is empty.
        if (!store.SetAsidePath().empty() && !store.All().empty()) std::abort();
        if (store.SetAsidePath().empty() && files.renamedTo.size()) std::abort();
        break;
    }
    }
    Log::Clear();
    return 0;
}
