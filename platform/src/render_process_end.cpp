/*
 * Refuses numbers up to one, this process's own, and its parent's.
 */
#include "render_process_end.h"

#include <unistd.h>

namespace platform {

bool MayEndRenderProcess(qint64 pid) {
    return pid > 1 && pid != static_cast<qint64>(::getpid()) && pid != static_cast<qint64>(::getppid());
}

}  // namespace platform
