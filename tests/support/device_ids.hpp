// What the device tests of each system ask of the ids the program gives.
#pragma once

#include <gtest/gtest.h>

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

// What the next run finds when the id cannot be kept, for the cause `source`: an id made at
// random, the same for the whole run, another one at the run after.
inline void expect_run_own_id(platform::DeviceIdSource source, const std::string& what) {
    const std::string id = next_run_id();
    EXPECT_TRUE(is_made_id(id)) << what << ": " << id;
    EXPECT_EQ(platform::this_device().source, source) << what;
    EXPECT_EQ(platform::device_id(), id) << what;
    EXPECT_NE(next_run_id(), id) << what;
}

}  // namespace test
