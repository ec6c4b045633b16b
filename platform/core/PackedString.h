// A text that costs one pointer when empty and one heap block of its exact length otherwise;
// equal texts may share the block (PackedStringPool).
//
// For the texts a content record holds by the hundred thousand and mostly leaves empty (a
// dialogue entry's condition, script and sequences): an std::string is 32 bytes even when empty.
// Reads as a std::string_view; str() makes a std::string.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>
#include <new>
#include <ostream>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>

namespace plat {

class PackedString {
public:
    PackedString() = default;
    PackedString(std::string_view text) { Assign(text); } // NOLINT: a text
    PackedString(const std::string& text) : PackedString(std::string_view(text)) {} // NOLINT
    PackedString(const char* text) : PackedString(std::string_view(text)) {}        // NOLINT
    // Copies share the block: a text is never changed in place, only replaced.
    PackedString(const PackedString& other) : block(other.block) {
        if (block)
            Refs()->fetch_add(1, std::memory_order_relaxed);
    }
    PackedString& operator=(const PackedString& other) {
        if (block != other.block) {
            PackedString copy(other);
            *this = std::move(copy);
        }
        return *this;
    }
    PackedString(PackedString&& other) noexcept : block(std::exchange(other.block, nullptr)) {}
    PackedString& operator=(PackedString&& other) noexcept {
        if (this != &other) {
            Release();
            block = std::exchange(other.block, nullptr);
        }
        return *this;
    }
    ~PackedString() { Release(); }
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
            std::memcpy(&n, block + kLengthAt, sizeof n);
        return n;
    }
    // NUL-terminated; "" when empty.
    const char* c_str() const { return block ? block + kHeader : ""; }
    const char* data() const { return c_str(); }
    std::string_view view() const { return {c_str(), size()}; }
    operator std::string_view() const { return view(); } // NOLINT: reads as its text
    std::string str() const { return std::string(view()); }
    void clear() { Release(); }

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
    // The count of the texts sharing the block (atomic: texts are copied and dropped on any
    // thread), the 32-bit length, the bytes, a NUL.
    static constexpr size_t kLengthAt = sizeof(uint32_t);
    static constexpr size_t kHeader = 2 * sizeof(uint32_t);
    std::atomic<uint32_t>* Refs() const { return reinterpret_cast<std::atomic<uint32_t>*>(block); }

    void Assign(std::string_view text) {
        char* fresh = nullptr;
        if (!text.empty()) {
            const auto n = uint32_t(text.size());
            fresh = new char[kHeader + n + 1];
            new (fresh) std::atomic<uint32_t>(1);
            std::memcpy(fresh + kLengthAt, &n, sizeof n);
            std::memcpy(fresh + kHeader, text.data(), n);
            fresh[kHeader + n] = '\0';
        }
        // `text` may be a view into the old block: it goes last.
        Release();
        block = fresh;
    }
    void Release() {
        if (block && Refs()->fetch_sub(1, std::memory_order_acq_rel) == 1) {
            Refs()->~atomic();
            delete[] block;
        }
        block = nullptr;
    }

    char* block = nullptr;
};

// Makes equal texts share one block: a loader keeps one for the records it reads (a story's
// many "Delay(1)" sequences and repeated conditions).
class PackedStringPool {
public:
    void Share(PackedString& text) {
        if (text.empty())
            return;
        auto [it, added] = texts.insert(text);
        if (!added)
            text = *it;
    }

private:
    struct Hash {
        size_t operator()(const PackedString& s) const {
            return std::hash<std::string_view>{}(s.view());
        }
    };
    std::unordered_set<PackedString, Hash> texts;
};

} // namespace plat
