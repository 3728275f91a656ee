/*
 * Creates a new library on disk from a list of field definitions. CheckFields validates the names,
 * types and text lengths and lays the fields out one after another behind the serial, giving each
 * an offset and adding up the record size. The .edb file then gets the header followed by one
 * descriptor per field. A memo .edt file is created only when some field is a chain, and it gets
 * one zero-filled block that starts with the memo header. Both files carry the same creation time.
 */
#include "store/database_files.h"

#include <vector>

#include "store/byte_order.h"
#include "store/clock.h"
#include "store/ole_date.h"
#include "store/database_error.h"
#include "store/database_header.h"
#include "store/database_names.h"
#include "store/encrypted_file.h"
#include "store/memo_format.h"

namespace store {
namespace {

// The field walk of a create: the usable fields, or a result code.
int32_t CheckFields(const std::vector<FieldInf>& fields, std::vector<FieldDescriptor>* out,
                    int32_t* record_size, bool* has_chain) {
    // An empty list is rejected here. A list whose first name is empty produces no descriptors and
    // is rejected below.
    if (fields.empty()) return dberr::kNoFields;
    *record_size = format::kSerialSize;
    *has_chain = false;
    for (const FieldInf& field : fields) {
        // An empty name ends the list, so any definitions after it are neither checked nor used.
        if (field.name.empty()) break;
        if (field.name.size() > format::kMaxFieldNameLength || !IsValidName(field.name)) {
            return dberr::kBadFieldName;
        }
        if (!IsValidFieldTypeCode(field.type)) return dberr::kBadFieldType;
        FieldDescriptor d;
        d.type = field.type;
        if (field.type == static_cast<int32_t>(FieldType::kText)) {
            // Text lengths must lie in 1..kMaxTextLength. Other types take their width from
            // FieldSize and ignore max_length.
            if (field.max_length < 1 || field.max_length > format::kMaxTextLength) {
                return dberr::kBadFieldSize;
            }
            d.text_length = field.max_length;
        }
        // Only the name bytes are copied, with no terminator. Name() reads up to the first NUL or
        // to the end of the array.
        field.name.copy(d.name.data(), field.name.size());
        // Offsets start after the serial. With a 10-byte text field first, it sits at kSerialSize
        // and the next field at kSerialSize + 10.
        d.offset = *record_size;
        *record_size += d.Size();
        *has_chain = *has_chain || d.IsChain();
        out->push_back(d);
    }
    if (out->empty()) return dberr::kNoFields;
    // Every pair of names is compared once. A repeat that differs only in ASCII letter case still
    // counts as a duplicate.
    for (size_t a = 0; a < out->size(); ++a) {
        for (size_t b = a + 1; b < out->size(); ++b) {
            if (EqualIgnoringAsciiCaseGbk((*out)[a].Name(), (*out)[b].Name())) {
                return dberr::kDuplicateFieldName;
            }
        }
    }
    return dberr::kOk;
}

// CreateAlways with exclusive sharing, so an existing file of that name is replaced.
int32_t CreateFile(FileSystem& fs, const std::string& path, EncryptedFile* file) {
    return file->Open(fs, path, FileAccess::kReadWrite, ShareMode::kExclusive,
                      OpenDisposition::kCreateAlways);
}

}  // namespace

// Reads the local time from CurrentClock and converts it to an OLE date number.
double OleDateNow() {
    const LocalDateTime now = CurrentClock().Now();
    return OleDateFromLocal(now);
}

int32_t CreateDatabaseFiles(const std::string& file_name, const std::vector<FieldInf>& fields,
                            FileSystem& fs) {
    // An empty file name is reported as not found rather than as a bad name.
    if (file_name.empty()) return dberr::kFileNotFound;
    std::vector<FieldDescriptor> descriptors;
    int32_t record_size = 0;
    bool has_chain = false;
    // Any nonzero result code from the field walk is returned unchanged.
    if (int32_t code = CheckFields(fields, &descriptors, &record_size, &has_chain)) return code;

    // Adds the default extension when none is given, then reuses the on-disk spelling if only the
    // letter case differs.
    const std::string edb_path = ResolveNameCase(DatabaseFileName(file_name));
    // Taken once so that the .edb and the .edt record the same creation time.
    const double created = OleDateNow();
    {
        // Scoped so that this object's lifetime ends before the memo file is created.
        EncryptedFile edb;
        if (int32_t code = CreateFile(fs, edb_path, &edb)) return code;
        DatabaseHeader header;
        header.magic = {'W', 'E', 'D', 'B'};
        header.created = created;
        header.record_size = record_size;
        // Room for the header region up to kDescriptorsOffset plus one slot per field. Three
        // fields need kDescriptorsOffset + 3 * kDescriptorSize bytes.
        std::vector<uint8_t> bytes(format::kDescriptorsOffset +
                                   format::kDescriptorSize * descriptors.size());
        header.EncodeTo(bytes.data());
        // Stored after EncodeTo, so the header encoding cannot overwrite the count.
        StoreI32(bytes.data() + format::kFieldCountOffset, static_cast<int32_t>(descriptors.size()));
        for (size_t k = 0; k < descriptors.size(); ++k) {
            descriptors[k].EncodeTo(&bytes[format::kDescriptorsOffset + format::kDescriptorSize * k]);
        }
        if (edb.WriteAt(0, bytes.data(), bytes.size()) != FileError::kNone) {
            return dberr::kCreateFailed;
        }
    }
    // A library without chain fields gets no memo file.
    if (!has_chain) return dberr::kOk;

    EncryptedFile edt;
    // The memo name comes from the resolved .edb path with its extension replaced by .EDT.
    if (CreateFile(fs, ResolveNameCase(MemoFileName(edb_path)), &edt) != dberr::kOk) {
        return dberr::kMemoCreateFailed;
    }
    MemoFileHeader memo_header;
    memo_header.created = created;
    // A whole block is written, zero-filled past the encoded memo header.
    std::vector<uint8_t> block(format::kMemoBlockSize, 0);
    memo_header.EncodeTo(block.data());
    if (edt.WriteAt(0, block.data(), block.size()) != FileError::kNone) {
        return dberr::kMemoCreateFailed;
    }
    return dberr::kOk;
}

}  // namespace store
