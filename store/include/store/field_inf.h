#pragma once
// One field definition of a new database, as CreateDatabase takes it.

#include <cstdint>
#include <string>

namespace store {

struct FieldInf {
    std::string name;         // GBK; an empty name ends the list at its position
    int32_t type = 0;         // FieldType code 1..12
    int32_t max_length = 20;  // text length, read for Text fields only
};

}  // namespace store
