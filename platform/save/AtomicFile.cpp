#include "platform/save/AtomicFile.h"

#include "platform/core/Log.h"
#include "platform/time/Clock.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>
#include <vector>

namespace plat {

namespace {

std::string ErrnoText(int err) {
    return std::strerror(err);
}

std::string FolderOf(const std::string& path) {
    std::string dir = std::filesystem::path(path).parent_path().string();
    return dir.empty() ? "." : dir;
}

bool WriteAll(int fd, std::string_view bytes) {
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= size_t(n);
    }
    return true;
}

} // namespace

bool SyncFolder(const std::string& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        Log::Error("cannot open folder " + dir + " to flush it: " + ErrnoText(errno));
        return false;
    }
    bool ok = ::fsync(fd) == 0;
    if (!ok)
        Log::Error("cannot flush folder " + dir + ": " + ErrnoText(errno));
    ::close(fd);
    return ok;
}

namespace {

// Opens the temporary file that will hold the new bytes. When it already exists (the backup
// being retired, or a leftover of an interrupted write) its blocks are overwritten in place:
// freeing a file's blocks and allocating new ones costs more than writing the bytes (with
// online discard, every freed extent is also discarded on the device). A file that is
// not ours alone (another hard link, another owner, not a regular file) is replaced by a
// fresh one instead, so that writing never changes what another name holds.
int OpenTemporary(const std::string& tmp, bool& overwrites) {
    overwrites = false;
    // Private to the player (the save holds an e-mail address); never through a planted link.
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        if (errno != ELOOP)
            return -1;
        ::unlink(tmp.c_str());
        return ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1 ||
        st.st_uid != ::geteuid()) {
        ::close(fd);
        ::unlink(tmp.c_str());
        return ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    }
    if ((st.st_mode & 07777) != 0600)
        ::fchmod(fd, 0600);
    overwrites = st.st_size > 0;
    return fd;
}

} // namespace

bool WriteFileAtomically(const std::string& path, std::string_view bytes,
                         const std::string& backupPath, int* failedErrno) {
    const std::string tmp = path + ".tmp";
    const std::string dir = FolderOf(path);
    struct stat current {};
    // Without a file to replace, the backup is the only copy left: it stays.
    const bool replaces = !backupPath.empty() && ::lstat(path.c_str(), &current) == 0;
    // The backup about to be superseded becomes the temporary file and takes the new bytes.
    // From here until the new backup is linked there is no backup, but the main file is intact
    // throughout.
    bool retired = false;
    if (replaces) {
        retired = ::rename(backupPath.c_str(), tmp.c_str()) == 0;
        if (!retired && errno != ENOENT)
            Log::Warning("cannot reuse the old backup " + backupPath + ": " + ErrnoText(errno));
    }
    // The file being replaced becomes the backup.
    auto keepBackup = [&] {
        if (!replaces)
            return;
        if (!retired)
            ::unlink(backupPath.c_str()); // it could not be reused: replaced as a whole
        if (::link(path.c_str(), backupPath.c_str()) != 0 && errno != ENOENT)
            Log::Warning("cannot keep a backup of " + path + ": " + ErrnoText(errno));
    };
    auto failed = [&](const std::string& what, int fd) {
        const int err = errno;
        Log::Error(what + ": " + ErrnoText(err));
        if (failedErrno)
            *failedErrno = err;
        if (fd >= 0)
            ::close(fd);
        ::unlink(tmp.c_str());
        // The old backup may be gone or partly overwritten: the intact file is the backup now.
        if (retired)
            keepBackup();
        return false;
    };
    bool overwrites = false;
    int fd = OpenTemporary(tmp, overwrites);
    if (fd < 0)
        return failed("cannot create " + tmp, fd);
    // Blocks are overwritten only under a name no reader takes: the rename that retired them
    // must be on disk first, or after a power cut the backup could hold part of the new bytes.
    if (overwrites && !SyncFolder(dir))
        return failed("cannot write " + tmp, fd);
    if (!WriteAll(fd, bytes) || ::ftruncate(fd, off_t(bytes.size())) != 0 || ::fsync(fd) != 0)
        return failed("cannot write " + tmp, fd);
    if (::close(fd) != 0)
        return failed("cannot write " + tmp, -1);
    keepBackup();
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        const int err = errno;
        Log::Error("cannot replace " + path + ": " + ErrnoText(err));
        if (failedErrno)
            *failedErrno = err;
        ::unlink(tmp.c_str());
        return false;
    }
    return SyncFolder(dir);
}

std::string MoveAside(const std::string& path) {
    DateTime now = Clock::Current().Now();
    char stamp[80];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", now.Year(), now.Month(),
                  now.Day(), now.Hour(), now.Minute(), now.Second());
    std::string base = path + ".damaged-" + stamp;
    std::string target = base;
    std::error_code ec;
    for (int i = 2; std::filesystem::exists(target, ec); ++i)
        target = base + "-" + std::to_string(i);
    if (::rename(path.c_str(), target.c_str()) != 0) {
        Log::Error("cannot move " + path + " aside: " + ErrnoText(errno));
        return {};
    }
    SyncFolder(FolderOf(path));
    return target;
}

} // namespace plat
