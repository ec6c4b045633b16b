// A text that costs one pointer when empty and one heap block of its exact length otherwise.
//
// For the texts a content record holds by the hundred thousand and mostly leaves empty (a
// dialogue entry's condition, script and sequences): an std::string is 32 bytes even when empty.
// Reads as a std::string_view; str() makes a std::string.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

namespace plat {

class PackedString {
public:
    PackedString() = default;
    PackedString(std::string_view text) { Assign(text); } // NOLINT: a text
    PackedString(const std::string& text) : PackedString(std::string_view(text)) {} // NOLINT
    PackedString(const char* text) : PackedString(std::string_view(text)) {}        // NOLINT
    PackedString(const PackedString& other) : PackedString(other.view()) {}
    PackedString& operator=(const PackedString& other) {
        if (this != &other)
            Assign(other.view());
        return *this;
    }
    PackedString(PackedString&&) noexcept = default;
    PackedString& operator=(PackedString&&) noexcept = default;
    PackedString& operator=(std::string_view text) {
        Assign(text);
        return *this;
    }
    PackedString& operator=(const std::string& text) { return *this = std::string_view(text); }
    PackedString& operator=(const char* text) { return *this = std::string_view(text); }

    bool empty() const { return !block; }
    size_t size() const {
        uint32_t n = 0;
        if (block)
            std::memcpy(&n, block.get(), sizeof n);
        return n;
    }
    // NUL-terminated; "" when empty.
    const char* c_str() const { return block ? block.get() + sizeof(uint32_t) : ""; }
    const char* data() const { return c_str(); }
    std::string_view view() const { return {c_str(), size()}; }
    operator std::string_view() const { return view(); } // NOLINT: reads as its text
    std::string str() const { return std::string(view()); }
    void clear() { block.reset(); }

    friend bool operator==(const PackedString& a, const PackedString& b) {
        return a.view() == b.view();
    }
    friend bool operator==(const PackedString& a, std::string_view b) { return a.view() == b; }
    friend bool operator==(const PackedString& a, const std::string& b) { return a.view() == b; }
    friend bool operator==(const PackedString& a, const char* b) { return a.view() == b; }
    friend std::ostream& operator<<(std::ostream& out, const PackedString& s) {
        return out << s.view();
    }

private:
    // The 32-bit length, the bytes, a NUL.
    void Assign(std::string_view text) {
        if (text.empty()) {
            block.reset();
            return;
        }
        const auto n = uint32_t(text.size());
        std::unique_ptr<char[]> fresh(new char[sizeof n + n + 1]);
        std::memcpy(fresh.get(), &n, sizeof n);
        std::memcpy(fresh.get() + sizeof n, text.data(), n);
        fresh[sizeof n + n] = '\0';
        block = std::move(fresh);
    }

    std::unique_ptr<char[]> block;
};

} // namespace plat
