// Setting an environment variable for one test, restored when the test ends.
#pragma once

#include <stdlib.h>
#include <time.h>

#include <optional>
#include <string>

namespace test {

class ScopedVariable {
  public:
    // Sets `name` to `value`, or removes it when there is no value.
    ScopedVariable(std::string name, const std::optional<std::string>& value)
        : name_(std::move(name)) {
        if (const char* old = getenv(name_.c_str())) old_ = old;
        set(value);
    }
    ~ScopedVariable() { set(old_); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

    void set(const std::optional<std::string>& value) {
        if (value) {
            setenv(name_.c_str(), value->c_str(), 1);
        } else {
            unsetenv(name_.c_str());
        }
        tzset();  // for TZ: the C library reads it again
    }

  private:
    std::string name_;
    std::optional<std::string> old_;
};

}  // namespace test
