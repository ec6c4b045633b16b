// The font file fontconfig found last time, kept in a small file with the file's size and
// modification time: while the file is unchanged, a start opens it without starting fontconfig
// (its configuration, caches and heap: about 0.7 MB of a start and a worker's milliseconds).
#pragma once

#include "platform/render/text/FontSet.h"

#include <optional>
#include <string>

namespace plat {

// $XDG_CACHE_HOME/ghostline/font-path, or ~/.cache/ghostline/font-path: the machine's fonts,
// not the player's data (as fontconfig's own caches); empty when neither is known.
std::string FontMemoPath();

// The remembered font when the memo reads and its file is the same size and age as when it
// was remembered; none otherwise (missing, changed or unreadable).
std::optional<FontSource> RecallFont(const std::string& memoPath);

// Keeps the font's path and face with its file's size and time; false (nothing kept) when the
// file cannot be read or the memo cannot be written.
bool RememberFont(const std::string& memoPath, const FontSource& font);

} // namespace plat
