/*
 * Reads entries from a dictionary file and appends them, either one record at a time, in a block
 * walk, or by counting 0x00 bytes. The walk keeps a window of the file in memory, which refill()
 * slides forward when less than the longest record is left unread. Finding a walked entry again
 * tries its old place first, then falls back to such a walk.
 */
#include "storage/dictionary_file.hpp"

#include <algorithm>
#include <cstring>

#include "platform/cp852.hpp"

namespace {

// Bytes a walk reads at a time: more than the file's own buffer, so that they go straight
// into the walk's block.
constexpr std::size_t walk_block_size = 256 * 1024;

}  // namespace

std::string_view entry_fault_words(EntryStatus status) {
    switch (status) {
        case EntryStatus::ok:
            break;
        case EntryStatus::english_too_long:
            return "Wpis jest większy niż 32 znaki"_cp852;
        case EntryStatus::english_not_capital:
            return "Wpis nie zaczyna się dużą literą"_cp852;
        case EntryStatus::polish_too_long:
            return "Polski wpis jest za długi"_cp852;
        case EntryStatus::polish_not_capital:
            return "Polski wpis zaczyna się małą literą"_cp852;
    }
    return {};
}

bool append_entry(platform::File& file, std::string_view polish, std::string_view english) {
    const EntryTexts entry{polish, english};
    if (!storable(entry)) return false;
    return file.append(dictionary_bytes({entry}, file.size()));
}

// One read of the longest possible record is enough to parse an entry. On end_of_file and damaged
// the read position stays put and only `entry.start` is changed, so the texts and `end` may still
// be an earlier entry's.
EntryRead read_entry(platform::File& file, DictionaryEntry& entry) {
    entry.start = file.position();
    char bytes[longest_record];
    const std::size_t got = file.read_at(entry.start, bytes, sizeof bytes);
    if (got == 0) return EntryRead::end_of_file;
    const ParsedRecord record = parse_record(std::string_view(bytes, got), entry.start);
    if (!record.is_entry()) return EntryRead::damaged;
    entry.polish.assign(record.polish);
    entry.english.assign(record.english);
    entry.end = record.end;
    file.seek(record.end);
    return EntryRead::entry;
}

EntryWalk::EntryWalk(platform::File& file) : file_(file), block_(walk_block_size) {}

void EntryWalk::refill() {
    // With at_ at 262000 in a full block of 262144 bytes, the 144 unread bytes move to the front,
    // block_offset_ grows by 262000, and 262000 more bytes are asked for.
    const std::size_t unread = filled_ - at_;
    std::memmove(block_.data(), block_.data() + at_, unread);
    block_offset_ += at_;
    at_ = 0;
    const std::size_t wanted = block_.size() - unread;
    const std::size_t got = file_.read_at(block_offset_ + unread, block_.data() + unread, wanted);
    filled_ = unread + got;
    // A file that ends exactly where the block does is noticed only at the next refill, which gets
    // 0 bytes.
    holds_end_ = got < wanted;
}

std::optional<EntryRange> find_entry_again(platform::File& file, const WalkedEntry& chosen) {
    const DictionaryEntry& wanted = chosen.entry;
    if (wanted.end <= wanted.start) return std::nullopt;  // no entry was read
    if (file.stamp() == chosen.walked && wanted.start >= first_entry_offset) {
        // The record is still compared in full here; on a difference the walk below decides.
        file.seek(wanted.start);
        DictionaryEntry there;
        if (read_entry(file, there) == EntryRead::entry && there.end == wanted.end &&
            there.polish == wanted.polish && there.english == wanted.english) {
            return EntryRange{wanted.start, wanted.end};
        }
    }
    // A record's bytes follow from its two texts, so equal texts are equal bytes.
    std::optional<EntryRange> found;
    EntryWalk walk(file);
    ParsedRecord entry;
    while (walk.next(entry) == EntryRead::entry) {
        if (entry.polish != wanted.polish || entry.english != wanted.english) continue;
        if (found) return std::nullopt;
        found = EntryRange{entry.start, entry.end};
    }
    return found;
}

std::optional<std::uint64_t> next_entry_start(platform::File& file, ZeroCount& count) {
    const std::uint64_t size = file.size();
    char bytes[4096];
    while (count.offset < size) {
        // Bounded by the size taken at the start, so bytes appended meanwhile are not counted.
        const auto wanted =
            static_cast<std::size_t>(std::min<std::uint64_t>(sizeof bytes, size - count.offset));
        const std::size_t got = file.read_at(count.offset, bytes, wanted);
        if (got == 0) break;
        const auto boundary = next_boundary(std::string_view(bytes, got), count);
        // No entry begins at the end of the file.
        if (boundary) return *boundary < size ? boundary : std::nullopt;
    }
    // An offset already past the size is kept, so the count never moves back.
    count.offset = std::max(count.offset, size);
    return std::nullopt;
}

void read_entry_at(platform::File& file, std::uint64_t start, char* polish, std::size_t polish_size,
                   char* english, std::size_t english_size) {
    char bytes[longest_record];
    const std::size_t got = file.read_at(start, bytes, sizeof bytes);
    const UncheckedRecord record = unchecked_record(std::string_view(bytes, got));
    copy_text(polish, polish_size, record.polish);
    copy_text(english, english_size, record.english);
}

void copy_text(char* buffer, std::size_t size, std::string_view text) {
    // Without this, size - 1 would wrap round. With a size of 32, a text of 40 characters keeps 31
    // and the 0x00 goes to index 31.
    if (size == 0) return;
    const std::size_t length = std::min(text.size(), size - 1);
    std::copy_n(text.data(), length, buffer);
    buffer[length] = '\0';
}
