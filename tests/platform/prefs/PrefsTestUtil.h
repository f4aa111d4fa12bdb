#pragma once
// A fresh folder per test and a file layer whose operations can be made to fail.
#include "platform/FileLayer.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

class TempFolder {
  public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "twinkiss-prefs-XXXXXX").string();
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        path = mkdtemp(buffer.data());
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string File(const std::string& name) const { return (path / name).string(); }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (auto& entry : std::filesystem::directory_iterator(path))
            names.push_back(entry.path().filename());
        return names;
    }
    std::filesystem::path path;
};

inline std::string ReadBytes(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::string& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

// Fails one chosen operation: once (the next call only) or from then on.
class FaultyFiles : public FileLayer {
  public:
    enum class Op { None, Read, Open, Write, Sync, Close, Rename, SyncDir };
    Op failing = Op::None;
    bool once = false;
    int opens = 0;
    int syncs = 0; // of files and folders

    // An open or read that fails as a file without read permission, a failing disk or
    // a full descriptor table would.
    ReadResult Read(const std::string& p, std::string& out, size_t maxSize) override {
        return Hit(Op::Read) ? ReadResult::Error : FileLayer::Read(p, out, maxSize);
    }
    void Fail(Op op, bool onlyOnce) {
        failing = op;
        once = onlyOnce;
    }
    int Open(const std::string& p) override {
        ++opens;
        return Hit(Op::Open) ? -1 : FileLayer::Open(p);
    }
    bool Write(int h, const void* d, size_t n) override {
        // Half the bytes reach the file before the failure, as a full disk would leave it.
        if (Hit(Op::Write)) return FileLayer::Write(h, d, n / 2), false;
        return FileLayer::Write(h, d, n);
    }
    bool Sync(int h) override { return ++syncs, Hit(Op::Sync) ? false : FileLayer::Sync(h); }
    bool Close(int h) override {
        if (Hit(Op::Close)) return FileLayer::Close(h), false;
        return FileLayer::Close(h);
    }
    bool Rename(const std::string& a, const std::string& b) override {
        return Hit(Op::Rename) ? false : FileLayer::Rename(a, b);
    }
    bool SyncDir(const std::string& d) override {
        return ++syncs, Hit(Op::SyncDir) ? false : FileLayer::SyncDir(d);
    }

  private:
    bool Hit(Op op) {
        if (failing != op) return false;
        lastError = "injected failure";
        if (once) failing = Op::None;
        return true;
    }
};
