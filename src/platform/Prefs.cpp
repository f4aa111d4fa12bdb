/*
 * Keeps typed preference values in a map in memory and mirrors them to one encrypted file. Going
 * out, the map is encoded to bytes, sealed with a key hashed from text, and handed to the file
 * layer as a whole; coming in, the same steps run backwards and the first one that fails rejects
 * the file. The store loads lazily: until a key is set its accessors work on memory alone, and the
 * first load then merges those early values over the file's. Setters only mark the table as
 * changed, and Save decides whether anything must be written and whether it must be synced.
 */
#include "platform/Prefs.h"

#include "platform/Log.h"
#include "platform/Resources.h"

#include <sodium.h>

#include <cstdio>
#include <cstring>
#include <ctime>

namespace {
enum : uint8_t { TYPE_INT = 1, TYPE_BOOL = 2, TYPE_DOUBLE = 3 };

// The static makes this run once per process, on first use. sodium_init returns 1 when the library
// was already initialised, so only a negative result counts as failure.
void EnsureSodium() {
    static const bool ready = [] {
        if (sodium_init() < 0) {
            Log::Error("preference store: libsodium failed to initialise");
            return false;
        }
        return true;
    }();
    (void)ready;
}

void PutU16(std::string& out, uint16_t v) {
    out.push_back(char(v & 0xff));
    out.push_back(char(v >> 8));
}
// Low byte first whatever the machine's own byte order: 0x01020304 is stored as 04 03 02 01.
void PutU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(char((v >> (8 * i)) & 0xff));
}
void PutU64(std::string& out, uint64_t v) {
    for (int i = 0; i < 8; ++i)
        out.push_back(char((v >> (8 * i)) & 0xff));
}

// Every read checks what is left, so no input can read past the end.
struct Reader {
    const unsigned char* p;
    size_t left;
    // Compares n with what is left instead of computing p + n first, so a huge length cannot form
    // a pointer outside the buffer. On failure neither p nor left moves.
    bool Bytes(size_t n, const unsigned char*& out) {
        if (n > left) return false;
        out = p;
        p += n;
        left -= n;
        return true;
    }
    bool U8(uint8_t& v) {
        const unsigned char* b;
        if (!Bytes(1, b)) return false;
        v = b[0];
        return true;
    }
    bool U16(uint16_t& v) {
        const unsigned char* b;
        if (!Bytes(2, b)) return false;
        v = uint16_t(b[0] | (b[1] << 8));
        return true;
    }
    bool U32(uint32_t& v) {
        const unsigned char* b;
        if (!Bytes(4, b)) return false;
        // Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more
        // shifted by 24 would not fit.
        v = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
        return true;
    }
    bool U64(uint64_t& v) {
        const unsigned char* b;
        if (!Bytes(8, b)) return false;
        v = 0;
        // Starts from the highest byte, since each round pushes what was read before up by 8 bits.
        for (int i = 7; i >= 0; --i)
            v = (v << 8) | b[i];
        return true;
    }
};

// Local time to the second, so two calls within one second give the same text; SetAside adds a
// counter for that case.
std::string TimeStamp() {
    std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &parts);
    return text;
}
} // namespace

