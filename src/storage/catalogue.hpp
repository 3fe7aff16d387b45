// The catalogue FileList.ini: one line per user dictionary, its path in file form
// ("Moje/name.dat"), in the order of registration.
//
// The catalogue is code page 852 with CR LF line ends on every system; the program reads and
// writes its bytes itself. A catalogue written by something else is read without harm: LF
// line ends, a last line without its line end, blank lines (which are skipped) and lines
// without a '/'. There is no limit on its size or on the number of its lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

inline constexpr const char* catalogue_file = "FileList.ini";

// One line of the catalogue, seen in the catalogue's bytes.
struct CatalogueLine {
    std::string_view text;  // the line without its line end
    std::size_t start = 0;  // offset of its first byte
    std::size_t end = 0;    // offset just past its line end
};

// The lines of the catalogue's bytes, in file order. A line ends with LF (a CR in front of it
// belongs to the line end) or with the end of the file; blank lines are left out.
std::vector<CatalogueLine> catalogue_lines(std::string_view catalogue);

// Prints the numbered list of the lines: "%2u - %s" with the number (from 1) and the line's
// text behind its first '/' (the whole text when it has none), one line each.
void list_catalogue(const std::vector<CatalogueLine>& lines);

// The line with the number `number` (counted from 1), when there is one and its text fits a
// buffer of `buffer_size` bytes with its terminator; nullptr otherwise.
const CatalogueLine* numbered_line(const std::vector<CatalogueLine>& lines, long long number,
                                   std::size_t buffer_size);

// The catalogue tidy: deletes the catalogue when it holds no line and its size on disk is at
// most `threshold` bytes. Every line Trelvik writes is at least 12 bytes on disk, so the
// thresholds the program uses (4 to 11) delete exactly the empty catalogue that an operation
// created or that the removal of the last line left.
void tidy_catalogue(std::uint64_t threshold);

// Registers the path of a new user dictionary. True when a line of the catalogue is that path
// already: the user is told so, after a key the caller abandons the dictionary, and nothing
// changes. False when the path has been appended as a new line, or when the catalogue could
// not be opened or written (after a message and a key; the dictionary then stays unlisted).
bool FileList(const char* path);

// Lets the user choose a listed user dictionary by its number. True with the chosen line's
// path (no line end) in `path`, a buffer of at least 256 bytes; with `remove` set that line
// has also been taken out of the catalogue, every other line keeping its bytes and place.
// False, with the buffer cleared, when there is no catalogue, on ESC, when the number names no
// line, or when the catalogue cannot be written back; the catalogue is then unchanged.
bool dodaj_case4(char* path, bool remove);
