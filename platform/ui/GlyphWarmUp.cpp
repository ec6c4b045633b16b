/*
 * Keeps one queue of characters per text style and feeds them to the renderer in small runs under
 * a budget. Add drops characters that the style has already seen and appends the rest to its byte
 * string; Run continues from where its last call stopped. A drained queue stays in the list,
 * because its seen set is what keeps a character from being queued twice.
 */
#include "platform/ui/GlyphWarmUp.h"

#include "platform/render/text/Utf8.h"

#include <algorithm>

namespace plat::ui {

void GlyphWarmUp::Add(const TextStyle& style, std::string_view text) {
    auto it = std::find_if(queues.begin(), queues.end(),
                           [&](const Queue& q) { return q.style == style; });
    if (it == queues.end()) {
        queues.push_back(Queue{style, {}, {}, {}, 0});
        it = queues.end() - 1;
    }
    for (const DecodedChar& c : DecodeUtf8(text)) {
        // Spaces and control characters are skipped, and insert reports false for a repeat, so "a
        // ab" queues one a and one b.
        if (c.codepoint <= U' ' || !it->seen.insert(c.codepoint).second)
            continue;
        it->pending.append(text.substr(c.byteOffset, c.byteLength));
        it->ends.push_back(uint32_t(it->pending.size()));
    }
}

size_t GlyphWarmUp::Run(TextEngine& engine, Renderer& renderer, size_t budget) {
    // A run of characters laid out at once: short, so that one frame's share stays small.
    constexpr size_t kRun = 8;
    size_t taken = 0;
    for (Queue& q : queues) {
        TextStyle style = q.style;
        style.wrap = false;
        while (taken < budget && q.next < q.ends.size()) {
            const size_t n = std::min({kRun, budget - taken, q.ends.size() - q.next});
            // A character begins where the one before it ends: with ends {1, 3, 6} and next at 1,
            // a run of two covers bytes 1 to 6.
            const uint32_t begin = q.next == 0 ? 0 : q.ends[q.next - 1];
            const uint32_t end = q.ends[q.next + n - 1];
            if (auto layout = engine.Layout(RichText(q.pending.substr(begin, end - begin)), style))
                renderer.PrepareText(*layout);
            // Advances even when the layout came back empty, so the loop always moves on.
            q.next += n;
            taken += n;
        }
        if (q.next == q.ends.size()) { // all taken: keep only what was seen
            q.pending.clear();
            q.pending.shrink_to_fit();
            q.ends.clear();
            q.ends.shrink_to_fit();
            q.next = 0;
        }
    }
    return taken;
}

size_t GlyphWarmUp::Pending() const {
    size_t n = 0;
    for (const Queue& q : queues)
        n += q.ends.size() - q.next;
    return n;
}

} // namespace plat::ui
