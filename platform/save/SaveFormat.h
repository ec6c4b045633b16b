// The save file's text: one JSON object holding every entry with its kind, so that a reload
// answers each key with the type it was saved as.
//
//   {"format":"ghostline-save","version":1,"entries":{
//   "ZAVPageProgress":{"kind":"int","value":3},
//   "MetaSchoolLocations":{"kind":"recordList","value":[{"_latitude":25.0,"_longitude":121.5}]}
//   }}
//
// Kinds: bool, int (32-bit), string, dateTime ("2026-12-24T20:00:05.250000"), intList,
// stringList, recordList (objects with their fields in order), dynamic (null, bool, number or
// string). Numbers that must stay floating point are written with a fraction or exponent;
// infinities and NaN, which JSON lacks, as {"double":"inf"|"-inf"|"nan"}. Text that is not
// valid UTF-8 is written with U+FFFD in place of the bad bytes.
#pragma once

#include "platform/save/SaveValue.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plat {

using SaveEntries = std::vector<std::pair<std::string, SaveValue>>;

namespace savefmt {

inline constexpr std::string_view DocumentHead =
    "{\"format\":\"ghostline-save\",\"version\":1,\"entries\":{\n";
inline constexpr std::string_view DocumentTail = "\n}}\n";
inline constexpr std::string_view EntrySeparator = ",\n";

// `"key":{"kind":...,"value":...}` for one entry. Sets *repaired when text had to be changed
// to make it valid UTF-8. An entry's text never holds a line break (text escapes them), so in
// a document each entry is one line.
std::string SerializeEntry(std::string_view key, const SaveValue& value, bool* repaired = nullptr);
// The same, appended to out.
void AppendEntry(std::string& out, std::string_view key, const SaveValue& value,
                 bool* repaired = nullptr);
// About how many bytes an entry's text takes (no less for an intList).
size_t EntrySizeHint(std::string_view key, const SaveValue& value);

// A whole document of the entries, in the order given.
std::string SerializeDocument(const SaveEntries& entries);

// Reads a document. Empty, with `error` saying where and what, when the text is not a save
// file as a whole (not JSON, truncated, nested too deep, not a ghostline save). An entry that
// cannot be read (an unknown kind, a value that does not fit its kind) is left out alone, and
// what was wrong with it is added to `dropped` ("entry \"k\" (dateTime): value is not a ...").
std::optional<SaveEntries> ParseDocument(std::string_view text, std::string* error,
                                         std::vector<std::string>* dropped = nullptr);

} // namespace savefmt
} // namespace plat
