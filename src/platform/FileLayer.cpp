/*
 * Does file work through raw POSIX calls, turning each failure into a return value plus a sentence
 * in lastError. WriteFileAtomic chains the operations through the FileLayer it is handed: Open a
 * temporary file, Write, Sync if durable, Close, Rename, then SyncDir on the folder. Failures
 * before the rename takes effect end in Remove of the temporary file. lastError keeps just the
 * latest failure, so its text has to be copied before another operation can replace it.
 */
#include "platform/FileLayer.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Reads errno, so it has to run before any cleanup call that could change it.
std::string ErrnoText(const char* what, const std::string& path) {
    return std::string(what) + " '" + path + "': " + std::strerror(errno);
}
} // namespace

FileLayer::ReadResult FileLayer::Read(const std::string& path, std::string& out, size_t maxSize) {
    out.clear();
    // O_NOFOLLOW guards just the last part of the path; a link there fails with ELOOP, which gets
    // its own message below.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0) {
        if (errno == ENOENT) return ReadResult::Missing;
        lastError = errno == ELOOP ? "'" + path + "' is a symbolic link (links in the data folder are not followed)"
                                   : ErrnoText("cannot open", path);
        return ReadResult::Error;
    }
    struct stat st;
    // Checks the opened descriptor, not the path, so the file tested is the one read even if the
    // name is replaced meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        lastError = "'" + path + "' is not a regular file";
        ::close(fd);
        return ReadResult::Error;
    }
    auto tooLarge = [&] {
        lastError = "file '" + path + "' is larger than " + std::to_string(maxSize) + " bytes";
        ::close(fd);
        out.clear();
        return ReadResult::TooLarge;
    };
    // Refuses by the reported size before reading anything. The loop counts again: with maxSize
    // 20000, a first read of 16384 fits, but 4000 more would make 20384 and is refused. Exactly
    // 20000 passes.
    if (uint64_t(st.st_size) > maxSize) return tooLarge();
    char buffer[16384];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            lastError = ErrnoText("cannot read", path);
            ::close(fd);
            out.clear();
            return ReadResult::Error;
        }
        if (n == 0) break;
        if (out.size() + size_t(n) > maxSize) return tooLarge(); // it grew meanwhile
        out.append(buffer, size_t(n));
    }
    ::close(fd);
    return ReadResult::Ok;
}

bool FileLayer::Exists(const std::string& path) {
    struct stat st;
    // lstat looks at the link itself, so a link whose target is gone still counts as existing.
    return ::lstat(path.c_str(), &st) == 0;
}

int FileLayer::Open(const std::string& path) {
    // O_EXCL makes the open fail when the name is taken, so an existing file is never opened or
    // truncated. It also guards the second attempt below.
    constexpr int FLAGS = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::open(path.c_str(), FLAGS, 0600);
    if (fd < 0 && errno == EEXIST) {
        struct stat st;
        if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
            lastError = "'" + path + "' is a symbolic link; the game does not write through links in its data folder";
            return -1;
        }
        if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
            lastError = "'" + path + "' is in the way and is not a regular file";
            return -1;
        }
        // A regular file left by a write that was cut short: its old bytes are no use.
        if (::unlink(path.c_str()) == 0 || errno == ENOENT) fd = ::open(path.c_str(), FLAGS, 0600);
    }
    if (fd < 0) lastError = ErrnoText("cannot create", path);
    return fd;
}

bool FileLayer::Write(int handle, const void* data, size_t size) {
    auto* p = static_cast<const char*>(data);
    while (size > 0) {
        // write may take fewer bytes than asked: if 4096 of 10000 go out, the loop continues with
        // the remaining 5904. Size 0 succeeds without a call.
        ssize_t n = ::write(handle, p, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            lastError = std::string("write failed: ") + std::strerror(errno);
            return false;
        }
        p += n;
        size -= size_t(n);
    }
    return true;
}

bool FileLayer::Sync(int handle) {
    if (::fsync(handle) == 0) return true;
    lastError = std::string("fsync failed: ") + std::strerror(errno);
    return false;
}

bool FileLayer::Close(int handle) {
    if (::close(handle) == 0) return true;
    lastError = std::string("close failed: ") + std::strerror(errno);
    return false;
}

bool FileLayer::Rename(const std::string& from, const std::string& to) {
    if (::rename(from.c_str(), to.c_str()) == 0) return true;
    lastError = ErrnoText("cannot rename", from) + " to '" + to + "'";
    return false;
}

bool FileLayer::SyncDir(const std::string& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        lastError = ErrnoText("cannot open folder", dir);
        return false;
    }
    bool ok = ::fsync(fd) == 0;
    // The message is built before close, which may overwrite errno.
    if (!ok) lastError = ErrnoText("cannot fsync folder", dir);
    ::close(fd);
    return ok;
}

bool FileLayer::Remove(const std::string& path) {
    // A file already gone counts as removed.
    if (::unlink(path.c_str()) == 0 || errno == ENOENT) return true;
    lastError = ErrnoText("cannot remove", path);
    return false;
}

FileLayer& FileLayer::Posix() {
    static FileLayer layer;
    return layer;
}

std::string DirectoryOf(const std::string& path) {
    // "data/prefs" gives "data", "prefs" gives "." and "/prefs" gives "/".
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool WriteFileAtomic(FileLayer& files, const std::string& path, std::string_view bytes, std::string& error,
                     bool durable) {
    const std::string temp = path + ".tmp";
    int fd = files.Open(temp);
    if (fd < 0) {
        error = files.LastError();
        return false;
    }
    bool ok = files.Write(fd, bytes.data(), bytes.size()) && (!durable || files.Sync(fd));
    // Saved before Close, whose own failure would replace the text; the first error is the one
    // reported.
    if (!ok) error = files.LastError();
    // A failed close can mean the data never reached the disk: treat it as a failed write.
    if (!files.Close(fd) && ok) {
        ok = false;
        error = files.LastError();
    }
    if (ok && !files.Rename(temp, path)) {
        ok = false;
        error = files.LastError();
    }
    if (!ok) {
        files.Remove(temp);
        return false;
    }
    // The rename is only durable once the folder entry is on disk.
    if (durable && !files.SyncDir(DirectoryOf(path))) {
        error = files.LastError();
        return false;
    }
    return true;
}