namespace PrefFormat {
// The same text gives the same key on every run, which is what lets a later run open the file.
// Changing the context string changes every key, and files written before would no longer
// authenticate.
Key DeriveKey(std::string_view text) {
    EnsureSodium();
    // A fixed context keys the hash so this key is never the plain hash of the text.
    static const char CONTEXT[] = "twinkiss.prefs.v1";
    // The terminating null is left out of the hash key, hence the minus one here and in the call
    // below.
    static_assert(sizeof CONTEXT - 1 >= crypto_generichash_KEYBYTES_MIN);
    Key key{};
    crypto_generichash(key.data(), key.size(), reinterpret_cast<const unsigned char*>(text.data()),
                       text.size(), reinterpret_cast<const unsigned char*>(CONTEXT), sizeof CONTEXT - 1);
    return key;
}

// The map is sorted, so equal tables encode to equal bytes. An int under a 5-byte key takes 1 + 2
// + 5 + 4 = 12 bytes, so a table with that one entry is 16 bytes with its count.
std::string EncodeTable(const PrefTable& table) {
    std::string out;
    out.reserve(8 + table.size() * 24);
    PutU32(out, uint32_t(table.size()));
    for (const auto& [name, value] : table) {
        out.push_back(char(std::holds_alternative<int>(value)    ? TYPE_INT
                           : std::holds_alternative<bool>(value) ? TYPE_BOOL
                                                                 : TYPE_DOUBLE));
        // Fits 16 bits because Set and DecodeTable both refuse keys above MAX_KEY_LENGTH.
        PutU16(out, uint16_t(name.size()));
        out.append(name);
        if (auto* i = std::get_if<int>(&value)) {
            PutU32(out, uint32_t(*i));
        } else if (auto* b = std::get_if<bool>(&value)) {
            out.push_back(*b ? 1 : 0);
        } else {
            uint64_t bits = 0;
            double d = std::get<double>(value);
            // Copies the bit pattern rather than converting the number, so every double,
            // infinities and NaN included, comes back bit for bit.
            std::memcpy(&bits, &d, sizeof bits);
            PutU64(out, bits);
        }
    }
    return out;
}

namespace {
// An entry's value of its type: 1 when read, 0 for a bad value, -1 for a type there is none of.
int ReadValue(Reader& in, uint8_t type, PrefValue& value) {
    switch (type) {
    case TYPE_INT: {
        uint32_t v = 0;
        value = 0;
        if (!in.U32(v)) return 0;
        value = int(int32_t(v));
        return 1;
    }
    case TYPE_BOOL: {
        uint8_t v = 0;
        // Bytes other than 0 and 1 are refused, so each bool has exactly one encoding.
        const bool ok = in.U8(v) && v <= 1;
        value = v == 1;
        return ok ? 1 : 0;
    }
    case TYPE_DOUBLE: {
        uint64_t bits = 0;
        const bool ok = in.U64(bits);
        double d;
        std::memcpy(&d, &bits, sizeof d);
        value = d;
        return ok ? 1 : 0;
    }
    default:
        return -1;
    }
}
} // namespace

// Stops at the first fault with its reason in error. Entries decoded before the fault stay in out,
// so a caller that goes on after false has to clear it, as Load does.
bool DecodeTable(std::string_view bytes, PrefTable& out, std::string& error) {
    out.clear();
    Reader in{reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()};
    uint32_t count;
    if (!in.U32(count)) {
        error = "table too short";
        return false;
    }
    // The smallest entry is 4 bytes (type, length, a bool): a larger count is a lie.
    if (count > in.left / 4) {
        error = "table claims " + std::to_string(count) + " entries in " + std::to_string(in.left) + " bytes";
        return false;
    }
    for (uint32_t n = 0; n < count; ++n) {
        uint8_t type;
        uint16_t length;
        const unsigned char* name;
        if (!in.U8(type) || !in.U16(length) || !in.Bytes(length, name)) {
            error = "entry " + std::to_string(n) + " is cut short";
            return false;
        }
        if (length > MAX_KEY_LENGTH) {
            error = "entry " + std::to_string(n) + " has a key of " + std::to_string(length) + " bytes";
            return false;
        }
        PrefValue value;
        if (const int read = ReadValue(in, type, value); read <= 0) {
            error = "entry " + std::to_string(n) +
                    (read < 0 ? " has unknown type " + std::to_string(type) : std::string(" has a bad value"));
            return false;
        }
        // emplace does not overwrite, so a false second means the key was already there.
        if (!out.emplace(std::string(reinterpret_cast<const char*>(name), length), value).second) {
            error = "entry " + std::to_string(n) + " repeats a key";
            return false;
        }
    }
    if (in.left != 0) {
        error = std::to_string(in.left) + " stray bytes after the table";
        return false;
    }
    return true;
}

// The output is header, ciphertext, tag: a 16-byte table gives 32 + 16 + 16 = 64 bytes. A new
// nonce is drawn for each call because one key seals many files and a nonce must not repeat under
// it.
std::string SealFile(std::string_view plaintext, const Key& key) {
    EnsureSodium();
    std::string out;
    out.append(MAGIC, sizeof MAGIC);
    PutU32(out, VERSION);
    unsigned char nonce[crypto_aead_xchacha20poly1305_ietf_NPUBBYTES];
    static_assert(sizeof nonce == HEADER_SIZE - 8);
    randombytes_buf(nonce, sizeof nonce);
    out.append(reinterpret_cast<const char*>(nonce), sizeof nonce);
    // Grown to full size before the pointer below is taken, since a later growth could move the
    // buffer away from under it.
    out.resize(HEADER_SIZE + plaintext.size() + TAG_SIZE);
    auto* header = reinterpret_cast<unsigned char*>(out.data());
    unsigned long long written = 0;
    // The header goes in as additional data: it stays readable, but changing any of its bytes
    // makes decryption fail. The nonce is read from its place in the header, after the 8 bytes of
    // magic and version.
    crypto_aead_xchacha20poly1305_ietf_encrypt(
        header + HEADER_SIZE, &written, reinterpret_cast<const unsigned char*>(plaintext.data()),
        plaintext.size(), header, HEADER_SIZE, nullptr, header + 8, key.data());
    out.resize(HEADER_SIZE + size_t(written));
    return out;
}

bool OpenFile(std::string_view file, const Key& key, std::string& plaintext, std::string& error) {
    EnsureSodium();
    static_assert(TAG_SIZE == crypto_aead_xchacha20poly1305_ietf_ABYTES);
    // Has to come first: the magic and version reads below rely on it, and so does the subtraction
    // that sizes plaintext. The smallest accepted file is 48 bytes, with an empty plaintext.
    if (file.size() < HEADER_SIZE + TAG_SIZE) {
        error = "too short (" + std::to_string(file.size()) + " bytes)";
        return false;
    }
    if (std::memcmp(file.data(), MAGIC, sizeof MAGIC) != 0) {
        error = "not a preference file";
        return false;
    }
    Reader versionReader{reinterpret_cast<const unsigned char*>(file.data()) + 4, 4};
    uint32_t version = 0;
    versionReader.U32(version);
    // Checked before decrypting so that another format version is reported as such and not as a
    // damaged file.
    if (version != VERSION) {
        error = "unsupported version " + std::to_string(version);
        return false;
    }
    auto* header = reinterpret_cast<const unsigned char*>(file.data());
    plaintext.resize(file.size() - HEADER_SIZE - TAG_SIZE);
    unsigned long long length = 0;
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(
            reinterpret_cast<unsigned char*>(plaintext.data()), &length, nullptr, header + HEADER_SIZE,
            file.size() - HEADER_SIZE, header, HEADER_SIZE, header + 8, key.data()) != 0) {
        // The buffer was already sized for the result; emptying it keeps a caller from taking its
        // contents for a decrypted table.
        plaintext.clear();
        error = "does not authenticate (damaged, tampered with or written with another key)";
        return false;
    }
    plaintext.resize(size_t(length));
    return true;
}

