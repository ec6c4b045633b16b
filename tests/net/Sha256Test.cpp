/*
 * Hashes each fixed message twice over, once with a single Update and then in equal pieces, and
 * compares the lowercase hex digest both times. Every pass has a Sha256 of its own, so no buffered
 * bytes carry over from one to the next.
 */
#include "platform/net/Sha256.h"

#include <gtest/gtest.h>

#include <string>

using plat::Sha256;

// The published test vectors, each fed whole and then in pieces that straddle the 64-byte
// blocks and the padding's boundary (55/56 bytes left in the last block).
TEST(Sha256, KnownDigestsWholeAndInPieces) {
    struct Case {
        std::string message;
        const char* digest;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
        {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
        {std::string(1000000, 'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const Case& c : cases) {
        Sha256 whole;
        whole.Update(c.message.data(), c.message.size());
        EXPECT_EQ(whole.FinishHex(), c.digest) << c.message.size() << " bytes whole";
        // Sizes 63 and 65 slide by one byte against the block edge: 64 bytes in pieces of 63
        // arrive as 63 and 1. The empty message never enters the inner loop, so FinishHex also
        // runs without an Update.
        for (size_t piece : {1u, 7u, 63u, 65u}) {
            Sha256 pieces;
            for (size_t at = 0; at < c.message.size(); at += piece)
                pieces.Update(c.message.data() + at, std::min(piece, c.message.size() - at));
            EXPECT_EQ(pieces.FinishHex(), c.digest)
                << c.message.size() << " bytes in pieces of " << piece;
        }
    }
}
