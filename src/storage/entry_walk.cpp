/*
 * Refills the walk's block, steps through its records, and reads single entries at a given offset
 * without checking them. The walk reads by offset, while read_entry_at moves the file's read
 * position.
 */
#include "storage/entry_walk.hpp"

#include <algorithm>
#include <cstring>

EntryWalk::EntryWalk(platform::File& file) : file_(file), block_(block_size + zero_span) {}

void EntryWalk::refill() {
    const std::size_t unread = filled_ - at_;
    std::memmove(block_.data(), block_.data() + at_, unread);
    block_offset_ += at_;
    at_ = 0;
    // Leaves the last zero_span bytes of the block unfilled, so that a 64-byte look at the last
    // record stays inside it.
    const std::size_t wanted = block_size - unread;
    const std::size_t got = file_.read_at(block_offset_ + unread, block_.data() + unread, wanted);
    filled_ = unread + got;
    holds_end_ = got < wanted;
}

EntryRead EntryWalk::next(EntryView& entry) {
    if (filled_ - at_ < longest_record && !holds_end_) refill();
    if (at_ == filled_) return EntryRead::end_of_file;
    const std::size_t length = take_record(block_.data() + at_, filled_ - at_, entry);
    // at_ is not moved, so a further call meets the same record again.
    if (length == 0) return EntryRead::damaged;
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
    // Skips what did not fit, so the next text starts at its length byte: 40 stored bytes in a
    // 32-byte buffer keep 31 and skip 9.
    file.seek(file.position() + (stored - kept));
}

}  // namespace

void read_entry_at(platform::File& file, std::uint64_t start, char* polish, std::size_t polish_size,
                   char* english, std::size_t english_size) {
    file.seek(start);
    read_text(file, polish, polish_size);
    read_text(file, english, english_size);
}
