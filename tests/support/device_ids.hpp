// What the device tests of each system ask of the ids the program gives.
#pragma once

#include <algorithm>
#include <string>

#include "platform/device.hpp"

namespace test {

// The id as the next run of the program finds it.
inline std::string next_run_id() {
    platform::forget_device_id();
    return platform::device_id();
}

// Whether `id` is one the program made: 16 small hexadecimal digits.
inline bool is_made_id(const std::string& id) {
    return id.size() == 16 && std::all_of(id.begin(), id.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

}  // namespace test
