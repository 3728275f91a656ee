#pragma once
// The refusal both programs give to a second copy of themselves.

#include <string>

namespace platform {

// true when another copy holds `mutex_name`: the self-closing box
// "程序已经运行，请不要重复！" has then been shown for 4000 ms and the caller
// ends. false when this process is the only copy (and now holds the lock).
bool RefuseSecondInstance(const std::string& mutex_name);

}  // namespace platform
