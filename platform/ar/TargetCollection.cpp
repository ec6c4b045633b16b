/*
 * Reads a table of image targets into a TargetCollection, from a file or from text already in
 * memory. LoadTargetCollection only adds the file reading and hands the bytes to
 * ParseTargetCollection, which checks line by line. The result is all or nothing: a single faulty
 * line discards the whole collection.
 */
#include "platform/ar/TargetCollection.h"

#include "platform/fs/FileRead.h"

#include <filesystem>
#include <set>
#include <sstream>

namespace plat::ar {

std::string TargetCollection::PicturePath(const ImageTargetInfo& target) const {
    // A picture "a.png" in the table "cards/list.txt" gives "cards/a.png"; an absolute picture
    // path replaces the folder.
    return (std::filesystem::path(path).parent_path() / target.picture).string();
}

std::optional<TargetCollection> LoadTargetCollection(const std::string& path,
                                                     std::vector<LoadError>* errors) {
    FileRead read = ReadWholeFile(path, size_t(1) << 20);
    if (!read.ok) {
        if (errors)
            errors->push_back({path, "", read.missing ? "file not found" : read.error});
        return std::nullopt;
    }
    return ParseTargetCollection(path, read.bytes, errors);
}

std::optional<TargetCollection> ParseTargetCollection(const std::string& path,
                                                      const std::string& text,
                                                      std::vector<LoadError>* errors) {
    TargetCollection collection;
    collection.path = path;
    std::set<std::string> names;
    bool failed = false;
    // Marks the parse as failed even when the caller passed no error list. Parsing goes on
    // afterwards, so one run reports the faults of all lines.
    auto fault = [&](int line, const std::string& message) {
        failed = true;
        if (errors)
            errors->push_back({path, std::to_string(line), message});
    };
    std::istringstream in(text);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::istringstream fields(line);
        ImageTargetInfo target;
        // A blank line fails the extraction, and a comment may be indented because >> skips
        // leading blanks.
        if (!(fields >> target.name) || target.name[0] == '#')
            continue;
        std::string extra;
        if (!(fields >> target.picture))
            fault(number, "target " + target.name + " has no picture");
        else if (fields >> extra)
            fault(number, "unexpected text after the picture: " + extra);
        else if (!names.insert(target.name).second)
            fault(number, "target " + target.name + " is named twice");
        else
            collection.targets.push_back(std::move(target));
    }
    // Reported only when no line was faulty, so a table whose single entry is wrong gets just that
    // line's error.
    if (!failed && collection.targets.empty())
        fault(1, "no targets");
    if (failed)
        return std::nullopt;
    return collection;
}

} // namespace plat::ar
