#pragma once
// Libraries the student may read but not write, as on a shared drive or a
// read-only folder: for one scope, every open for writing of a file whose
// path ends in the given text is refused. (Tests run with rights that a
// read-only file would not stop.)

#include <string>

#include "store/command_support.h"
#include "store/faulty_file_system.h"

namespace examdesk::testing {

class ReadOnlyLibrary {
public:
    explicit ReadOnlyLibrary(const std::string& path_suffix = {}) {
        fs_.FailAfter(store::FaultyFileSystem::Op::kOpenForWriting, 0,
                      store::FileError::kAccessDenied, true, path_suffix);
        store::ProcessDatabaseList().set_file_system(fs_);
    }
    ~ReadOnlyLibrary() { store::ProcessDatabaseList().set_file_system(store::DefaultFileSystem()); }
    ReadOnlyLibrary(const ReadOnlyLibrary&) = delete;
    ReadOnlyLibrary& operator=(const ReadOnlyLibrary&) = delete;

private:
    store::FaultyFileSystem fs_;
};

}  // namespace examdesk::testing
