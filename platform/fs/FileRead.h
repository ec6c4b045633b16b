// The one way the game reads a whole file: content, settings, saves, images and tracks all go
// through here, so a file that is missing, not a regular file or larger than its reader allows
// is told apart the same way everywhere.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace plat {

struct FileRead {
    bool ok = false;
    bool missing = false;  // the file does not exist (not an error for a first start)
    bool tooLarge = false; // larger than the reader allows; nothing was read
    size_t size = 0;       // the file's size, when it could be asked
    std::string bytes;
    std::string error; // what went wrong when !ok && !missing
};

// Reads a whole regular file; one larger than maxBytes is refused unread (tooLarge).
FileRead ReadWholeFile(const std::string& path, size_t maxBytes = SIZE_MAX);

} // namespace plat
