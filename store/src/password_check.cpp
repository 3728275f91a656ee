#include "store/password_check.h"

#include "store/md5.h"

namespace store {

std::string MakePasswordCheckValue(std::string_view password) {
    const std::string digest = Md5HexDigest(password.data(), password.size());
    // Position k of the check value takes digit (13k + 7) mod 32 of the
    // digest: 13 is prime to 32, so every digit is used exactly once.
    std::string value(32, '0');
    for (size_t k = 0; k < 32 && k < digest.size(); ++k) value[k] = digest[(13 * k + 7) % 32];
    return value;
}

}  // namespace store
