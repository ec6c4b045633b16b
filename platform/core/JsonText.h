// Writing text into JSON: the one escaper of the save file, the preferences and the requests
// the services send. The result is always valid JSON and valid UTF-8: bytes that start no valid
// UTF-8 sequence become U+FFFD, so one bad byte in a name cannot make a whole file unreadable.
#pragma once

#include <string>
#include <string_view>

namespace plat {

// Appends `text` as a quoted JSON string: '"', '\\' and control characters escaped, everything
// else as it is. *repaired (when given) is set when a byte had to be replaced.
void AppendJsonString(std::string& out, std::string_view text, bool* repaired = nullptr);

// The text as a quoted JSON string.
std::string JsonQuote(std::string_view text);

} // namespace plat
