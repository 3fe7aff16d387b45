// Dictionary files for tests, made through the record format's own composition.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "storage/record.hpp"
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
    std::vector<Entry> stored;
    for (const Entry& entry : entries)
        stored.push_back({cp852(entry.polish), cp852(entry.english)});
    std::vector<EntryTexts> texts;
    for (const Entry& entry : stored) texts.push_back({entry.polish, entry.english});
    return dictionary_bytes(texts);
}

}  // namespace test
