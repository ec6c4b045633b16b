// Reading the text of custom fields the way the conversation database's writers expect:
// booleans "true"/"false" in any case, numbers in invariant decimal form, blanks around the
// value ignored.
#pragma once

#include <optional>
#include <string_view>

namespace ghostline::DialogSysUtilityFields {

std::optional<bool> ParseBool(std::string_view text);
std::optional<int> ParseInt(std::string_view text);
std::optional<float> ParseFloat(std::string_view text);

} // namespace ghostline::DialogSysUtilityFields
