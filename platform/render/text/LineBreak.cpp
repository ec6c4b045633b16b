#include "platform/render/text/LineBreak.h"

#include <string_view>

namespace plat {

bool IsBlank(char32_t c) {
    return c == ' ' || c == '\t' || c == 0x3000 || c == 0x00A0 || c == '\r';
}

bool IsCjk(char32_t c) {
    return (c >= 0x2E80 && c <= 0x2FDF) || // radicals
           (c >= 0x3000 && c <= 0x303F) || // CJK symbols and punctuation
           (c >= 0x3040 && c <= 0x30FF) || // kana
           (c >= 0x3100 && c <= 0x31BF) || // bopomofo
           (c >= 0x3400 && c <= 0x4DBF) || // extension A
           (c >= 0x4E00 && c <= 0x9FFF) || // unified ideographs
           (c >= 0xAC00 && c <= 0xD7AF) || // hangul
           (c >= 0xF900 && c <= 0xFAFF) || // compatibility ideographs
           (c >= 0xFE30 && c <= 0xFE4F) || // compatibility forms
           (c >= 0xFF00 && c <= 0xFFEF) || // full-width forms
           (c >= 0x20000 && c <= 0x3FFFF); // supplementary ideographs
}

namespace {
bool In(std::u32string_view set, char32_t c) {
    return set.find(c) != std::u32string_view::npos;
}
} // namespace

bool IsNoBreakBefore(char32_t c) {
    static constexpr std::u32string_view kClosing =
        U"!%),.:;?]}"
        U"¢°’”‰′″℃、。〉》」』】〕〗〙〛〞ぁぃぅぇぉっゃゅょゎ゛゜ゝゞァィゥェォッャュョヮヵヶ・ー"
        U"ヽヾ"
        U"！％），．：；？］｝｡｣､･ｧｨｩｪｫｬｭｮｯｰﾞﾟ…‥～";
    return In(kClosing, c);
}

bool IsNoBreakAfter(char32_t c) {
    static constexpr std::u32string_view kOpening = U"([{‘“〈《「『【〔〖〘〚〝（［｛｢￡￥＄";
    return In(kOpening, c);
}

bool CanBreakBetween(char32_t a, char32_t b) {
    if (IsBlank(b))
        return false; // blanks hang at the end of the line they follow
    if (IsNoBreakBefore(b) || IsNoBreakAfter(a))
        return false;
    if (IsBlank(a))
        return true;
    return IsCjk(a) || IsCjk(b);
}

} // namespace plat
