// The catalogue FileList.ini: one line per user dictionary, its path in file form.
#pragma once

#include <cstdint>

inline constexpr const char* catalogue_file = "FileList.ini";

// The catalogue tidy: deletes the catalogue when its size on disk is at most `threshold`
// bytes. Every line is at least 12 bytes on disk, so the thresholds the program uses (4 to
// 11) delete exactly a catalogue that holds no line.
void tidy_catalogue(std::uint64_t threshold);
