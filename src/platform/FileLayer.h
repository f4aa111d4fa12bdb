#pragma once
// The few file operations the preference store needs, behind an interface so
// tests can make any one of them fail. The default layer is plain POSIX.
#include <cstddef>
#include <string>
#include <string_view>

class FileLayer {
  public:
    virtual ~FileLayer() = default;

    // Error: the file is there but cannot be opened or read (permissions, a failing
    // disk, no descriptors left), or it is no regular file (a link, a pipe, a folder);
    // what it holds is unknown, so it must be kept as it is. TooLarge: it was opened
    // and is larger than any file of its kind, so what it holds is not such a file.
    enum class ReadResult { Ok, Missing, Error, TooLarge };
    // Reads a whole regular file of at most maxSize bytes. Stored files are opened
    // without blocking (a pipe in their place cannot hang the game) and without
    // following a symbolic link.
    virtual ReadResult Read(const std::string& path, std::string& out, size_t maxSize);
    virtual bool Exists(const std::string& path);

    // Creates a new file for writing; -1 on failure. A regular file of that name (left
    // by a write that was cut short) is removed first; a symbolic link or anything
    // else there is refused, so a write never lands outside the data folder.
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
// old or the new file: write a temporary file beside it, rename it over the old
// one. Durable, it also syncs the file before the rename and the folder after it,
// so a power cut keeps the new file too; without, a killed process still leaves a
// whole file (the system holds what was written). On failure `error` says which
// step failed and the old file is untouched.
bool WriteFileAtomic(FileLayer& files, const std::string& path, std::string_view bytes, std::string& error,
                     bool durable = true);

std::string DirectoryOf(const std::string& path);
