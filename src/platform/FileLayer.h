#pragma once
// The few file operations the preference store needs, behind an interface so
// tests can make any one of them fail. The default layer is plain POSIX.
#include <cstddef>
#include <string>
#include <string_view>

class FileLayer {
  public:
    virtual ~FileLayer() = default;

    enum class ReadResult { Ok, Missing, Error };
    // Reads a whole file of at most maxSize bytes (larger counts as an error).
    virtual ReadResult Read(const std::string& path, std::string& out, size_t maxSize);
    virtual bool Exists(const std::string& path);

    // Creates or truncates a file for writing; -1 on failure.
    virtual int Open(const std::string& path);
    virtual bool Write(int handle, const void* data, size_t size);
    virtual bool Sync(int handle);
    virtual bool Close(int handle);
    virtual bool Rename(const std::string& from, const std::string& to);
    virtual bool SyncDir(const std::string& dir);
    virtual bool Remove(const std::string& path);

    // The text of the last failed operation's system error.
    virtual std::string LastError() const { return lastError; }

    static FileLayer& Posix();

  protected:
    std::string lastError;
};

// Replaces `path` with `bytes` so that a crash at any moment leaves either the
// old or the new file: write a temporary file beside it, fsync, rename over the
// old one, fsync the folder. On failure `error` says which step failed and the
// old file is untouched.
bool WriteFileAtomic(FileLayer& files, const std::string& path, std::string_view bytes, std::string& error);

std::string DirectoryOf(const std::string& path);
