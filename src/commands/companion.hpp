// The companion commands: words out of a dictionary (export), into one (import), and a check
// of the dictionaries (check), run beside the interactive program in the current folder.
//
// Their arguments come checked from the command line (shell/companion_commands.hpp). A dictionary
// is named as there: A, B or the name of a listed user dictionary (UTF-8). Each writes UTF-8 to
// `out`, reports failures on `err`, and returns true when its work was done, false when it
// was refused or failed (with nothing changed, unless said).
#pragma once

#include <optional>
#include <ostream>
#include <string>

// The layout of the file words come from or go to.
enum class FileFormat {
    tsv,    // tab-separated rows
    csv,    // comma-separated rows (RFC 4180)
    ssv,    // semicolon-separated rows, quoted as CSV
    excel,  // what a spreadsheet with Polish regional settings opens: UTF-8 with a byte-order
            // mark, semicolons, CR LF; read as ssv
    dictd,  // a dictd dictionary (its .index file), read only
};

// export DICTIONARY [FILE] [--format csv|tsv|ssv|excel]: the dictionary's entries as rows.
struct ExportOrder {
    std::string dictionary;
    std::string file;   // "-": to `out`
    FileFormat format;  // any but dictd
};
bool export_words(const ExportOrder& order, std::ostream& out, std::ostream& err);

// import FILE DICTIONARY [--format csv|tsv|ssv|excel|dictd] [--skip-bad] [--common LEVEL]:
// the file's entries (the common ones) added to the dictionary, which is created when it is a
// user dictionary not there yet.
struct ImportOrder {
    std::string file;  // "-": standard input (not for dictd)
    std::string dictionary;
    // Nothing: rows, their separator found in the file's first line (storage/rows.hpp).
    std::optional<FileFormat> format;
    bool skip_bad = false;  // import the good rows of a file with refused ones
    // --common LEVEL: only the entries whose English word is on the lists of common words
    // up to LEVEL (storage/common_words.hpp).
    std::optional<int> common_level;
};
bool import_words(const ImportOrder& order, std::ostream& out, std::ostream& err);

// check [DICTIONARY]: what the listing would complain about, and damage; true when sound.
struct CheckOrder {
    std::optional<std::string> dictionary;  // nothing: every dictionary
};
bool check_dictionaries(const CheckOrder& order, std::ostream& out, std::ostream& err);
