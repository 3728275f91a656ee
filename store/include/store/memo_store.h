#pragma once
// Reads and writes the variable-length values (Memo and ByteSet fields) of
// a database in its .EDT: chains of 512-byte blocks, 500 data bytes each,
// with a doubly linked free list headed in the file header. A short-lived
// accessor: make one per operation.
//
// Every block number, link and length read from the file is checked before
// it is used: a chain that leaves the file, loops or carries an impossible
// length gives -59, never a read outside a buffer or an endless walk.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "store/encrypted_file.h"
#include "store/memo_format.h"

namespace store {

class MemoStore {
public:
    // memo_file may be null (the database has no .EDT): every call gives -59.
    explicit MemoStore(EncryptedFile* memo_file) : file_(memo_file) {}

    // The value whose chain starts at first_block; 0 is the empty value.
    // Each block is locked while read, the next before the previous is
    // released.
    int32_t Read(int32_t first_block, std::string* value);

    // Writes length bytes as a chain, reusing the old chain's blocks first,
    // then free blocks, then new ones at the end; frees what is left of the
    // old chain and cuts trailing free blocks off the file. *new_first_block
    // is 0 for an empty value. Byte 0 of the .EDT stays locked throughout;
    // each block is locked while written, and blocks with consecutive
    // numbers are written together under one lock of their lock bytes.
    int32_t Write(const void* data, size_t length, int32_t old_first_block,
                  int32_t* new_first_block);

    // Writes each value as a new chain (a write over no old chain), in
    // order: the files end as one Write per value would leave them, but
    // byte 0 is held, and the header read and written, once for all, and
    // the blocks of all chains that follow one another go in one write.
    // (*first_blocks)[k] is value k's first block, 0 for an empty value.
    // On failure no first block is given; blocks written by then are lost
    // to every chain, as with a failed Write.
    int32_t WriteNewChains(const std::vector<std::string_view>& values,
                           std::vector<int32_t>* first_blocks);

    // Frees a whole chain (a write of the empty value over it).
    int32_t Free(int32_t first_block);

private:
    class Writer;

    int32_t ReadBlock(int32_t number, MemoBlock* block);

    EncryptedFile* file_;
};

}  // namespace store
