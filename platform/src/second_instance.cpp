/*
 * Reports true, after a timed notice, when another running copy already holds the named lock.
 */
#include "platform/second_instance.h"

#include "platform/single_instance.h"
#include "platform/timed_message.h"

namespace platform {

bool RefuseSecondInstance(const std::string& mutex_name) {
    if (!IsAlreadyRunning(mutex_name)) return false;
    ShowTimedMessage("已经有程序在运行！", "程序已经运行，请不要重复！", 4000);
    return true;
}

}  // namespace platform
