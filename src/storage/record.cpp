/*
 * Composes dictionary records and walks their bytes without validating them. Writing goes through
 * entry_record, whose two terminators per entry are what next_boundary later counts in pairs. The
 * unchecked reading trusts the length bytes but stays inside the bytes given.
 */
#include "storage/record.hpp"

namespace {

bool storable_text(std::string_view text, std::size_t limit) {
    return text.size() <= limit && text.find('\0') == std::string_view::npos;
}

// The field at `at` as its length byte says, cut where the bytes end; `at` moves behind it.
std::string_view unchecked_field(std::string_view bytes, std::size_t& at) {
    if (at >= bytes.size()) return {};
    const std::size_t length = static_cast<unsigned char>(bytes[at]);
    const std::string_view field = bytes.substr(at + 1, length);
    // May move past the end when the field was cut short; the check at the top then makes the next
    // field empty.
    at += 1 + length;
    return field;
}

}  // namespace

bool storable(const EntryTexts& entry) {
    return storable_text(entry.polish, polish_text_limit) &&
           storable_text(entry.english, english_word_limit);
}

std::string entry_record(std::string_view polish, std::string_view english) {
    std::string record;
    record.reserve(polish.size() + english.size() + 4);
    for (const std::string_view text : {polish, english}) {
        // The length counts the terminator, so 254 characters give 255, the most a byte holds.
        // "kot" is stored as 4, its three letters and 0x00.
        record += static_cast<char>(text.size() + 1);
        record += text;
        record += '\0';
    }
    return record;
}

std::string dictionary_bytes(const std::vector<EntryTexts>& entries, std::uint64_t held) {
    std::string bytes;
    if (held < dictionary_header.size()) bytes = dictionary_header;
    for (const EntryTexts& entry : entries) bytes += entry_record(entry.polish, entry.english);
    return bytes;
}

UncheckedRecord unchecked_record(std::string_view bytes) {
    std::size_t at = 0;
    UncheckedRecord record;
    record.polish = unchecked_field(bytes, at);
    record.english = unchecked_field(bytes, at);
    return record;
}

std::optional<std::uint64_t> next_boundary(std::string_view bytes, ZeroCount& count) {
    for (std::size_t at = 0; (at = bytes.find('\0', at)) != std::string_view::npos;) {
        ++at;
        if (++count.zeros % 2 == 0) {
            // The position is relative to these bytes, the offset to the file. From a fresh count,
            // the header's zeros at 0 and 18 give 19.
            count.offset += at;
            return count.offset;
        }
    }
    // An odd count is kept, so a pair split between two blocks is still matched.
    count.offset += bytes.size();
    return std::nullopt;
}
