// Rows of text cells in TSV or CSV, the layout in which words go out to a spreadsheet and come
// back: one row per line, no header. Pure functions on bytes; the cells are UTF-8 as they
// stand, not checked here.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace exchange {

enum class Format {
    tsv,  // cells separated by TAB; no quoting, so no cell holds a TAB or a line end
    csv,  // cells separated by commas, quoted with '"' where needed (RFC 4180)
};

struct Row {
    std::size_t line = 0;  // the line of the file the row begins on, from 1
    std::vector<std::string> cells;
    std::string fault;  // why the row could not be read as cells (UTF-8, Polish); else empty
};

// The rows of a file. A byte-order mark at the start is skipped; lines end with LF or CR LF;
// empty lines are left out. In CSV a quoted cell may hold commas, doubled quotes and line
// ends; a row whose quoting is broken comes with a fault and no cells.
std::vector<Row> parse_rows(std::string_view text, Format format);

// One row as a line, LF at its end. CSV quotes a cell that holds a comma, a quote, a line
// end or a blank at either end; TSV writes the cells as they are.
std::string format_row(const std::vector<std::string>& cells, Format format);

}  // namespace exchange
