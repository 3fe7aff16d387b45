// Dictionary files for the maintenance screens' tests.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "storage/dictionary_file.hpp"
#include "support/screen_test.hpp"

namespace test {

// One entry as a person would type it: UTF-8, Polish text first as the file keeps it.
struct Entry {
    std::string polish;
    std::string english;
};

// The stored record of an entry.
inline std::string record(const Entry& entry) {
    return entry_record(cp852(entry.polish), cp852(entry.english));
}

// A dictionary file holding the entries in order.
inline std::string dictionary(const std::vector<Entry>& entries) {
    std::string bytes(dictionary_header);
    for (const Entry& entry : entries) bytes += record(entry);
    return bytes;
}

}  // namespace test
