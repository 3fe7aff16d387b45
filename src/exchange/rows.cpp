/*
 * Turns spreadsheet text into rows of cells and cells back into lines. parse_rows drops a
 * byte-order mark, then hands TSV to a plain split by line and tab, and CSV to a reader that walks
 * the text byte by byte, since a quoted cell may run over several lines. Both count the lines they
 * pass, empty ones included, so that a row can be named by its place in the file. A broken CSV row
 * is returned with its fault and reading goes on behind it.
 */
#include "exchange/rows.hpp"

namespace exchange {
namespace {

constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

// Reads CSV rows one after another, counting the lines they span.
class CsvReader {
  public:
    explicit CsvReader(std::string_view text) : text_(text) {}

    bool done() const { return at_ >= text_.size(); }

    Row next() {
        Row row;
        row.line = line_;
        if (at_line_end()) {
            skip_line_end();
            return row;  // an empty line: no cells
        }
        for (;;) {
            std::string cell;
            if (peek() == '"') {
                if (!quoted_cell(cell)) {
                    row.fault = fault_;
                    // Cells read before the fault are dropped, so a faulty row is never taken for
                    // a shorter whole one. Reading resumes on the next line.
                    row.cells.clear();
                    skip_rest_of_line();
                    return row;
                }
            } else {
                while (!done() && peek() != ',' && !at_line_end()) cell += text_[at_++];
            }
            row.cells.push_back(std::move(cell));
            if (!done() && peek() == ',') {
                ++at_;
                continue;
            }
            skip_line_end();
            return row;
        }
    }

  private:
    char peek() const { return text_[at_]; }
    // A CR without an LF behind it is no line end and stays in the cell.
    bool at_line_end() const { return done() || peek() == '\n' || text_.substr(at_, 2) == "\r\n"; }
    void skip_line_end() {
        if (done()) return;
        // Callers stand at a line end here, so whatever is not LF is the CR of a CR LF, two bytes
        // long.
        at_ += peek() == '\n' ? 1 : 2;
        ++line_;
    }
    void skip_rest_of_line() {
        while (!at_line_end()) ++at_;
        skip_line_end();
    }

    // Reads a cell from its opening quote up to the comma or line end behind its closing
    // one. False, with the fault set, when the quote is never closed or is followed by
    // something else.
    bool quoted_cell(std::string& cell) {
        ++at_;
        for (;;) {
            if (done()) {
                fault_ = "cudzysłów otwarty i niezamknięty do końca pliku";
                return false;
            }
            const char byte = text_[at_++];
            if (byte == '"') {
                // Two quotes in a row stand for one: "a""b" in the file gives the cell a"b.
                if (!done() && peek() == '"') {
                    cell += '"';
                    ++at_;
                    continue;
                }
                if (done() || peek() == ',' || at_line_end()) return true;
                fault_ = "za zamykającym cudzysłowem stoi znak inny niż przecinek";
                return false;
            }
            if (byte == '\n') ++line_;
            cell += byte;
        }
    }

    std::string_view text_;
    std::size_t at_ = 0;
    std::size_t line_ = 1;
    std::string fault_;
};

std::vector<Row> tsv_rows(std::string_view text) {
    std::vector<Row> rows;
    std::size_t line = 1;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t feed = text.find('\n', at);
        const std::size_t end = feed == std::string_view::npos ? text.size() : feed;
        std::string_view content = text.substr(at, end - at);
        if (!content.empty() && content.back() == '\r') content.remove_suffix(1);
        if (!content.empty()) {
            Row row;
            row.line = line;
            std::size_t start = 0;
            for (;;) {
                const std::size_t tab = content.find('\t', start);
                // Without a further tab the length is npos less start, which substr cuts to the
                // end of the line. Two tabs side by side give an empty cell between them.
                row.cells.emplace_back(content.substr(start, tab - start));
                if (tab == std::string_view::npos) break;
                start = tab + 1;
            }
            rows.push_back(std::move(row));
        }
        at = end + 1;
        // Counted for empty lines as well, though they make no row.
        ++line;
    }
    return rows;
}

bool needs_quotes(std::string_view cell) {
    return cell.find_first_of(",\"\r\n") != std::string_view::npos ||
           (!cell.empty() && (cell.front() == ' ' || cell.back() == ' '));
}

}  // namespace

std::vector<Row> parse_rows(std::string_view text, Format format) {
    if (text.substr(0, byte_order_mark.size()) == byte_order_mark) {
        text.remove_prefix(byte_order_mark.size());
    }
    if (format == Format::tsv) return tsv_rows(text);
    std::vector<Row> rows;
    CsvReader reader(text);
    while (!reader.done()) {
        Row row = reader.next();
        // Neither cells nor a fault means an empty line. A line holding just "" has one empty cell
        // and is kept.
        if (!row.cells.empty() || !row.fault.empty()) rows.push_back(std::move(row));
    }
    return rows;
}

// Quotes inside a quoted cell are doubled, as CsvReader expects them. TSV has no such escape, so
// the caller must keep tabs and line ends out of its cells. A row of no cells, or of one empty
// cell, becomes a bare LF, which parse_rows leaves out.
std::string format_row(const std::vector<std::string>& cells, Format format) {
    std::string line;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i > 0) line += format == Format::csv ? ',' : '\t';
        const std::string& cell = cells[i];
        if (format == Format::csv && needs_quotes(cell)) {
            line += '"';
            for (const char byte : cell) {
                if (byte == '"') line += '"';
                line += byte;
            }
            line += '"';
        } else {
            line += cell;
        }
    }
    line += '\n';
    return line;
}

}  // namespace exchange
