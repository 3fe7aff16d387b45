/*
 * Checks the catalogue at the level of bytes, without its screens: splitting a text into lines,
 * finding a path, appending lines and deleting a catalogue that lists nothing. The parsing tests
 * work on strings in memory, while the fixture tests prepare FileList.ini, call the function and
 * look at the file again. Foreign line ends run through the tables, since the reader must accept
 * them and an append must not lose or join earlier lines.
 */
#include "storage/catalogue_file.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/cp852.hpp"
#include "platform/files.hpp"
#include "support/catalogue_fixture.hpp"
#include "support/screen_test.hpp"

namespace {

// Copies the texts into strings, so a whole result can be compared with a plain list in one
// expectation.
std::vector<std::string> texts(std::string_view catalogue) {
    std::vector<std::string> out;
    for (const auto& line : catalogue_lines(catalogue)) out.emplace_back(line.text);
    return out;
}

// Separate from the CatalogueLines suite, which uses plain TEST: GoogleTest does not let TEST and
// TEST_F share a suite name.
class CatalogueFileTest : public test::ScreenTest {};

TEST(CatalogueLines, ReadsEveryKindOfLineEnd) {
    // A CR is dropped before LF or at the end of the text; inside a line it belongs to the name.
    // Blank lines give no entry.
    const struct {
        const char* name;
        std::string catalogue;
        std::vector<std::string> lines;
    } cases[] = {
        {"CR LF", test::three_lines, {"Moje/a.dat", "Moje/b.dat", "Moje/c.dat"}},
        {"LF", "Moje/a.dat\nMoje/b.dat\n", {"Moje/a.dat", "Moje/b.dat"}},
        {"no end on the last line", "Moje/a.dat\r\nMoje/b.dat", {"Moje/a.dat", "Moje/b.dat"}},
        {"a CR at the very end", "Moje/a.dat\r", {"Moje/a.dat"}},
        {"blank lines", "\r\n\nMoje/a.dat\r\n\r\n", {"Moje/a.dat"}},
        {"a CR inside a line", "Moje/a\rb.dat\r\n", {"Moje/a\rb.dat"}},
        {"no slash", "Słownik.dat\r\n"_cp852, {"Słownik.dat"_cp852}},
        {"empty", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(texts(c.catalogue), c.lines);
    }
}

TEST(CatalogueLines, EachLineKnowsItsBytesWithItsLineEnd) {
    const std::string catalogue = "Moje/a.dat\r\n\r\nMoje/b.dat\nMoje/c.dat";
    const auto lines = catalogue_lines(catalogue);
    // The blank line falls between entries: the first covers bytes 0 to 12, the second 14 to 25
    // and the third 25 to 35, with `end` one past the last byte.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(catalogue.substr(lines[0].start, lines[0].end - lines[0].start), "Moje/a.dat\r\n");
    EXPECT_EQ(catalogue.substr(lines[1].start, lines[1].end - lines[1].start), "Moje/b.dat\n");
    EXPECT_EQ(catalogue.substr(lines[2].start, lines[2].end - lines[2].start), "Moje/c.dat");
}

TEST_F(CatalogueFileTest, AppendingAddsOneLineWithCrLf) {
    EXPECT_TRUE(append_catalogue_lines({"Moje/a.dat"}));
    EXPECT_EQ(read("FileList.ini"), "Moje/a.dat\r\n");
    // Ten bytes of path plus CR and LF.
    EXPECT_EQ(read("FileList.ini").size(), 12u);
    EXPECT_TRUE(append_catalogue_lines({"Moje/Żaba.dat"_cp852}));
    EXPECT_EQ(read("FileList.ini"), "Moje/a.dat\r\nMoje/Żaba.dat\r\n"_cp852);
}

TEST(CatalogueLines, AListedPathIsAWholeLine) {
    // Moje/a.dat starts a line here and Moje/b.dat ends one, so a plain substring search would
    // report both as listed.
    const std::string catalogue = "Moje/a.dat.dat\r\nMoje/xMoje/b.dat\r\nMoje/n.dat\n";
    const struct {
        const char* path;
        bool listed;
    } cases[] = {
        {"Moje/a.dat.dat", true}, {"Moje/n.dat", true},     {"Moje/a.dat", false},
        {"Moje/b.dat", false},    {"Moje/a.dat.da", false}, {"moje/a.dat.dat", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(is_listed(catalogue, c.path), c.listed);
    }
}

TEST_F(CatalogueFileTest, AppendingEndsAForeignLastLineFirst) {
    // A missing end is completed, not doubled: a lone CR gets just its LF before the new line, and
    // an existing LF or CR LF is kept as it is.
    const struct {
        std::string before;
        std::string after;
    } cases[] = {
        {"Moje/a.dat", "Moje/a.dat\r\nMoje/n.dat\r\n"},
        {"Moje/a.dat\r", "Moje/a.dat\r\nMoje/n.dat\r\n"},
        {"Moje/a.dat\n", "Moje/a.dat\nMoje/n.dat\r\n"},
        {"\r\n", "\r\nMoje/n.dat\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(test::utf8(c.before));
        write("FileList.ini", c.before);
        EXPECT_TRUE(append_catalogue_lines({"Moje/n.dat"}));
        EXPECT_EQ(read("FileList.ini"), c.after);
    }
}

TEST_F(CatalogueFileTest, ALongCatalogueLosesNoLine) {
    const std::string catalogue = test::numbered_catalogue(400);  // far past 1000 bytes
    write("FileList.ini", catalogue);
    EXPECT_TRUE(is_listed(*read_catalogue(), "Moje/d400.dat"));
    EXPECT_TRUE(append_catalogue_lines({"Moje/new.dat"}));
    EXPECT_EQ(read("FileList.ini"), catalogue + "Moje/new.dat\r\n");
}

TEST_F(CatalogueFileTest, ACatalogueThatCannotBeOpenedOrWrittenChangesNothing) {
    // A folder of that name exists but cannot be read as a file, so the result is nullopt, not an
    // empty catalogue.
    std::filesystem::create_directory("FileList.ini");
    EXPECT_EQ(read_catalogue(), std::nullopt);
    std::filesystem::remove("FileList.ini");

    // Refuses every write step, so an append fails whether or not there is a catalogue yet.
    platform::set_write_fault_hook([](platform::WriteStep, std::string_view) { return false; });
    EXPECT_FALSE(append_catalogue_lines({"Moje/a.dat"}));
    EXPECT_FALSE(exists("FileList.ini"));
    write("FileList.ini", test::three_lines);
    EXPECT_FALSE(append_catalogue_lines({"Moje/d.dat"}));
    EXPECT_EQ(read("FileList.ini"), test::three_lines);
}

TEST_F(CatalogueFileTest, TheTidyDeletesOnlyASmallCatalogueWithoutLines) {
    // The size limit depends on the step: after registration 4 bytes of line ends go and 6 stay,
    // after a choice 10 go and 11 stay. A listed line protects even the 3 bytes of "abc".
    const struct {
        std::string catalogue;
        CatalogueTidy step;
        bool stays;
    } cases[] = {
        {"", CatalogueTidy::after_registration, false},
        {"\r\n\r\n", CatalogueTidy::after_registration, false},
        {"\r\n\r\n\r\n", CatalogueTidy::after_registration, true},
        {"\r\n\r\n\r\n\r\n\r\n", CatalogueTidy::after_choice, false},
        {"\r\n\r\n\r\n\r\n\r\n\n", CatalogueTidy::after_choice, true},
        {"Moje/a.dat", CatalogueTidy::at_start_up, true},
        {"Moje/a.dat\n", CatalogueTidy::at_start_up, true},
        {"abc", CatalogueTidy::at_start_up, true},
        {"Moje/a.dat\r\n", CatalogueTidy::at_start_up, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(test::utf8(c.catalogue) + " " +
                     std::to_string(static_cast<std::uint64_t>(c.step)));
        write("FileList.ini", c.catalogue);
        tidy_catalogue(c.step);
        EXPECT_EQ(exists("FileList.ini"), c.stays);
    }
    tidy_catalogue(CatalogueTidy::at_start_up);  // no catalogue: nothing to do, nothing printed
    EXPECT_EQ(screen_text(), "");
}

}  // namespace
