/*
 * Checks the RC4 routines against published keystream bytes and against each other. Crypting zeros
 * after a key schedule yields the raw keystream. Crypting twice from one starting state restores
 * the data, and discarding advances the state exactly as crypting would. The grouped keystream
 * call must match separate per-stream calls in both bytes and final state, and an empty key leaves
 * the identity permutation. States are forked by plain copy and compared with memcmp.
 */
#include "store/rc4.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

namespace store {
namespace {

// RFC 6229 keystream: 16 bytes at offsets 0 and 4096.
struct KeystreamVector {
    std::vector<uint8_t> key;
    uint8_t at_0[16];
    uint8_t at_4096[16];
};

const KeystreamVector kVectors[] = {
    {{0x01, 0x02, 0x03, 0x04, 0x05},
     {0xb2, 0x39, 0x63, 0x05, 0xf0, 0x3d, 0xc0, 0x27, 0xcc, 0xc3, 0x52, 0x4a, 0x0a, 0x11, 0x18, 0xa8},
     {0xff, 0x25, 0xb5, 0x89, 0x95, 0x99, 0x67, 0x07, 0xe5, 0x1f, 0xbd, 0xf0, 0x8b, 0x34, 0xd8, 0x75}},
    {{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0x0f, 0x10},
     {0x9a, 0xc7, 0xcc, 0x9a, 0x60, 0x9d, 0x1e, 0xf7, 0xb2, 0x93, 0x28, 0x99, 0xcd, 0xe4, 0x1b, 0x97},
     {0xa3, 0x6a, 0x4c, 0x30, 0x1a, 0xe8, 0xac, 0x13, 0x61, 0x0c, 0xcb, 0xc1, 0x22, 0x56, 0xca, 0xcc}},
};

TEST(Rc4, KeystreamMatchesRfc6229) {
    for (const auto& v : kVectors) {
        Rc4State state;
        Rc4KeySchedule(v.key.data(), v.key.size(), state);
        // RC4 XORs the keystream into the data, so crypting an all-zero block returns the
        // keystream itself.
        uint8_t block[16] = {};
        Rc4Crypt(block, sizeof block, state);
        EXPECT_EQ(0, std::memcmp(block, v.at_0, 16)) << "offset 0, key length " << v.key.size();

        // The first 16 bytes are already used, so discarding 4080 more puts the next block at
        // offset 4096.
        Rc4Discard(4096 - 16, state);
        std::memset(block, 0, sizeof block);
        Rc4Crypt(block, sizeof block, state);
        EXPECT_EQ(0, std::memcmp(block, v.at_4096, 16)) << "offset 4096, key length " << v.key.size();
    }
}

TEST(Rc4, CryptTwiceRestoresTheDataAndDiscardMatchesCrypt) {
    const auto& key = kVectors[1].key;
    Rc4State base;
    Rc4KeySchedule(key.data(), key.size(), base);

    std::vector<uint8_t> data(300);
    for (size_t k = 0; k < data.size(); ++k) data[k] = uint8_t(k * 7);
    const auto original = data;
    // Each pass starts from a copy of base, so both passes XOR the same keystream and the second
    // one cancels the first.
    Rc4State state = base;
    Rc4Crypt(data.data(), data.size(), state);
    EXPECT_NE(data, original);
    state = base;
    Rc4Crypt(data.data(), data.size(), state);
    EXPECT_EQ(data, original);

    // Skipping 100 bytes leaves the generator where encrypting 100 would.
    Rc4State skipped = base;
    Rc4State used = base;
    Rc4Discard(100, skipped);
    uint8_t scratch[100] = {};
    Rc4Crypt(scratch, sizeof scratch, used);
    // The whole state is compared, including the permutation and both indexes, not just the next
    // output byte.
    EXPECT_EQ(0, std::memcmp(&skipped, &used, sizeof(Rc4State)));
}

TEST(Rc4, KeystreamGroupGivesWhatSeparateStreamsGive) {
    // Groups of one to four streams (four runs as three and one), equal
    // lengths, any one longer, and empty ones.
    const std::vector<std::vector<size_t>> cases = {
        {64},          {64, 64},       {300, 7},        {5, 4096, 0},
        {0, 33, 33},   {7, 300, 4096}, {4096, 1, 4096}, {10, 20, 30, 40},
        {0, 0, 0, 17},
    };
    for (const std::vector<size_t>& lengths : cases) {
        const size_t count = lengths.size();
        std::vector<Rc4State> states(count), alone(count);
        std::vector<std::vector<uint8_t>> out(count), expected(count);
        std::vector<Rc4Output> outputs;
        for (size_t k = 0; k < count; ++k) {
            // The key cycles through the two vectors, so from the third stream on the keys repeat.
            const auto& key = kVectors[k % std::size(kVectors)].key;
            Rc4KeySchedule(key.data(), key.size(), states[k]);
            Rc4Discard(k, states[k]);  // no two streams alike
            // alone is consumed by the per-stream call below and ends holding the state each
            // grouped stream should finish in.
            alone[k] = states[k];
            out[k].assign(lengths[k], 0);
            expected[k].assign(lengths[k], 0);
            Rc4Keystream(expected[k].data(), lengths[k], alone[k]);
        }
        for (size_t k = 0; k < count; ++k) outputs.push_back({out[k].data(), lengths[k], &states[k]});
        // One call fills every output and advances each state in place through the pointer in its
        // Rc4Output.
        Rc4KeystreamGroup(outputs.data(), count);
        for (size_t k = 0; k < count; ++k) {
            EXPECT_EQ(out[k], expected[k]) << "stream " << k << " of " << count;
            EXPECT_EQ(0, std::memcmp(&states[k], &alone[k], sizeof(Rc4State))) << "stream " << k;
        }
    }
}

TEST(Rc4, EmptyKeyLeavesTheIdentityPermutation) {
    Rc4State state;
    // Filling the state with 0xAB first shows that the schedule sets every entry and both indexes
    // itself.
    std::memset(&state, 0xAB, sizeof state);
    Rc4KeySchedule(nullptr, 0, state);
    for (int k = 0; k < 256; ++k) ASSERT_EQ(state.s[k], k);
    EXPECT_EQ(state.i, 0);
    EXPECT_EQ(state.j, 0);
}

}  // namespace
}  // namespace store