bool ReadFile(std::string_view file, const Key& key, PrefTable& out, std::string& error) {
    std::string plaintext;
    if (!OpenFile(file, key, plaintext, error)) return false;
    return DecodeTable(plaintext, out, error);
}
} // namespace PrefFormat

PrefStore::PrefStore(std::string path, FileLayer* files) { Configure(std::move(path), files); }

PrefStore::~PrefStore() {
    if ((dirty || unsynced) && keySet) Save();
}

// The flush comes first because Save writes to the current path through the current file layer.
// The crypto key is kept, so the next access loads the new file with it.
void PrefStore::Configure(std::string newPath, FileLayer* newFiles) {
    if ((dirty || unsynced) && keySet) Save();
    path = std::move(newPath);
    files = newFiles ? newFiles : &FileLayer::Posix();
    table.clear();
    loaded = dirty = unsynced = syncAtEndOfFrame = false;
    failedWrites = 0;
    setAside.clear();
    readProblem.clear();
}

const std::string& PrefStore::Path() {
    if (path.empty()) path = Paths::DataDir() + "/prefs.bin";
    return path;
}

void PrefStore::SetCryptoKey(std::string_view text) {
    PrefFormat::Key newKey = PrefFormat::DeriveKey(text);
    if (keySet && newKey == key) return;
    // A key alone is not enough: after Configure the key is still set but nothing is loaded, and a
    // different key must then open the new file instead of replacing it with an empty table.
    const bool rekey = keySet && loaded;
    key = newKey;
    keySet = true;
    if (rekey) {
        dirty = true; // the next flush writes the file under the new key
    } else {
        Load();
    }
}

