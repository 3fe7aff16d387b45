// Rows of text cells in TSV, CSV or semicolon-separated values, the layouts in which words go
// out to a spreadsheet and come back: one row per line, no header. Pure functions on bytes;
// the cells are UTF-8 as they stand, not checked here.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

enum class RowFormat {
    // Cells separated by TAB; no quoting, so no cell holds a TAB or a line end.
    tsv,
    // Cells separated by commas, quoted with '"' where needed (RFC 4180).
    csv,
    // Cells separated by semicolons, quoted as in CSV: what a spreadsheet saves as "CSV" where
    // the comma is the decimal separator (Polish regional settings).
    ssv,
    // No separator: each line, quoted as in CSV, is one cell (read only).
    one_column,
};

// UTF-8's byte-order mark: spreadsheets read a file that starts with it as UTF-8.
inline constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

struct Row {
    std::size_t line = 0;  // the line of the file the row begins on, from 1
    std::vector<std::string> cells;
    std::string fault;  // why the row could not be read as cells (UTF-8, Polish); else empty
};

// The format of a file whose separator is not given, by its first non-empty line (a
// byte-order mark skipped; with a quoted cell that holds a line end, the lines up to the
// row's end): TSV when a TAB stands in it outside quotes, else CSV or semicolons, whichever
// of ',' and ';' comes first outside quotes; one column without any.
// The English word comes first in a row, so the first separator is the row's own even where
// a spreadsheet left a meaning's commas or semicolons unquoted.
RowFormat find_format(std::string_view text);

// How the separator of `format` is named to the user: "separator: średnik" (UTF-8).
std::string separator_description(RowFormat format);

// The rows of a file. A byte-order mark at the start is skipped; lines end with LF or CR LF;
// empty lines are left out. In CSV and SSV a quoted cell may hold separators, doubled quotes
// and line ends; a row whose quoting is broken comes with a fault and no cells.
std::vector<Row> parse_rows(std::string_view text, RowFormat format);

enum class LineBreak { lf, crlf };

// One row as a line, `end` at its end. CSV and SSV quote a cell as spreadsheets do (one that
// holds the separator, a quote, a line end or a blank at either end), and also one that holds
// a TAB, or a first cell that holds a comma or a semicolon, so that find_format() finds the
// separator again; TSV writes the cells as they are.
std::string format_row(const std::vector<std::string>& cells, RowFormat format,
                       LineBreak end = LineBreak::lf);
