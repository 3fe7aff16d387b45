#include "storage/entry_walk.hpp"

#include <algorithm>
#include <cstring>

namespace {

// Bytes read from the file at a time.
constexpr std::size_t block_size = 256 * 1024;
// The most bytes one record can take: two length bytes and two fields of up to 255 bytes.
constexpr std::size_t longest_record = 2 + 255 + 255;

// The field at `at` (its length byte, then the text and its 0x00) within `available` bytes;
// false when the length byte is 0, the field runs past the bytes, or its first 0x00 is not
// its last byte.
bool take_field(const char* at, std::size_t available, std::string_view& text) {
    if (available == 0) return false;
    const auto length = static_cast<unsigned char>(at[0]);
    if (length == 0 || available < 1u + length) return false;
    const char* field = at + 1;
    if (std::memchr(field, '\0', length) != field + length - 1) return false;
    text = std::string_view(field, length - 1u);
    return true;
}

}  // namespace

EntryWalk::EntryWalk(platform::File& file) : file_(file), block_(block_size) {}

void EntryWalk::refill() {
    const std::size_t unread = filled_ - at_;
    std::memmove(block_.data(), block_.data() + at_, unread);
    block_offset_ += at_;
    at_ = 0;
    const std::size_t wanted = block_.size() - unread;
    const std::size_t got = file_.read_at(block_offset_ + unread, block_.data() + unread, wanted);
    filled_ = unread + got;
    holds_end_ = got < wanted;
}

EntryRead EntryWalk::next(EntryView& entry) {
    if (filled_ - at_ < longest_record && !holds_end_) refill();
    if (at_ == filled_) return EntryRead::end_of_file;
    const char* record = block_.data() + at_;
    const std::size_t available = filled_ - at_;
    if (!take_field(record, available, entry.polish)) return EntryRead::damaged;
    const std::size_t english_at = entry.polish.size() + 2;
    if (!take_field(record + english_at, available - english_at, entry.english)) {
        return EntryRead::damaged;
    }
    const std::size_t length = english_at + entry.english.size() + 2;
    entry.start = block_offset_ + at_;
    entry.end = entry.start + length;
    at_ += length;
    return EntryRead::entry;
}

namespace {

// One text at the read position: see read_entry_at.
void read_text(platform::File& file, char* buffer, std::size_t size) {
    const int length = file.get();
    const std::size_t stored = length > 0 ? static_cast<std::size_t>(length) : 0;
    const std::size_t kept = std::min(stored, size - 1);
    buffer[file.read(buffer, kept)] = '\0';
    file.seek(file.position() + (stored - kept));
}

}  // namespace

void read_entry_at(platform::File& file, std::uint64_t start, char* polish, std::size_t polish_size,
                   char* english, std::size_t english_size) {
    file.seek(start);
    read_text(file, polish, polish_size);
    read_text(file, english, english_size);
}
