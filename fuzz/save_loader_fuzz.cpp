// Feeds arbitrary bytes to the save-file reader. Beyond not crashing, a document that loads
// must write back to text that loads again and writes back to the very same text.
#include "platform/core/Log.h"
#include "platform/save/SaveFormat.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (plat::Log::SetStderrEnabled(false), true);
    (void)quiet;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto entries = plat::savefmt::ParseDocument(text, &error);
    if (!entries) {
        if (error.empty())
            std::abort(); // a refusal must say why
        return 0;
    }
    std::string once = plat::savefmt::SerializeDocument(*entries);
    auto again = plat::savefmt::ParseDocument(once, &error);
    if (!again || again->size() != entries->size())
        std::abort();
    if (plat::savefmt::SerializeDocument(*again) != once)
        std::abort();
    return 0;
}
