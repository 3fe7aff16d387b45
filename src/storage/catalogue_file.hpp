// The catalogue FileList.ini, read and written without a word on the screen: one line per
// user dictionary, its path in file form ("Moje/name.dat"), in the order of registration.
//
// The catalogue is code page 852 with CR LF line ends on every system. A catalogue written by
// something else is read without harm: LF line ends, a last line without its line end, blank
// lines (which are skipped). There is no limit on its size or on the number of its lines.
//
// A line is a usable path only when it names a file directly in the folder Moje by a name
// that could have been typed for a new dictionary: "Moje/" + name + ".dat", the name passing
// dictionary_name_refusal. Any other line is listed all the same, so the numbers stay, but
// nothing is ever opened, written or deleted through it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.hpp"
#include "storage/file_names.hpp"

// One line of the catalogue, seen in the catalogue's bytes.
struct CatalogueLine {
    std::string_view text;  // the line without its line end
    std::size_t start = 0;  // offset of its first byte
    std::size_t end = 0;    // offset just past its line end
};

// The name a catalogue line goes by on the choice screens and the command line: the text
// behind its first '/' (the folder), or the whole line when it has none.
std::string_view shown_name(std::string_view line);

// The lines of the catalogue's bytes, in file order. A line ends with LF (a CR in front of it
// belongs to the line end) or with the end of the file; blank lines are left out.
std::vector<CatalogueLine> catalogue_lines(std::string_view catalogue);

// The line with the number `number` (counted from 1), or nullptr when there is none.
const CatalogueLine* numbered_line(const std::vector<CatalogueLine>& lines, long long number);

// Why a name cannot name a new user dictionary.
enum class NameRefusal {
    none,         // it can
    separator,    // it holds '/', '\\' or a NUL byte
    dots,         // it is "." or ".."
    too_long,     // its path passes 254 characters, or its backup's name does not fit the disk
    not_allowed,  // the system takes no file of that name (on Windows: "CON", "a|b", ...)
};
NameRefusal dictionary_name_refusal(std::string_view name);

// What the screens say of a refused name (code page 852); nothing for NameRefusal::none.
std::string_view name_refusal_message(NameRefusal refusal);

// The path of the user dictionary called `name`: "Moje/" + name + ".dat".
std::string user_dictionary_path(std::string_view name);

// Whether a catalogue line is a path the program may use (see above).
bool usable_dictionary_path(std::string_view line);

// The catalogue's bytes; an empty text when there is no catalogue. Nothing when it is there
// but cannot be read (a folder, a FIFO, no permission).
std::optional<std::string> read_catalogue();

// Whether `line` is a line of the catalogue's bytes.
bool is_listed(std::string_view catalogue, std::string_view line);

// Appends `paths` as new lines at the end of the catalogue (created when missing), ending a
// last line that has no line end first. All lines or none reach the disk.
bool append_catalogue_lines(const std::vector<std::string>& paths);

// Writes the catalogue back without `line` (a line of `catalogue`, its bytes as read), every
// other line keeping its bytes and its place. A catalogue left without lines is deleted.
bool remove_catalogue_line(std::string_view catalogue, const CatalogueLine& line);

// The operations after which the catalogue is tidied, each with its threshold: the size on
// disk at or below which a catalogue that holds no line is deleted. Every line Trelvik writes
// is at least 12 bytes on disk, so each deletes exactly the empty catalogue that an operation
// created or that the removal of the last line left.
enum class CatalogueTidy : std::uint64_t {
    after_registration = 4,
    after_choice = 10,
    after_removal = 10,
    at_start_up = 11,
    after_backup = 11,
};

// The catalogue tidy: deletes the catalogue when it holds no line and its size on disk is at
// most the threshold of `step`.
void tidy_catalogue(CatalogueTidy step);
