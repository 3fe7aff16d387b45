// Fuzzing the readers of the files Trelvik finds on disk: the settings file, the catalogue and
// the dictionaries. Every input is given to all three, as the bytes of Settings.stg, of
// FileList.ini and of a dictionary file (see dictionary_content for inputs that begin with
// 0xFF).
//
// Besides crashes, leaks and undefined behaviour (the sanitizers), the readers must agree
// with each other and with the file format:
//   - a walk by length bytes yields whole entries back to back, each inside the file, with
//     texts that fit their length bytes and hold no 0x00;
//   - in a file with the real header whose walk reaches the end of the file, the entry starts
//     found by counting 0x00 bytes are the walk's starts, and POZero points just in front of
//     the last entry; the walk in blocks meets what reading one entry at a time meets, and the
//     index of entry starts holds what counting in file order finds, in every file;
//   - a settings file of 17 bytes or more loads its first 17 bytes, as the file format says;
//   - catalogue lines lie in order inside the catalogue, none empty, each followed by its
//     line end (LF or CR LF) or the end of the file.
// Reading never moves a read position it promises to keep.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.hpp"
#include "platform/files.hpp"
#include "settings/settings.hpp"
#include "storage/catalogue.hpp"
#include "storage/dictionary_file.hpp"
#include "storage/entry_index.hpp"

namespace {

constexpr const char* dictionary_name = "fuzz.dat";

[[noreturn]] void broken(const char* what) {
    std::fprintf(stderr, "reader check failed: %s\n", what);
    std::abort();
}

void expect(bool holds, const char* what) {
    if (!holds) broken(what);
}

// A new file each time: emptying the old one would make some file systems (ext4) flush it
// to disk on every input.
void write_file(const char* path, std::string_view bytes) {
    std::filesystem::remove(path);
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    expect(out.good(), "the input could not be written to a file");
}

void read_settings(std::string_view bytes) {
    write_file("Settings.stg", bytes);
    bool flags[7] = {};
    unsigned limit = 0;
    char limit_text[32] = {};
    expect(Wczytaj_ustawienia(flags[0], flags[1], flags[2], flags[3], limit, limit_text, flags[4],
                              flags[5], flags[6]),
           "a settings file that is there does not load");
    expect(limit_text[6] == '\0', "the limit's text grew past its 6 stored bytes");
    if (bytes.size() < 17) return;
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(bytes[at]); };
    const std::size_t flag_offsets[7] = {0, 1, 2, 3, 14, 15, 16};
    for (int i = 0; i < 7; ++i) expect(flags[i] == (byte(flag_offsets[i]) != 0), "a flag byte");
    const unsigned stored =
        byte(4) | byte(5) << 8 | byte(6) << 16 | static_cast<unsigned>(byte(7)) << 24;
    expect(limit == stored, "the limit is not the little-endian number at offset 4");
    expect(std::memcmp(limit_text, bytes.data() + 8, 6) == 0, "the limit's text");
}

void read_catalogue(std::string_view bytes) {
    const std::vector<CatalogueLine> lines = catalogue_lines(bytes);
    std::size_t previous_end = 0;
    for (const auto& line : lines) {
        expect(line.start >= previous_end && line.start < line.end && line.end <= bytes.size(),
               "catalogue lines out of order or outside the catalogue");
        expect(!line.text.empty(), "an empty catalogue line");
        expect(line.text.data() == bytes.data() + line.start, "a line's text is not at its start");
        expect(line.text.size() <= line.end - line.start, "a line's text is longer than the line");
        expect(line.text.find('\n') == std::string_view::npos, "a line end inside a line");
        const std::string_view line_end =
            bytes.substr(line.start + line.text.size(), line.end - line.start - line.text.size());
        expect(line_end.empty() || line_end == "\n" || line_end == "\r\n" || line_end == "\r",
               "a line end that is no LF, CR LF or the end of the file");
        previous_end = line.end;
    }
    // The list prints every line's name into the window model.
    list_catalogue(lines);
    platform::clear_screen();
}

