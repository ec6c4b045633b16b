// The character classes line breaking needs: blanks, CJK characters (a line may break on
// either side of them) and the punctuation that must not start or end a line.
#pragma once

namespace plat {

bool IsBlank(char32_t c);
bool IsCjk(char32_t c);
// Must not begin a line: closing brackets, commas, full stops, small kana, ...
bool IsNoBreakBefore(char32_t c);
// Must not end a line: opening brackets and quotes.
bool IsNoBreakAfter(char32_t c);
// A line may end between a and b (a before b, both non-line-feed).
bool CanBreakBetween(char32_t a, char32_t b);

} // namespace plat
