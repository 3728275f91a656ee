// A second process for the single-instance tests. Prints "1" when another
// process holds the lock, "0" when this one took it; "hold" keeps it until
// the process is killed.
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/single_instance.h"

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const bool running = platform::IsAlreadyRunning(argv[1]);
    std::printf("%d\n", running ? 1 : 0);
    std::fflush(stdout);
    if (argc > 2 && std::strcmp(argv[2], "hold") == 0) {
        for (;;) pause();
    }
    return 0;
}
