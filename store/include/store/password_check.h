#pragma once
// The check value a protected library keeps in its header: the MD5 digest of
// the password's GBK bytes as 32 hexadecimal characters, put into a fixed
// order of this system's own. The same password always gives the same value;
// letter case matters.

#include <string>
#include <string_view>

namespace store {

// 32 characters (no NUL).
std::string MakePasswordCheckValue(std::string_view password);

}  // namespace store
