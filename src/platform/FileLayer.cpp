/*
 * Does whole-file reads, raw descriptor writes and crash-resistant replacement of a file through
 * POSIX calls. Operations signal failure by their return value and leave the reason in one shared
 * string, which the next failure overwrites, so callers copy it at once. The replacement routine
 * goes through the virtual methods in a fixed order: open a temporary file, write, sync, close,
 * rename, then sync the folder.
 */
#include "platform/FileLayer.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
std::string ErrnoText(const char* what, const std::string& path) {
    return std::string(what) + " '" + path + "': " + std::strerror(errno);
}
} // namespace

FileLayer::ReadResult FileLayer::Read(const std::string& path, std::string& out, size_t maxSize) {
    out.clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // An absent file is an ordinary outcome, so the stored error text stays as it was.
        if (errno == ENOENT) return ReadResult::Missing;
        lastError = ErrnoText("cannot open", path);
        return ReadResult::Error;
    }
    char buffer[16384];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            // A signal interrupted the read before any data arrived; nothing is lost by asking
            // again.
            if (errno == EINTR) continue;
            lastError = ErrnoText("cannot read", path);
            ::close(fd);
            return ReadResult::Error;
        }
        if (n == 0) break;
        // Checked before appending, so out never exceeds maxSize. With a limit of 20000, chunks of
        // 16384 and 3616 bytes pass, and one more byte fails. After an error, out may still hold
        // the earlier chunks.
        if (out.size() + size_t(n) > maxSize) {
            lastError = "file '" + path + "' is larger than " + std::to_string(maxSize) + " bytes";
            ::close(fd);
            return ReadResult::Error;
        }
        out.append(buffer, size_t(n));
    }
    ::close(fd);
    return ReadResult::Ok;
}

bool FileLayer::Exists(const std::string& path) {
    struct stat st;
    // lstat does not follow links, so a symbolic link counts as existing even if its target is
    // gone.
    return ::lstat(path.c_str(), &st) == 0;
}

int FileLayer::Open(const std::string& path) {
    // Truncation discards leftovers of an earlier attempt; mode 0600 lets just the owner read and
    // write a newly created file.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) lastError = ErrnoText("cannot create", path);
    return fd;
}

bool FileLayer::Write(int handle, const void* data, size_t size) {
    auto* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::write(handle, p, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            lastError = std::string("write failed: ") + std::strerror(errno);
            return false;
        }
        // write may accept fewer bytes than asked; go on from the first unwritten one.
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
    if (!ok) lastError = ErrnoText("cannot fsync folder", dir);
    ::close(fd);
    return ok;
}

bool FileLayer::Remove(const std::string& path) {
    // A file that is already absent counts as removed.
    if (::unlink(path.c_str()) == 0 || errno == ENOENT) return true;
    lastError = ErrnoText("cannot remove", path);
    return false;
}

FileLayer& FileLayer::Posix() {
    static FileLayer layer;
    return layer;
}

// Gives "a/b" for "a/b/c", "." for a bare name and "/" for "/c", so the result can always be
// opened as a folder.
std::string DirectoryOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool WriteFileAtomic(FileLayer& files, const std::string& path, std::string_view bytes, std::string& error) {
    // The temporary file sits in the same folder because rename cannot cross file systems.
    const std::string temp = path + ".tmp";
    int fd = files.Open(temp);
    if (fd < 0) {
        error = files.LastError();
        return false;
    }
    // The data must be on disk before the rename; otherwise a crash could leave the new name
    // pointing at incomplete content.
    bool ok = files.Write(fd, bytes.data(), bytes.size()) && files.Sync(fd);
    // Copied before Close, which could replace the text with its own error.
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
        // The cause is already in error, so a failure of this cleanup cannot hide it.
        files.Remove(temp);
        return false;
    }
    // The rename is only durable once the folder entry is on disk.
    if (!files.SyncDir(DirectoryOf(path))) {
        error = files.LastError();
        return false;
    }
    return true;
}
