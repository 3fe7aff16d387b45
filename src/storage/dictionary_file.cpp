#include "storage/dictionary_file.hpp"

#include <algorithm>
#include <cstring>

#include "console/polish_letters.hpp"
#include "platform/cp852.hpp"

namespace {

// Bytes taken from the file at a time by the scans over 0x00 bytes: as many as the file
// buffers, so that the backward scan costs one read per chunk.
constexpr std::size_t scan_chunk = 64 * 1024;

// A text field as stored: the text and one 0x00, the first 0x00 of the field.
bool well_formed_field(std::string_view field) {
    return !field.empty() && field.find('\0') == field.size() - 1;
}

bool storable(std::string_view text, std::size_t limit) {
    return text.size() <= limit && text.find('\0') == std::string_view::npos;
}

// Reads a field of `length` bytes (its length byte already read) at the read position; false
// when the file ends first or the field is not a text with its terminator.
bool read_field(platform::File& file, int length, std::string& text) {
    if (length <= 0) return false;
    char field[256];
    const auto wanted = static_cast<std::size_t>(length);
    if (file.read(field, wanted) != wanted) return false;
    const std::string_view stored(field, wanted);
    if (!well_formed_field(stored)) return false;
    text.assign(stored.substr(0, wanted - 1));
    return true;
}

}  // namespace

bool is_capital_letter(char letter) {
    char text[] = {letter, '\0'};
    return !big_space(text);
}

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

std::uint64_t fsize(const platform::File& file) {
    return file.size();
}

std::uint64_t POZero(platform::File& file) {
    const std::uint64_t size = fsize(file);
    if (size < 2) return 0;
    // The backward scan covers offsets size - 2 down to 0, one chunk at a time.
    std::uint64_t chunk_end = size - 1;
    int zeros = 0;
    std::vector<char> bytes(scan_chunk);
    while (chunk_end > 0) {
        const std::uint64_t chunk_start = chunk_end > scan_chunk ? chunk_end - scan_chunk : 0;
        const auto wanted = static_cast<std::size_t>(chunk_end - chunk_start);
        const std::size_t got = file.read_at(chunk_start, bytes.data(), wanted);
        if (got != wanted) return 0;  // the file shrank under us
        for (std::size_t i = wanted; i-- > 0;) {
            if (bytes[i] == '\0' && ++zeros == 2) return chunk_start + i;
        }
        chunk_end = chunk_start;
    }
    return 0;
}

unsigned rplc(char* text, char from, char to) {
    unsigned replaced = 0;
    for (; *text != '\0'; ++text) {
        if (*text == from) {
            *text = to;
            ++replaced;
        }
    }
    return replaced;
}

std::string entry_record(std::string_view polish, std::string_view english) {
    std::string record;
    record.reserve(polish.size() + english.size() + 4);
    for (const std::string_view text : {polish, english}) {
        record += static_cast<char>(text.size() + 1);
        record += text;
        record += '\0';
    }
    return record;
}

bool append_entry(platform::File& file, std::string_view polish, std::string_view english) {
    if (!storable(polish, polish_text_limit) || !storable(english, english_word_limit)) {
        return false;
    }
    std::string bytes;
    if (fsize(file) < dictionary_header.size()) bytes = dictionary_header;
    bytes += entry_record(polish, english);
    return file.append(bytes);
}

EntryRead read_entry(platform::File& file, Wpis& entry) {
    entry.start = file.position();
    const int polish_length = file.get();
    if (polish_length < 0) return EntryRead::end_of_file;
    if (!read_field(file, polish_length, entry.polish) ||
        !read_field(file, file.get(), entry.english)) {
        return EntryRead::damaged;
    }
    entry.end = file.position();
    return EntryRead::entry;
}

std::optional<std::uint64_t> next_entry_start(platform::File& file, ZeroCount& count) {
    const std::uint64_t size = fsize(file);
    char byte = 0;
    while (count.offset < size && file.read_at(count.offset, &byte, 1) == 1) {
        ++count.offset;
        if (byte == '\0' && ++count.zeros % 2 == 0) {
            if (count.offset < size) return count.offset;
            break;
        }
    }
    count.offset = std::max(count.offset, size);
    return std::nullopt;
}

std::vector<std::uint64_t> entry_starts(platform::File& file) {
    const std::uint64_t size = fsize(file);
    std::vector<std::uint64_t> starts;
    std::vector<char> bytes(scan_chunk);
    std::uint64_t zeros = 0;
    for (std::uint64_t offset = 0; offset < size;) {
        const std::size_t got = file.read_at(offset, bytes.data(), bytes.size());
        if (got == 0) break;
        for (std::size_t i = 0; i < got; ++i) {
            if (bytes[i] == '\0' && ++zeros % 2 == 0 && offset + i + 1 < size) {
                starts.push_back(offset + i + 1);
            }
        }
        offset += got;
    }
    return starts;
}

void copy_text(char* buffer, std::size_t size, std::string_view text) {
    if (size == 0) return;
    const std::size_t length = std::min(text.size(), size - 1);
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
}
