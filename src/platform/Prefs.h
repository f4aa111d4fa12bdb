#pragma once
// The encrypted preference store: int, bool and double values under text keys,
// kept in memory and written as one encrypted file. Missing keys read as 0,
// false and 0.0. Changes are written at the end of the frame they were made in
// (EndFrame): a killed process loses nothing. They are synced to the disk (so a
// power cut loses nothing either) where it matters: when asked (a won level),
// when the app goes to the background and when it quits.
//
// File: "TKPS", version (u32 LE), 24-byte nonce, then XChaCha20-Poly1305 of the
// encoded table with the 32 header bytes as additional data. The key is
// BLAKE2b of the crypto key text. A file that does not open with the key is
// renamed aside (<file>.bad-<time>) and the store starts empty. A file that is
// there but cannot be read (permissions, a failing disk, a link or no regular
// file) is left as it is: the game runs on defaults in memory and writes nothing.
#include "platform/Engine.h"
#include "platform/FileLayer.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

using PrefValue = std::variant<int, bool, double>;
using PrefTable = std::map<std::string, PrefValue, std::less<>>;

// The on-disk encoding, public so the fuzz harnesses and tests reach it.
namespace PrefFormat {
constexpr char MAGIC[4] = {'T', 'K', 'P', 'S'};
constexpr uint32_t VERSION = 1;
constexpr size_t HEADER_SIZE = 4 + 4 + 24; // magic, version, nonce
constexpr size_t TAG_SIZE = 16;
constexpr size_t MAX_KEY_LENGTH = 1024;
constexpr size_t MAX_FILE_SIZE = 16u << 20;

using Key = std::array<uint8_t, 32>;
Key DeriveKey(std::string_view text);

// Plaintext table: u32 count, then per entry: u8 type (1 int, 2 bool, 3 double),
// u16 key length, key bytes, value (int32 LE, one byte 0/1, IEEE double LE).
std::string EncodeTable(const PrefTable& table);
// Rejects anything not exactly one well-formed table (duplicates, trailing bytes).
bool DecodeTable(std::string_view bytes, PrefTable& out, std::string& error);

// Whole file with a fresh random nonce.
std::string SealFile(std::string_view plaintext, const Key& key);
bool OpenFile(std::string_view file, const Key& key, std::string& plaintext, std::string& error);
bool ReadFile(std::string_view file, const Key& key, PrefTable& out, std::string& error);
} // namespace PrefFormat

class PrefStore : public EngineSystem {
  public:
    PrefStore() = default;
    explicit PrefStore(std::string path, FileLayer* files = nullptr);
    ~PrefStore() override;

    // Points the store at a file (default: Paths::DataDir() + "/prefs.bin") and a
    // file layer (default: POSIX). Flushes and forgets what was loaded before.
    void Configure(std::string path, FileLayer* files = nullptr);
    const std::string& Path();

    // Loads the file with this key the first time; a later different key
    // re-encrypts the store at the next flush.
    void SetCryptoKey(std::string_view text);
    bool HasCryptoKey() const { return keySet; }

    bool HasKey(std::string_view key);
    // A value stored with another type reads as the default.
    int GetInt(std::string_view key, int fallback = 0);
    bool GetBool(std::string_view key, bool fallback = false);
    double GetDouble(std::string_view key, double fallback = 0.0);
    void SetInt(std::string_view key, int value);
    void SetBool(std::string_view key, bool value);
    void SetDouble(std::string_view key, double value);
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Writes now if anything changed, and durable also syncs what an earlier
    // write left unsynced; true when the disk holds the current values.
    bool Save(bool durable = true);
    bool Dirty() const { return dirty; }
    // The flush at the end of this frame syncs (a won level).
    void SyncAtEndOfFrame() { syncAtEndOfFrame = true; }

    // For the automation driver: one key's typed value, and every key.
    std::optional<PrefValue> Lookup(std::string_view key);
    const PrefTable& All();

    // Set when the last load found a bad file: the name it was moved to.
    const std::string& SetAsidePath() const { return setAside; }
    // Set when the last load found a file it could not read, which it keeps: why.
    const std::string& ReadProblem() const { return readProblem; }

    void EndFrame() override {
        if (Save(syncAtEndOfFrame)) syncAtEndOfFrame = false;
    }
    void Focus(bool focused) override {
        if (!focused) Save(true);
    }
    void Quit() override { Save(true); }

  private:
    void EnsureUsable();
    void Load();
    void SetAside(const std::string& why);
    void Set(std::string_view key, PrefValue value);

    std::string path;
    FileLayer* files = nullptr;
    PrefFormat::Key key{};
    bool keySet = false;
    bool loaded = false;
    bool dirty = false;
    bool unsynced = false; // the file on disk was written but not yet synced
    bool syncAtEndOfFrame = false;
    bool warnedNoKey = false;
    int failedWrites = 0;
    PrefTable table;
    std::string setAside;
    std::string readProblem;
};

namespace Prefs {
// The one store of the process.
PrefStore& Store();
} // namespace Prefs

// Texts for logs and the driver's dumps: "int 5", "bool true", "double 2.5".
std::string PrefValueText(const PrefValue& value);
