#include "storage/rows.hpp"

#include <optional>

namespace {

// A format's separator and its name in a message; none for one column.
struct Separator {
    char byte;
    std::string_view name;
};

std::optional<Separator> separator_of(RowFormat format) {
    switch (format) {
        case RowFormat::tsv:
            return Separator{'\t', "tabulator"};
        case RowFormat::csv:
            return Separator{',', "przecinek"};
        case RowFormat::ssv:
            return Separator{';', "średnik"};
        case RowFormat::one_column:
            break;
    }
    return std::nullopt;
}

// Reads rows quoted as in CSV one after another, counting the lines they span.
class CsvReader {
  public:
    CsvReader(std::string_view text, RowFormat format)
        : text_(text), separator_(separator_of(format)) {}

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
            if (!done() && peek() == '"') {
                if (!quoted_cell(cell)) {
                    row.fault = fault_;
                    row.cells.clear();
                    skip_rest_of_line();
                    return row;
                }
            } else {
                while (!done() && !at_separator() && !at_line_end()) cell += text_[at_++];
            }
            row.cells.push_back(std::move(cell));
            if (!done() && at_separator()) {
                ++at_;
                continue;
            }
            skip_line_end();
            return row;
        }
    }

  private:
    char peek() const { return text_[at_]; }
    bool at_separator() const { return separator_ && peek() == separator_->byte; }
    bool at_line_end() const { return done() || peek() == '\n' || text_.substr(at_, 2) == "\r\n"; }
    void skip_line_end() {
        if (done()) return;
        at_ += peek() == '\n' ? 1 : 2;
        ++line_;
    }
    void skip_rest_of_line() {
        while (!at_line_end()) ++at_;
        skip_line_end();
    }

    // Reads a cell from its opening quote up to the separator or line end behind its closing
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
                if (!done() && peek() == '"') {
                    cell += '"';
                    ++at_;
                    continue;
                }
                if (done() || at_separator() || at_line_end()) return true;
                fault_ = "za zamykającym cudzysłowem stoi znak inny niż " +
                         std::string(separator_ ? separator_->name : "koniec wiersza");
                return false;
            }
            if (byte == '\n') ++line_;
            cell += byte;
        }
    }

    std::string_view text_;
    std::optional<Separator> separator_;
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
                row.cells.emplace_back(content.substr(start, tab - start));
                if (tab == std::string_view::npos) break;
                start = tab + 1;
            }
            rows.push_back(std::move(row));
        }
        at = end + 1;
        ++line;
    }
    return rows;
}

// Whether a cell of CSV or SSV is quoted: as spreadsheets quote, when it holds the separator,
// a quote, a line end or a blank at either end; and when it holds another separator that
// find_format() could take for the row's own: a TAB anywhere, a comma or semicolon in the
// first cell. A first cell that begins with a byte-order mark is quoted too, so that the
// mark is not taken for the file's.
bool needs_quotes(std::string_view cell, char separator, bool first) {
    const std::string_view misleading = first ? "\t,;" : "\t";
    return cell.find_first_of("\"\r\n") != std::string_view::npos ||
           (first && cell.starts_with(byte_order_mark)) ||
           cell.find(separator) != std::string_view::npos ||
           cell.find_first_of(misleading) != std::string_view::npos ||
           (!cell.empty() && (cell.front() == ' ' || cell.back() == ' '));
}

std::string_view without_byte_order_mark(std::string_view text) {
    if (text.starts_with(byte_order_mark)) text.remove_prefix(byte_order_mark.size());
    return text;
}

}  // namespace

RowFormat find_format(std::string_view text) {
    text = without_byte_order_mark(text);
    const std::size_t first = text.find_first_not_of("\r\n");
    if (first == std::string_view::npos) return RowFormat::one_column;
    std::optional<RowFormat> found;
    bool quoted = false;
    // The first row: up to a line end outside quotes, as a quoted cell may hold line ends.
    for (std::size_t i = first; i < text.size(); ++i) {
        const char byte = text[i];
        if (quoted) {
            if (byte == '"') {
                if (i + 1 < text.size() && text[i + 1] == '"') {
                    ++i;
                } else {
                    quoted = false;
                }
            }
            continue;
        }
        if (byte == '\n') break;
        if (byte == '\t') return RowFormat::tsv;
        // A quote opens a quoted cell only at a cell's start; elsewhere it is a character.
        if (byte == '"' && (i == first || text[i - 1] == ',' || text[i - 1] == ';')) {
            quoted = true;
        } else if ((byte == ',' || byte == ';') && !found) {
            found = byte == ',' ? RowFormat::csv : RowFormat::ssv;
        }
    }
    return found.value_or(RowFormat::one_column);
}

std::string separator_description(RowFormat format) {
    const auto separator = separator_of(format);
    if (!separator) return "pierwszy wiersz nie ma separatora: tabulatora, średnika ani przecinka";
    return "separator: " + std::string(separator->name);
}

std::vector<Row> parse_rows(std::string_view text, RowFormat format) {
    text = without_byte_order_mark(text);
    if (format == RowFormat::tsv) return tsv_rows(text);
    std::vector<Row> rows;
    CsvReader reader(text, format);
    while (!reader.done()) {
        Row row = reader.next();
        if (!row.cells.empty() || !row.fault.empty()) rows.push_back(std::move(row));
    }
    return rows;
}

std::string format_row(const std::vector<std::string>& cells, RowFormat format, LineBreak end) {
    const auto separator = separator_of(format);
    const bool quoting = format != RowFormat::tsv;
    std::string line;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i > 0 && separator) line += separator->byte;
        const std::string& cell = cells[i];
        if (quoting && needs_quotes(cell, separator ? separator->byte : '\n', i == 0)) {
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
    line += end == LineBreak::crlf ? "\r\n" : "\n";
    return line;
}
