#pragma once
// Sets (or, with nullopt, removes) an environment variable for one scope and
// puts back exactly what was there before: a variable that was unset is unset
// again, not left empty. For tests; not thread-safe, like setenv itself.

#include <cstdlib>
#include <optional>
#include <string>

namespace store {

class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) saved_ = old;
        Set(value);
    }
    ~ScopedEnv() { Set(saved_); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    void Set(const std::optional<std::string>& value) {
        if (value) {
            ::setenv(name_.c_str(), value->c_str(), 1);
        } else {
            ::unsetenv(name_.c_str());
        }
    }

    std::string name_;
    std::optional<std::string> saved_;
};

}  // namespace store