// Called at the start of each accessor, so the file is read on first use once there is a key.
// Without one, the accessor carries on with the table in memory.
void PrefStore::EnsureUsable() {
    if (keySet) {
        if (!loaded) Load();
    } else if (!warnedNoKey) {
        warnedNoKey = true;
        Log::Warning("preference store used before its crypto key was set; values stay in memory until then");
    }
}

void PrefStore::Load() {
    if (!files) files = &FileLayer::Posix();
    // Set before reading, so a failed load is not tried again on every access.
    loaded = true;
    setAside.clear();
    readProblem.clear();
    // Values set before the key existed win over the file.
    PrefTable early = std::move(table);
    table.clear();
    std::string bytes, error;
    switch (files->Read(Path(), bytes, PrefFormat::MAX_FILE_SIZE)) {
    case FileLayer::ReadResult::Missing:
        break;
    case FileLayer::ReadResult::Error:
        // What it holds is unknown (likely the player's progress): keep it, write nothing over it.
        readProblem = files->LastError();
        Log::Warning("preference store: " + readProblem +
                     "; the game runs on defaults and keeps that file as it is (nothing is saved this run)");
        break;
    case FileLayer::ReadResult::TooLarge:
        SetAside(files->LastError());
        break;
    case FileLayer::ReadResult::Ok:
        if (!PrefFormat::ReadFile(bytes, key, table, error)) {
            // Decoding may have stopped halfway; the game gets defaults, not part of a bad table.
            table.clear();
            SetAside(error);
        }
        break;
    }
    // If the file holds a = 5 and b = 2 and a was set to 9 before the key, the result is a = 9 and
    // b = 2, marked dirty so the next flush writes it.
    for (auto& [name, value] : early)
        table[name] = value;
    dirty = !early.empty();
}

void PrefStore::SetAside(const std::string& why) {
    const std::string base = Path() + ".bad-" + TimeStamp();
    std::string target = base;
    // The first name that is taken leads to the suffix "-2", so a file set aside in the same
    // second is not replaced.
    for (int n = 2; files->Exists(target) && n < 10000; ++n)
        target = base + "-" + std::to_string(n);
    if (files->Rename(Path(), target)) {
        setAside = target;
        Log::Warning("preference store: " + Path() + " " + why + "; kept it as " + target +
                     " and started from defaults");
    } else {
        Log::Error("preference store: " + Path() + " " + why + " and could not be set aside (" +
                   files->LastError() + "); started from defaults");
    }
}

bool PrefStore::HasKey(std::string_view name) {
    EnsureUsable();
    return table.find(name) != table.end();
}

namespace {
// T comes from the fallback's type and must match the stored type exactly: an int 1 read as a bool
// gives the fallback, not true.
template <class T> T Typed(const PrefTable& table, std::string_view name, T fallback) {
    auto it = table.find(name);
    if (it == table.end()) return fallback;
    if (auto* v = std::get_if<T>(&it->second)) return *v;
    return fallback;
}
} // namespace

int PrefStore::GetInt(std::string_view name, int fallback) {
    EnsureUsable();
    return Typed(table, name, fallback);
}
bool PrefStore::GetBool(std::string_view name, bool fallback) {
    EnsureUsable();
    return Typed(table, name, fallback);
}
double PrefStore::GetDouble(std::string_view name, double fallback) {
    EnsureUsable();
    return Typed(table, name, fallback);
}

