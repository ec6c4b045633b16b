/*
 * Turns UTF-8 bytes into code points in one forward pass. The lead byte tells how many
 * continuation bytes must follow; a sequence that fails a check yields U+FFFD for its first byte
 * only, and decoding restarts at the next byte.
 */
#include "platform/render/text/Utf8.h"

namespace plat {

std::vector<DecodedChar> DecodeUtf8(std::string_view text) {
    std::vector<DecodedChar> out;
    out.reserve(text.size());
    size_t i = 0;
    auto byte = [&](size_t k) { return uint8_t(text[k]); };
    while (i < text.size()) {
        uint8_t b = byte(i);
        uint32_t length = 1;
        char32_t cp = 0xFFFD;
        uint32_t need = b < 0x80           ? 0
                        : (b >> 5) == 0x6  ? 1
                        : (b >> 4) == 0xE  ? 2
                        : (b >> 3) == 0x1E ? 3
                                           : 99;
        if (need == 0) {
            cp = b;
        } else if (need <= 3 && i + need < text.size()) {
            // The mask keeps the lead byte's payload bits. E2 82 AC: E2 & 0x0F is 2, then 0x82,
            // then 0x20AC.
            char32_t value = b & (0x3F >> need);
            bool ok = true;
            for (uint32_t k = 1; k <= need; ++k) {
                uint8_t c = byte(i + k);
                if ((c & 0xC0) != 0x80) {
                    ok = false;
                    break;
                }
                value = value << 6 | (c & 0x3F);
            }
            // Smallest value allowed per continuation count, which rejects overlong forms: C0 80
            // decodes to 0, below 0x80, and becomes two U+FFFD.
            static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
            if (ok && value >= kMin[need] && value <= 0x10FFFF &&
                !(value >= 0xD800 && value <= 0xDFFF)) {
                cp = value;
                length = need + 1;
            }
        }
        out.push_back(DecodedChar{cp, uint32_t(i), length});
        i += length;
    }
    return out;
}

} // namespace plat
