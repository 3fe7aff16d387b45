/*
 * Turns the entries read for a card into the texts that are shown and judged, and lays meanings
 * out in rows. The meanings are merged across entries, while the lists stay one per entry, since
 * the judge takes them that way. The answers of the whole dictionary are drawn from its records
 * one at a time.
 */
#include "learning/card_texts.hpp"

#include <algorithm>

#include "console/center.hpp"
#include "console/meanings.hpp"
#include "console/plural.hpp"
#include "learning/command_support.hpp"

namespace learning {
namespace {

// The widest row: one column short of the window, so that a full row never wraps.
constexpr std::size_t widest_row = screen_width - 1;
// Blanks between two columns.
constexpr std::size_t column_gap = 2;

}  // namespace

CardTexts texts_of(const StudyCard& card, const std::vector<DictionaryEntry>& entries) {
    CardTexts texts{card.english, {}, {}};
    for (const DictionaryEntry& entry : entries) {
        for (std::string& meaning : meanings_of(entry.polish)) {
            if (std::find(texts.meanings.begin(), texts.meanings.end(), meaning) ==
                texts.meanings.end()) {
                texts.meanings.push_back(std::move(meaning));
            }
        }
        texts.lists.push_back(meaning_list(entry.polish));
    }
    return texts;
}

CardAnswers answers_of(const StudyCard& card, const CardTexts& texts) {
    return {card.direction, texts.english, texts.lists};
}

std::vector<std::string> meaning_rows(const std::vector<std::string>& meanings,
                                      std::size_t most_rows) {
    // At least one row, or `columns * most_rows - 1` below would wrap round at zero.
    most_rows = std::max<std::size_t>(most_rows, 1);
    std::vector<std::string> cells;
    for (const std::string& meaning : meanings) cells.push_back(meaning.substr(0, widest_row));
    if (cells.size() <= most_rows) return cells;

    const auto width_of = [&](std::size_t shown, const std::string& cut) {
        std::size_t widest = cut.size();
        for (std::size_t i = 0; i < shown; ++i) widest = std::max(widest, cells[i].size());
        return widest;
    };
    std::size_t widest = width_of(cells.size(), {});
    // The last column needs no gap after it, so one gap is added to the row's width: with 79
    // columns and a widest cell of 18, (79 + 2) / 20 gives 4 columns, which take 78.
    std::size_t columns =
        std::max<std::size_t>(1, (widest_row + column_gap) / (widest + column_gap));
    if (cells.size() > columns * most_rows) {
        // The last place says how many meanings are left out.
        const std::size_t shown = columns * most_rows - 1;
        // With 4 columns, 5 rows and 30 meanings, 19 are shown and the twentieth place counts the
        // other 11.
        const std::string cut =
            "... i " + polish_count(cells.size() - shown, "inne", "inne", "innych");
        widest = width_of(shown, cut);
        cells.resize(shown);
        cells.push_back(cut);
    }
    // Rounded up: 10 cells in 4 columns make 3 rows. Cell 7 then goes to row 7 % 3 = 1 and column
    // 7 / 3 = 2.
    const std::size_t rows = (cells.size() + columns - 1) / columns;
    std::vector<std::string> shown_rows(rows);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        std::string& row = shown_rows[i % rows];
        if (!row.empty()) row.resize(std::max(row.size(), (i / rows) * (widest + column_gap)), ' ');
        row += cells[i];
    }
    return shown_rows;
}

DictionaryAnswers dictionary_answers_of(const std::string& path) {
    DictionaryEntries entries(path);
    // The lambda refers to the local `entries`, so it must not be called after this function
    // returns.
    return DictionaryAnswers([&]() -> std::optional<EntryTexts> {
        const ParsedRecord* record = entries.next_record();
        if (!record) return std::nullopt;
        return EntryTexts{record->english, record->polish};
    });
}

}  // namespace learning
