// The value kinds of the save file.
#pragma once

#include "platform/core/DynValue.h"
#include "platform/time/DateTime.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace plat {

// One named field of a saved record (a LatLng, a notification).
using SaveField = std::variant<bool, int64_t, double, std::string>;

// A plain record: named fields in a fixed order.
struct SaveRecord {
    std::vector<std::pair<std::string, SaveField>> fields;

    const SaveField* Find(std::string_view name) const {
        for (const auto& [n, v] : fields)
            if (n == name)
                return &v;
        return nullptr;
    }
    bool operator==(const SaveRecord&) const = default;
};

// Untyped values copied from dialogue variables are kept as DynValue.
using SaveValue = std::variant<bool, int32_t, std::string, DateTime, std::vector<int32_t>,
                               std::vector<std::string>, std::vector<SaveRecord>, DynValue>;

// The kind name written into the file for each alternative, in variant order.
const char* SaveKindName(const SaveValue& v);
const char* SaveKindNameAt(size_t index);

// The position of T among the SaveValue alternatives.
template <class T> constexpr size_t SaveKindIndex() {
    return []<size_t... I>(std::index_sequence<I...>) {
        size_t found = sizeof...(I);
        ((std::is_same_v<T, std::variant_alternative_t<I, SaveValue>> ? (found = I) : 0), ...);
        return found;
    }
    (std::make_index_sequence<std::variant_size_v<SaveValue>>{});
}
template <class T> const char* SaveKindNameOf() {
    static_assert(SaveKindIndex<T>() < std::variant_size_v<SaveValue>, "not a save value kind");
    return SaveKindNameAt(SaveKindIndex<T>());
}

} // namespace plat
