// SHA-256 (FIPS 180-4), fed in pieces. Ours rather than libcrypto's so that checking a
// downloaded file does not map the TLS library into every start.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace plat {

class Sha256 {
public:
    Sha256();
    void Update(const void* data, size_t size);
    // The digest; the object is spent afterwards.
    std::array<uint8_t, 32> Finish();
    // The digest of everything fed so far as lower-case hex.
    std::string FinishHex();

private:
    void Block(const uint8_t* block);

    std::array<uint32_t, 8> state;
    std::array<uint8_t, 64> pending{};
    size_t pendingSize = 0;
    uint64_t totalBytes = 0;
};

} // namespace plat