void PrefStore::Set(std::string_view name, PrefValue value) {
    EnsureUsable();
    if (name.size() > PrefFormat::MAX_KEY_LENGTH) {
        Log::Error("preference store: key of " + std::to_string(name.size()) + " bytes refused (limit " +
                   std::to_string(PrefFormat::MAX_KEY_LENGTH) + ")");
        return;
    }
    auto it = table.find(name);
    if (it == table.end()) {
        // The lookup above works on the view directly; a string is built only for a new key.
        table.emplace(std::string(name), value);
    } else {
        // Same type and bits: nothing to write (NaN compares unequal and is simply rewritten).
        if (it->second == value) return;
        it->second = value;
    }
    dirty = true;
}

// The argument's type picks the variant alternative here and in the two setters below, and with it
// the type byte in the file.
void PrefStore::SetInt(std::string_view name, int value) { Set(name, value); }
void PrefStore::SetBool(std::string_view name, bool value) { Set(name, value); }
void PrefStore::SetDouble(std::string_view name, double value) { Set(name, value); }

void PrefStore::DeleteKey(std::string_view name) {
    EnsureUsable();
    auto it = table.find(name);
    // Deleting an absent key leaves the table clean, so it causes no write.
    if (it == table.end()) return;
    table.erase(it);
    dirty = true;
}

void PrefStore::DeleteAll() {
    EnsureUsable();
    if (table.empty()) return;
    table.clear();
    dirty = true;
}

// On failure dirty stays set, so the next call, usually the one at the end of the next frame,
// tries again with the values current by then.
bool PrefStore::Save(bool durable) {
    // Must precede the dirty test. After an unsynced write dirty is false, and a durable call
    // would otherwise return true without syncing. A call that is not durable skips this and
    // reports success.
    if (durable && unsynced) dirty = true; // written unsynced before: write it again, synced
    if (!dirty) return true;
    if (!readProblem.empty()) return false; // the file there is kept as it is
    if (!keySet) {
        if (!warnedNoKey) {
            warnedNoKey = true;
            Log::Warning("preference store: no crypto key set; changes stay in memory until then");
        }
        return false;
    }
    EnsureUsable();
    std::string error;
    const std::string file = PrefFormat::SealFile(PrefFormat::EncodeTable(table), key);
    if (!WriteFileAtomic(*files, Path(), file, error, durable)) {
        ++failedWrites;
        // One line per run of failures (and a reminder now and then), not one per frame.
        if (failedWrites == 1 || failedWrites % 1000 == 0)
            Log::Error("preference store: cannot write " + Path() + ": " + error +
                       "; changes kept in memory, retrying at the next flush (attempt " +
                       std::to_string(failedWrites) + ")");
        return false;
    }
    if (failedWrites > 0)
        Log::Info("preference store: " + Path() + " written after " + std::to_string(failedWrites) +
                  " failed attempts");
    failedWrites = 0;
    dirty = false;
    // A write without sync leaves this set, so the next durable Save writes the file once more.
    unsynced = !durable;
    return true;
}

std::optional<PrefValue> PrefStore::Lookup(std::string_view name) {
    EnsureUsable();
    auto it = table.find(name);
    if (it == table.end()) return std::nullopt;
    return it->second;
}

// Returns the live table, not a copy, so later changes to the store show through the reference.
const PrefTable& PrefStore::All() {
    EnsureUsable();
    return table;
}

namespace Prefs {
PrefStore& Store() {
    // Never destroyed: flushing belongs to Quit/Save, not to static destruction order.
    static PrefStore* store = new PrefStore();
    return *store;
}
} // namespace Prefs

std::string PrefValueText(const PrefValue& value) {
    if (auto* i = std::get_if<int>(&value)) return "int " + std::to_string(*i);
    if (auto* b = std::get_if<bool>(&value)) return *b ? "bool true" : "bool false";
    // The longest double takes 24 characters at 17 digits; with the prefix and the null that is
    // 32. Seventeen digits are enough to read the same double back, at the price of 0.1 showing as
    // 0.10000000000000001.
    char text[40];
    std::snprintf(text, sizeof text, "double %.17g", std::get<double>(value));
    return text;
}
