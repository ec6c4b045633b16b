/*
 * Keeps the kind names in one table indexed by variant position; the assertion checks only the
 * count, so the order must follow SaveValue's alternatives by hand.
 */
#include "platform/save/SaveValue.h"

#include <iterator>

namespace plat {

const char* SaveKindNameAt(size_t index) {
    static constexpr const char* names[] = {"bool",    "int",        "string",     "dateTime",
                                            "intList", "stringList", "recordList", "dynamic"};
    static_assert(std::size(names) == std::variant_size_v<SaveValue>);
    return index < std::size(names) ? names[index] : "?";
}

const char* SaveKindName(const SaveValue& v) {
    return SaveKindNameAt(v.index());
}

} // namespace plat
