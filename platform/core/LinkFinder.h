// Finds the first web link in a text, as the regular expression
//
//   https?://[-a-zA-Z0-9@:%._+~#=]{2,256}\.[a-z]{2,6}\b([-a-zA-Z0-9@:%_+.~#?&/=]*)
//
// finds it (the leftmost match, with the same greedy choices), but with a plain scanner: no
// recursion and no backtracking beyond a few hundred characters per candidate, so a text of
// any length (a chat line holding a 50,000-character address) is scanned in linear time.
#pragma once

#include <string_view>

namespace plat {

// The link, a view into `text`; empty when the text holds none.
std::string_view FindWebLink(std::string_view text);

} // namespace plat