// The readers go through a file 64 KB at a time. An input that begins with 0xFF stands for
// a dictionary whose well-formed first entries fill the file up to just before that size
// (the byte after 0xFF says how far before), followed by the rest of the input, so that the
// input's own bytes straddle the first 64 KB boundary.
std::string dictionary_content(std::string_view bytes) {
    if (bytes.size() < 2 || static_cast<unsigned char>(bytes[0]) != 0xFF) return std::string(bytes);
    const std::size_t boundary = 64 * 1024;
    const std::size_t prefix = boundary - 1 - static_cast<unsigned char>(bytes[1]);
    std::string content(dictionary_header);
    auto filler = [&](std::size_t size) {  // one entry of `size` bytes (5 to 289)
        content += entry_record(std::string(size - 5, 'A'), "B");
    };
    while (prefix - content.size() >= 400) filler(200);
    const std::size_t rest = prefix - content.size();  // 200 to 399
    filler(rest / 2);
    filler(rest - rest / 2);
    content += bytes.substr(2);
    return content;
}

void read_dictionary(std::string_view input) {
    const std::string content = dictionary_content(input);
    const std::string_view bytes(content);
    write_file(dictionary_name, bytes);
    auto file = platform::File::open(dictionary_name, platform::File::Mode::read);
    expect(file.has_value(), "a dictionary that is there does not open");
    const std::uint64_t size = fsize(*file);
    expect(size == bytes.size(), "fsize is not the file's size");

    // The walk by length bytes.
    std::vector<std::uint64_t> walk;
    std::uint64_t expected_start = first_entry_offset;
    file->seek(first_entry_offset);
    Wpis entry;
    EntryRead result;
    while ((result = read_entry(*file, entry)) == EntryRead::entry) {
        expect(entry.start == expected_start, "entries are not back to back");
        expect(entry.end <= size, "an entry reaches past the end of the file");
        expect(entry.end - entry.start == entry.polish.size() + entry.english.size() + 4,
               "an entry's byte range does not fit its texts");
        expect(entry.polish.size() <= polish_text_limit, "a Polish text longer than 254");
        expect(entry.polish.find('\0') == std::string::npos &&
                   entry.english.find('\0') == std::string::npos,
               "a 0x00 inside a text");
        expect(file->position() == entry.end, "the read position is not the record end");
        walk.push_back(entry.start);
        expected_start = entry.end;
    }

    // The walk in blocks meets what read_entry meets.
    {
        EntryWalk blocks(*file);
        ParsedRecord record;
        std::size_t met = 0;
        EntryRead ended;
        while ((ended = blocks.next(record)) == EntryRead::entry) {
            expect(met < walk.size() && record.start == walk[met], "the walks differ");
            ++met;
        }
        expect(ended == result && met == walk.size(), "the walks end differently");
    }

    // Counting 0x00 bytes, two ways: in file order and through the index; POZero.
    const std::uint64_t kept = 7;
    file->seek(kept);
    std::vector<std::uint64_t> starts;
    ZeroCount count;
    while (const auto start = next_entry_start(*file, count)) starts.push_back(*start);
    EntryIndex index;
    index.build(*file);
    expect(index.size() == starts.size(), "the index counts other entries");
    for (std::uint64_t i = 0; i < index.size(); ++i) {
        expect(index.start(i, *file) == starts[i],
               "the index and the count in file order disagree");
    }
    for (const auto start : starts) expect(start < size, "an entry start at or past the end");
    const std::uint64_t last_zero = POZero(*file);
    expect(size < 2 || last_zero < size - 1, "POZero past the file");
    expect(file->position() == kept, "a zero count moved the read position");

    const bool well_formed = result == EntryRead::end_of_file && size >= first_entry_offset &&
                             bytes.substr(0, first_entry_offset) == dictionary_header;
    if (well_formed) {
        expect(starts == walk, "a well-formed dictionary's zero count differs from its walk");
        if (!walk.empty())
            expect(last_zero + 1 == walk.back(), "POZero is not before the last entry");
    }
}

// The readers open their files in the working folder: each input is read in a folder of its
// own, and the fuzzer's own paths (corpus, artifacts) keep the folder it was started in.
int started_in = -1;
int scratch = -1;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static std::string folder =
        (std::filesystem::temp_directory_path() / "trelvik-fuzz-XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr) broken("no scratch folder");
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    });
    started_in = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    scratch = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (started_in < 0 || scratch < 0) broken("no scratch folder");
    platform::attach_console(nullptr, 80, 25);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (fchdir(scratch) != 0) broken("cannot enter the scratch folder");
    read_settings(bytes);
    read_catalogue(bytes);
    read_dictionary(bytes);
    if (fchdir(started_in) != 0) broken("cannot return from the scratch folder");
    return 0;
}
