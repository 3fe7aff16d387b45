/*
 * Splits tab, comma, semicolon and one-column text into rows of cells, joins cells back into a
 * line, and finds a text's format from the text alone, checking each result against literal
 * values. A table of cases covers text that reads without a fault; separate tests cover broken
 * quoting and a text ending on a separator. Several formatting tests feed the written line back to
 * the parser, which holds writer and reader to the same quoting rules. The tests share no state,
 * so their order is free.
 */
#include "storage/rows.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Cells = std::vector<std::string>;

// `lines` and `cells` run in parallel, one element per expected row. The test compares only the
// size of `cells` with the result before it indexes both, so a new case must give as many line
// numbers as rows.
struct ParseCase {
    const char* name;
    RowFormat format;
    std::string text;
    std::vector<std::size_t> lines;  // the line each row begins on
    std::vector<Cells> cells;
};

// A case shows as its name in the test's listing, not as the bytes of its struct.
void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << c.name;
}

class ParseRows : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseRows, GivesTheCellsAndTheLineOfEachRow) {
    const ParseCase& c = GetParam();
    const auto rows = parse_rows(c.text, c.format);
    // An assertion that ends the test, since the loop below would otherwise index the expected
    // rows past their end.
    ASSERT_EQ(rows.size(), c.cells.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].line, c.lines[i]) << "row " << i;
        EXPECT_EQ(rows[i].cells, c.cells[i]) << "row " << i;
        EXPECT_EQ(rows[i].fault, "") << "row " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ParseRows,
    ::testing::Values(
        ParseCase{"TsvLf",
                  RowFormat::tsv,
                  "House\tDom\tBudynek\nCat\tKot\n",
                  {1, 2},
                  {{"House", "Dom", "Budynek"}, {"Cat", "Kot"}}},
        ParseCase{"TsvCrlfBomAndBlankLines",
                  RowFormat::tsv,
                  "\xEF\xBB\xBFHouse\tDom\r\n\r\n\nCat\tKot",
                  {1, 4},
                  {{"House", "Dom"}, {"Cat", "Kot"}}},
        ParseCase{
            "TsvKeepsQuotesAndCommas", RowFormat::tsv, "\"a,b\"\tc\n", {1}, {{"\"a,b\"", "c"}}},
        ParseCase{"TsvEmptyCells", RowFormat::tsv, "Cat\t\tKot\t\n", {1}, {{"Cat", "", "Kot", ""}}},
        ParseCase{"CsvPlain",
                  RowFormat::csv,
                  "House,Dom,Budynek\nCat,Kot\n",
                  {1, 2},
                  {{"House", "Dom", "Budynek"}, {"Cat", "Kot"}}},
        ParseCase{"CsvQuotedCommaQuoteAndLineBreak",
                  RowFormat::csv,
                  "\"Rock, paper\",\"Powiedział \"\"tak\"\"\",\"dwie\nlinie\"\nCat,Kot\n",
                  {1, 3},
                  {{"Rock, paper", "Powiedział \"tak\"", "dwie\nlinie"}, {"Cat", "Kot"}}},
        ParseCase{"CsvCrlfBomAndEmptyQuoted",
                  RowFormat::csv,
                  "\xEF\xBB\xBF"
                  "Cat,\"\",Kot\r\n\r\nDog,Pies\r\n",
                  {1, 3},
                  {{"Cat", "", "Kot"}, {"Dog", "Pies"}}},
        ParseCase{"CsvTrailingCommaAndNoLastLineEnd",
                  RowFormat::csv,
                  "Cat,Kot,",
                  {1},
                  {{"Cat", "Kot", ""}}},
        // As a spreadsheet with Polish regional settings saves it: commas stay unquoted.
        ParseCase{"SsvBomCrlfQuotedSemicolon",
                  RowFormat::ssv,
                  "\xEF\xBB\xBF"
                  "Dog;Pies, suka;\"Kundel; burek\"\r\nCat;Kot\r\n",
                  {1, 2},
                  {{"Dog", "Pies, suka", "Kundel; burek"}, {"Cat", "Kot"}}},
        ParseCase{"OneColumnKeepsEverySeparator",
                  RowFormat::one_column,
                  "Dog;Pies,suka\n\"Cat\"\n",
                  {1, 2},
                  {{"Dog;Pies,suka"}, {"Cat"}}}),
    [](const auto& test_case) { return std::string(test_case.param.name); });

// The text ends right behind a separator, in a buffer of its own size: nothing behind it is
// read (the sanitizer build sees any byte read past the end).
TEST(ParseRowsFaults, ASeparatorAtTheVeryEndReadsNothingBeyond) {
    for (const auto& [text, format] :
         {std::pair{"Cat,Kot,", RowFormat::csv}, std::pair{"Cat;Kot;", RowFormat::ssv}}) {
        // strlen leaves out the literal's terminating zero, so the 8 bytes end with the separator.
        // Parsing the literal itself would hide a read one byte too far, because that zero is
        // readable.
        const std::vector<char> bytes(text, text + std::strlen(text));
        const auto rows = parse_rows(std::string_view(bytes.data(), bytes.size()), format);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].cells, (Cells{"Cat", "Kot", ""}));
    }
}

