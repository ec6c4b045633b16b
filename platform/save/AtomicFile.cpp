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

bool WriteFileAtomically(const std::string& path, std::string_view bytes,
                         const std::string& backupPath, int* failedErrno) {
    auto failed = [&](const std::string& what) {
        const int err = errno;
        Log::Error(what + ": " + ErrnoText(err));
        if (failedErrno)
            *failedErrno = err;
        return false;
    };
    const std::string tmp = path + ".tmp";
    // Private to the player (the save holds an e-mail address); never through a planted link.
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return failed("cannot create " + tmp);
    if (!WriteAll(fd, bytes) || ::fsync(fd) != 0) {
        failed("cannot write " + tmp);
        ::close(fd);
        ::unlink(tmp.c_str());
        return false;
    }
    if (::close(fd) != 0) {
        failed("cannot write " + tmp);
        ::unlink(tmp.c_str());
        return false;
    }
    struct stat current {};
    // Without a file to replace, the backup is the only copy left: it stays.
    if (!backupPath.empty() && ::lstat(path.c_str(), &current) == 0) {
        // The file about to be replaced becomes the backup. Between the unlink and the link
        // there is briefly no backup, but the main file is intact throughout.
        if (::unlink(backupPath.c_str()) != 0 && errno != ENOENT)
            Log::Warning("cannot remove the old backup " + backupPath + ": " + ErrnoText(errno));
        if (::link(path.c_str(), backupPath.c_str()) != 0 && errno != ENOENT)
            Log::Warning("cannot keep a backup of " + path + ": " + ErrnoText(errno));
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        failed("cannot replace " + path);
        ::unlink(tmp.c_str());
        return false;
    }
    return SyncFolder(FolderOf(path));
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
