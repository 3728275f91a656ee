/*
 * Turns Base64 text into DES-deciphered plain text cut at its first NUL, and DES-enciphered bytes
 * into Base64 text.
 */
#include "store/stored_text_cipher.h"

#include "store/base64.h"
#include "store/des_cipher.h"

#include <algorithm>

namespace store {

std::string DesDecipherText(std::string_view text, std::string_view key_text) {
    DesCipher cipher;
    std::string plain = cipher.Decrypt(Base64Decode(text), key_text);
    // Without a NUL, find gives npos and min keeps the whole string.
    plain.resize(std::min(plain.size(), plain.find('\0')));
    return plain;
}

std::string DesEncipherBytes(std::string_view data, std::string_view key_text) {
    DesCipher cipher;
    return Base64Encode(cipher.Encrypt(data, key_text));
}

}  // namespace store
