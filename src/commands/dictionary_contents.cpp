/*
 * Loads the whole file into memory, checks its header, then parses record after record, each
 * starting where the last one ended. Damage ends the walk but keeps the entries gathered so far,
 * so a caller has to look at `damage` as well as `entries`.
 */
#include "commands/dictionary_contents.hpp"

#include "platform/files.hpp"

namespace commands {

Contents read_dictionary(std::string_view path) {
    Contents contents;
    auto file = platform::File::open(path, platform::File::Mode::read);
    if (!file) return contents;
    contents.exists = true;
    contents.bytes.resize(static_cast<std::size_t>(file->size()));
    // Cut to the count actually read, so that a read shorter than the file's size leaves no zero
    // bytes to be parsed as a record.
    contents.bytes.resize(file->read(contents.bytes.data(), contents.bytes.size()));
    if (contents.bytes.empty()) return contents;
    if (!contents.bytes.starts_with(dictionary_header)) {
        contents.damage = 0;
        contents.damage_reason = "nagłówek pliku jest uszkodzony";
        return contents;
    }
    const std::string_view bytes(contents.bytes);
    for (std::uint64_t at = first_entry_offset; at < bytes.size();) {
        const ParsedRecord record = parse_record(bytes.substr(static_cast<std::size_t>(at)), at);
        if (!record.is_entry()) {
            contents.damage = record.start;
            contents.damage_reason = "wpis jest uszkodzony albo urwany";
            break;
        }
        contents.entries.push_back(
            {std::string(record.polish), std::string(record.english), record.start, record.end});
        at = record.end;
    }
    return contents;
}

}  // namespace commands
