#pragma once
// A file-size limit (RLIMIT_FSIZE, set for a lab's accounts) ends a process
// with SIGXFSZ at the first write that crosses it, before any box can say
// what was lost. Both programs ignore the signal from their start, so such a
// write fails with EFBIG and is reported like a full disk.

namespace store {

// Ignores SIGXFSZ for the whole process; the programs call it first thing.
void LetWritesPastFileSizeLimitFail();

}  // namespace store
