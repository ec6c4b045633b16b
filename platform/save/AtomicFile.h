// Crash-safe whole-file writes, shared by the save file, the image store and the preferences.
// (Whole-file reads are platform/fs/FileRead.h.)
//
// A write goes to a temporary file in the same folder, which is flushed to disk before it is
// renamed over the target, and the folder is flushed after the rename: a crash at any moment
// leaves either the old complete file or the new one, never a mix.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace plat {

// Writes bytes to path atomically and durably. With a backupPath, the file being replaced is
// kept under that name (a hard link, so no copy is made); when there is no file to replace,
// an existing backup stays. The backup being superseded is renamed to the temporary file
// (and that rename flushed) before its blocks take the new bytes, so a write frees and
// allocates no blocks in the steady state, and at every moment the main file is whole and
// the backup whole or absent. False, with an error line, when the new file could not be put
// in place; the old file is then untouched (and kept as the backup when the old backup was
// already retired), and *failedErrno (when given) says why.
bool WriteFileAtomically(const std::string& path, std::string_view bytes,
                         const std::string& backupPath = {}, int* failedErrno = nullptr);

// Renames a damaged file out of the way, to "<path>.damaged-YYYYMMDD-HHMMSS" by the game
// clock (with a counter when that name is taken). Answers the new path, or empty when the
// rename failed (logged).
std::string MoveAside(const std::string& path);

// Flushes a folder's entries (renames, new files) to disk.
bool SyncFolder(const std::string& dir);

} // namespace plat
