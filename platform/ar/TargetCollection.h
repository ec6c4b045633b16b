// A target collection: the table of image targets the tracker knows, one per line as
//   name <tab or blanks> picture
// with the picture's path relative to the table's folder; blank lines and lines starting
// with '#' are skipped. Names are unique and contain no blanks.
#pragma once

#include "platform/core/LoadError.h"

#include <optional>
#include <string>
#include <vector>

namespace plat::ar {

struct ImageTargetInfo {
    std::string name;
    std::string picture; // as written in the table
};

struct TargetCollection {
    std::string path; // the table file
    std::vector<ImageTargetInfo> targets;

    // The picture's full path (beside the table).
    std::string PicturePath(const ImageTargetInfo& target) const;
};

// Empty (and every fault in `errors`) when the table cannot be read or a line is wrong.
std::optional<TargetCollection> LoadTargetCollection(const std::string& path,
                                                     std::vector<LoadError>* errors = nullptr);
// The same from text already read; `path` names the table in errors and places the pictures.
std::optional<TargetCollection> ParseTargetCollection(const std::string& path,
                                                      const std::string& text,
                                                      std::vector<LoadError>* errors = nullptr);

} // namespace plat::ar
