#pragma once
// Reads an exam library back through the store's commands for the tests.

#include <optional>
#include <string>
#include <vector>

#include "core/export_value.h"
#include "store/commands.h"
#include "store/exam_library.h"

namespace qbforge::testing {

// Every record's eight question fields, or nullopt when the library does not
// open with `password`.
inline std::optional<std::vector<ExportedRecord>> ReadLibrary(const std::string& path,
                                                              const std::string& password) {
    namespace field = store::exam_field;
    if (!store::OpenDatabase(path, password)) return std::nullopt;
    std::vector<ExportedRecord> records;
    store::GoToFirstRecord();
    while (!store::IsAfterLastRecord()) {
        ExportedRecord r;
        r.number = store::ReadFieldText(field::kNumber);
        r.type = store::ReadFieldInt(field::kType);
        r.keycount = store::ReadFieldInt(field::kKeyCount);
        r.key = store::ReadFieldText(field::kKey);
        r.title = store::ReadFieldText(field::kTitle);
        r.value = store::ReadFieldFloat(field::kValue);
        r.content = store::ReadFieldText(field::kContent);
        r.other1 = store::ReadFieldText(field::kOther1);
        records.push_back(r);
        if (!store::SkipRecords(1)) break;
    }
    store::CloseDatabase(path);
    return records;
}

}  // namespace qbforge::testing