TEST(ParseRowsFaults, AClosingQuoteFollowedByAnotherCharacterNamesTheSeparator) {
    // Each text is quoted for the other format, so the character behind the closing quote is
    // neither this format's separator nor a line end. The message names the separator that was
    // expected: the semicolon for ssv, the comma for csv.
    EXPECT_EQ(parse_rows("\"Cat\",Kot\n", RowFormat::ssv)[0].fault,
              "za zamykającym cudzysłowem stoi znak inny niż średnik");
    EXPECT_EQ(parse_rows("\"Cat\";Kot\n", RowFormat::csv)[0].fault,
              "za zamykającym cudzysłowem stoi znak inny niż przecinek");
}

TEST(ParseRowsFaults, BrokenQuotingFaultsItsRowOnlyAndReadingGoesOn) {
    const auto rows = parse_rows("\"Cat\"x,Kot\nDog,Pies\n\"Open,never closed\n", RowFormat::csv);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].line, 1u);
    EXPECT_NE(rows[0].fault, "");
    EXPECT_TRUE(rows[0].cells.empty());
    EXPECT_EQ(rows[1].cells, (Cells{"Dog", "Pies"}));
    // A quote left open is reported on the line where its row began, not where the text ran out.
    EXPECT_EQ(rows[2].line, 3u);
    EXPECT_NE(rows[2].fault, "");
}

TEST(FormatRow, CsvQuotesOnlyWhatNeedsItAndReadsBackTheSame) {
    // One cell for each reason to quote: the separator, a quote, outer spaces, a line break. The
    // plain and the empty cell stay bare, and the empty one shows only as the comma before the
    // final line break.
    const Cells cells{"Plain", "a,b", "say \"hi\"", " padded ", "two\nlines", ""};
    const std::string line = format_row(cells, RowFormat::csv);
    EXPECT_EQ(line, "Plain,\"a,b\",\"say \"\"hi\"\"\",\" padded \",\"two\nlines\",\n");
    const auto rows = parse_rows(line, RowFormat::csv);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].cells, cells);
}

TEST(FindFormat, TheFirstLinesSeparatorOutsideQuotesDecides) {
    const struct {
        const char* text;
        RowFormat format;
    } cases[] = {
        {"Dog\tPies, suka; kundel\n", RowFormat::tsv},  // a TAB wins over all else
        {"Dog;Pies, suka\n", RowFormat::ssv},           // a meaning's comma left unquoted
        {"Dog,Pies; suka\n", RowFormat::csv},           // a meaning's semicolon left unquoted
        {"\"Rock, paper\";Papier\n", RowFormat::ssv},
        {"\"Rock; paper\",Papier\n", RowFormat::csv},
        {"\"Tab\tinside\";Tab\n", RowFormat::ssv},
        {"\"Say \"\"a,b\"\"\";Powiedz\n", RowFormat::ssv},  // doubled quotes stay inside
        {"5\" nail\tGwóźdź\n", RowFormat::tsv},             // a quote inside a cell opens nothing
        {"\xEF\xBB\xBF\r\n\nDog;Pies\r\nCat,Kot\r\n", RowFormat::ssv},  // mark and empty lines
        {"Dog\nCat;Kot\n", RowFormat::one_column},                 // only the first line counts
        {"\"Two\nlines\";Dwie linie\nCat,Kot\n", RowFormat::ssv},  // the first row, whole
        {"", RowFormat::one_column},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(find_format(c.text), c.format) << c.text;
    }
}

// A spreadsheet leaves the other format's separator unquoted; where that could mislead the
// search for the separator, it is quoted.
TEST(FormatRow, QuotedFormatsQuoteWhatCouldPassForTheSeparator) {
    // The tab is quoted in both formats, since a bare one would make find_format answer tsv.
    const Cells cells{"A;b,c", "Kot, kotek", "Pies; psina", "Tab\there"};
    const struct {
        RowFormat format;
        const char* line;
    } cases[] = {
        {RowFormat::csv, "\"A;b,c\",\"Kot, kotek\",Pies; psina,\"Tab\there\"\n"},
        {RowFormat::ssv, "\"A;b,c\";Kot, kotek;\"Pies; psina\";\"Tab\there\"\n"},
    };
    for (const auto& [format, expected] : cases) {
        const std::string line = format_row(cells, format);
        EXPECT_EQ(line, expected);
        // The separator behind the quoted first cell is the first one outside quotes, so the bare
        // semicolon later in the csv line, or the bare comma in the ssv line, no longer changes
        // the answer.
        EXPECT_EQ(find_format(line), format) << line;
        const auto rows = parse_rows(line, format);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].cells, cells);
    }
}

TEST(FormatRow, AFirstCellBeginningWithAByteOrderMarkKeepsIt) {
    // The literal is split because a hex escape takes every hex digit that follows, and the C and
    // a of Cat are such digits. The parser drops a mark at the start of a text, so the cell
    // survives only if the written line does not begin with those bare bytes.
    const Cells cells{
        "\xEF\xBB\xBF"
        "Cat",
        "Kot"};
    const auto rows = parse_rows(format_row(cells, RowFormat::csv), RowFormat::csv);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].cells, cells);
}

TEST(FormatRow, SsvWithCrlfAsASpreadsheetWritesIt) {
    // The chosen line break ends the row only; the one inside the cell stays a single \n.
    EXPECT_EQ(format_row({"Dog", "Pies, suka", "two\nlines"}, RowFormat::ssv, LineBreak::crlf),
              "Dog;Pies, suka;\"two\nlines\"\r\n");
}

TEST(FormatRow, TsvJoinsWithTabs) {
    EXPECT_EQ(format_row({"Cat", "Kot", "Kotek"}, RowFormat::tsv), "Cat\tKot\tKotek\n");
}

}  // namespace
