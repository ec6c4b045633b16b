// Text encodings of the wire: URL-encoded forms, URI escaping and Base64 (JSON strings are
// platform/core/JsonText.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plat {

using FormFields = std::vector<std::pair<std::string, std::string>>;

// application/x-www-form-urlencoded: "name=value&..." in the given order, space as "+".
std::string EncodeForm(const FormFields& fields);
// Escapes every byte but A-Z a-z 0-9 "-_.~": safe as one query value or path segment.
std::string EscapeDataString(std::string_view text);
// Escapes the bytes that may not appear in a URI at all (blanks, controls, non-ASCII, "%",
// quotes, ...) and keeps the reserved delimiters, so that an address keeps its structure.
std::string EscapeUriString(std::string_view text);
// Standard alphabet, with padding, no line breaks.
std::string Base64Encode(const std::vector<uint8_t>& bytes);
// The same alphabet, padding optional; nothing on a character outside it or too much padding.
std::optional<std::vector<uint8_t>> Base64Decode(std::string_view text);

} // namespace plat
