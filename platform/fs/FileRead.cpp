/*
 * Reads a whole file into a string with POSIX calls and sorts failures into missing, too large or
 * other, with an error text. The size limit is checked against the size reported up front and
 * again against the bytes collected.
 */
#include "platform/fs/FileRead.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

namespace {

std::string ErrnoText(int err) {
    return std::strerror(err);
}

} // namespace

FileRead ReadWholeFile(const std::string& path, size_t maxBytes) {
    FileRead out;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // ENOTDIR: a part of the path is a file, so no file can be there either.
        out.missing = errno == ENOENT || errno == ENOTDIR;
        out.error = ErrnoText(errno);
        return out;
    }
    struct stat st {};
    // Opening a folder for reading succeeds, so it must be turned away here by its type.
    if (::fstat(fd, &st) == 0 && !S_ISREG(st.st_mode)) {
        ::close(fd);
        out.error = "not a regular file";
        return out;
    }
    out.size = size_t(st.st_size);
    if (out.size > maxBytes) {
        ::close(fd);
        out.tooLarge = true;
        out.error = "the file is too large (" + std::to_string(out.size) + " bytes)";
        return out;
    }
    if (st.st_size > 0)
        out.bytes.reserve(size_t(st.st_size));
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            // A signal interrupted the call before it read anything; try again.
            if (errno == EINTR)
                continue;
            // The text is taken before close, which may change errno.
            out.error = ErrnoText(errno);
            ::close(fd);
            // A partly read file is not handed out.
            out.bytes.clear();
            return out;
        }
        if (n == 0)
            break;
        out.bytes.append(buf, size_t(n));
        if (out.bytes.size() > maxBytes) { // grew while being read
            ::close(fd);
            out.bytes.clear();
            out.tooLarge = true;
            out.error = "the file is too large";
            return out;
        }
    }
    ::close(fd);
    out.ok = true;
    return out;
}

} // namespace plat
