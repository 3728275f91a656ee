/*
 * Tests DesCipher at two levels. First, single blocks are checked against known answers in both
 * directions. Then the Encrypt/Decrypt layer is checked: it derives an 8-byte key from text, pads
 * to whole 8-byte blocks and strips the padding leniently. Encrypt is shown to equal MakeRoundKeys
 * on KeyBytes followed by ProcessBlocks on Pad, and Decrypt inverts it.
 */
#include "store/des_cipher.h"

#include <gtest/gtest.h>

#include <string>

namespace store {
namespace {

// Turns hex pairs into bytes; a trailing odd digit is ignored.
std::string FromHex(std::string_view hex) {
    std::string bytes;
    for (size_t k = 0; k + 1 < hex.size(); k += 2) bytes += char(std::stoi(std::string(hex.substr(k, 2)), nullptr, 16));
    return bytes;
}

// Copies the first eight decoded bytes into a key, so the text needs at least 16 hex digits.
DesCipher::Key KeyFromHex(std::string_view hex) {
    const std::string bytes = FromHex(hex);
    DesCipher::Key key{};
    for (size_t k = 0; k < key.size(); ++k) key[k] = uint8_t(bytes[k]);
    return key;
}

// One vector: key, plaintext and ciphertext, each in hex.
struct KnownAnswer {
    const char* key;
    const char* plain;
    const char* cipher;
};

// FIPS 81 appendix B (ECB over "Now is the time for all ") and NIST SP 800-17
// (variable plaintext, variable key and the substitution-table set).
const KnownAnswer kKnownAnswers[] = {
    {"0123456789ABCDEF", "4E6F772069732074", "3FA40E8A984D4815"},
    {"0123456789ABCDEF", "4E6F77206973207468652074696D6520666F7220616C6C20",
     "3FA40E8A984D48156A271787AB8883F9893D51EC4B563B53"},
    {"0101010101010101", "8000000000000000", "95F8A5E5DD31D900"},
    {"0101010101010101", "4000000000000000", "DD7F121CA5015619"},
    {"8001010101010101", "0000000000000000", "95A8D72813DAA94D"},
    {"4001010101010101", "0000000000000000", "0EEC1487DD8C26D5"},
    {"7CA110454A1A6E57", "01A1D6D039776742", "690F5B0D9A26939B"},
    {"0131D9619DC1376E", "5CD54CA83DEF57DA", "7A389D10354BD271"},
    {"07A1133E4A0B2686", "0248D43806F67172", "868EBB51CAB4599A"},
    {"3849674C2602319E", "51454B582DDF440A", "7178876E01F19B2A"},
    {"04B915BA43FEB5B6", "42FD443059577FA2", "AF37FB421F8C4095"},
    {"0113B970FD34F2CE", "059B5E0851CF143A", "86A560F10EC6D85B"},
    {"0170F175468FB5E6", "0756D8E0774761D2", "0CD3DA020021DC09"},
    {"43297FAD38E373FE", "762514B829BF486A", "EA676B2CB7DB2B7A"},
    {"07A7137045DA2A16", "3BDD119049372802", "DFD64A815CAF1A0F"},
    {"04689104C2FD3B2F", "26955F6835AF609A", "5C513C9C4886C088"},
    {"37D06BB516CB7546", "164D5E404F275232", "0A2AEEAE3FF4AB77"},
    {"1F08260D1AC2465E", "6B056E18759F5CCA", "EF1BF03E5DFA575A"},
    {"584023641ABA6176", "004BD6EF09176062", "88BF0DB6D70DEE56"},
    {"025816164629B007", "480D39006EE762F2", "A1F9915541020B56"},
    {"49793EBC79B3258F", "437540C8698F3CFA", "6FBF1CAFCFFD0556"},
    {"4FB05E1515AB73A7", "072D43A077075292", "2F22E49BAB7CA1AC"},
    {"49E95D6D4CA229BF", "02FE55778117F12A", "5A6B612CC26CCE4A"},
    {"018310DC409B26D6", "1D9D5C5018F728C2", "5F4C038ED12B2E41"},
    {"1C587F1C13924FEF", "305532286D6F295A", "63FAC0D034D9F793"},
};

TEST(DesCipher, BlocksMatchThePublishedKnownAnswers) {
    for (const auto& v : kKnownAnswers) {
        DesCipher cipher;
        cipher.MakeRoundKeys(KeyFromHex(v.key));
        // The 24-byte vector begins with the 8-byte vector's cipher, so blocks are enciphered one
        // by one with no chaining between them.
        EXPECT_EQ(cipher.ProcessBlocks(FromHex(v.plain), DesMode::kEncipher), FromHex(v.cipher)) << v.key;
        EXPECT_EQ(cipher.ProcessBlocks(FromHex(v.cipher), DesMode::kDecipher), FromHex(v.plain)) << v.key;
    }
}

TEST(DesCipher, EveryLengthRoundTripsInWholeBlocks) {
    for (const char* key : {"", "12345678", "ab", "a much longer key text"}) {
        std::string data;
        for (size_t length = 0; length <= 17; ++length) {
            DesCipher cipher;
            const std::string sealed = cipher.Encrypt(data, key);
            // Padding always adds 1 to 8 bytes: length 0 or 7 gives 8 bytes, 8 gives 16, and 17
            // gives 24.
            EXPECT_EQ(sealed.size(), (length / 8 + 1) * 8) << length;
            EXPECT_EQ(DesCipher().Decrypt(sealed, key), data) << "key '" << key << "' length " << length;
            data += char(0x7B + 13 * length);  // NUL and high bytes among them
        }
    }
}

TEST(DesCipher, KeyTextGivesItsFirstEightBytesZeroFilled) {
    const std::string data = "exam password";
    const std::string reference = DesCipher().Encrypt(data, "abcdefgh");
    // Only the first 8 key bytes matter. Extra text after them changes nothing, while a change in
    // the eighth byte changes the output.
    EXPECT_EQ(DesCipher().Encrypt(data, "abcdefghXYZ"), reference);
    EXPECT_NE(DesCipher().Encrypt(data, "abcdefgX"), reference);

    DesCipher short_key;
    short_key.MakeRoundKeys({'a', 'b', 'c', 0, 0, 0, 0, 0});
    // A shorter key text is filled with zero bytes up to 8.
    EXPECT_EQ(DesCipher().Encrypt(data, "abc"), short_key.ProcessBlocks(short_key.Pad(data), DesMode::kEncipher));

    const DesCipher cipher;
    EXPECT_EQ(cipher.KeyBytes(""), DesCipher::Key{});
    // KeyBytes stops at the first NUL, so the cd after it is dropped.
    EXPECT_EQ(cipher.KeyBytes(std::string("ab\0cd", 5)), (DesCipher::Key{'a', 'b', 0, 0, 0, 0, 0, 0}));
}

TEST(DesCipher, PadAddsOneToEightBytesOfTheirCount) {
    const DesCipher cipher;
    // The pad count is 8 minus length mod 8, written that many times: 9 bytes get 7 bytes of 0x07.
    EXPECT_EQ(cipher.Pad(""), std::string(8, '\x08'));
    EXPECT_EQ(cipher.Pad("1234567"), "1234567\x01");
    EXPECT_EQ(cipher.Pad("12345678"), "12345678" + std::string(8, '\x08'));
    EXPECT_EQ(cipher.Pad("123456789"), "123456789" + std::string(7, '\x07'));
}

TEST(DesCipher, UnpadIsLenientAndNeverReadsOutside) {
    const struct {
        std::string data;
        std::string expected;
    } cases[] = {
        {"", ""},
        {"abc\x03\x03\x03", "abc"},
        {"abcde\x01", "abcde"},
        {"abcdefghijk\x09", "abc"},  // 9..127 below the length drop that many, unchecked
        {std::string("abc\0", 4), std::string("abc\0", 4)},  // 0 keeps everything
        {"abc\x80", "abc\x80"},                    // negative as signed byte keeps everything
        {"abc\xFF", "abc\xFF"},
        {"ab\x05", ""},                            // as large as the length or more: empty
        {"abc\x7F", ""},
    };
    const DesCipher cipher;
    // Unpad reads the last byte as signed. A value of 0 or below keeps everything, and a count at
    // least the length empties the string. Any other count drops that many bytes, so 12 bytes
    // ending in 9 leave 3.
    for (const auto& c : cases) EXPECT_EQ(cipher.Unpad(c.data), c.expected) << c.data.size();
}

TEST(DesCipher, DecryptIgnoresTrailingBytesAndKeepsUnpaddedPlaintext) {
    DesCipher cipher;
    const std::string sealed = cipher.Encrypt("trailing test", "key");
    // Decrypt takes only whole 8-byte blocks, so 3 extra bytes are ignored and 5 bytes alone give
    // an empty result.
    EXPECT_EQ(DesCipher().Decrypt(sealed + "xyz", "key"), "trailing test");
    EXPECT_EQ(DesCipher().Decrypt("short", "key"), "");

    // A last plaintext byte of 0 or above 0x7F is no padding count.
    for (const std::string& block : {std::string("1234567\0", 8), std::string("1234567\x80", 8)}) {
        DesCipher raw;
        raw.MakeRoundKeys(raw.KeyBytes("key"));
        const std::string enciphered = raw.ProcessBlocks(block, DesMode::kEncipher);
        // Such a block comes back whole, last byte included, because Unpad leaves it alone.
        EXPECT_EQ(DesCipher().Decrypt(enciphered, "key"), block);
    }
}

TEST(DesCipher, CopyKeepsTheRoundKeys) {
    DesCipher original;
    original.MakeRoundKeys(KeyFromHex(kKnownAnswers[0].key));
    const DesCipher copy = original.Copy();
    // Copy carries the round keys, so the copy enciphers without its own MakeRoundKeys call.
    EXPECT_EQ(copy.ProcessBlocks(FromHex(kKnownAnswers[0].plain), DesMode::kEncipher),
              FromHex(kKnownAnswers[0].cipher));
}

TEST(DesCipher, RoundFunctionIgnoresRoundsThatDoNotExist) {
    DesCipher cipher;
    DesCipher::BlockBits block{};
    block[3] = 1;
    const DesCipher::BlockBits before = block;
    // Rounds 0 and 17 lie outside 1..16 and leave the block untouched.
    cipher.RoundFunction(block, 0, true);
    cipher.RoundFunction(block, 17, true);
    EXPECT_EQ(block, before);
}

}  // namespace
}  // namespace store
