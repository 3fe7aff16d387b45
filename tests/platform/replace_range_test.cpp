// Replacing a range of a file's bytes: every other byte kept, streamed through a temporary
// file with the guarantees of a whole replacement.
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "platform/files.hpp"
#include "support/screen_test.hpp"

namespace {

namespace fs = std::filesystem;
using platform::WriteStep;

class ReplaceRangeTest : public test::ScreenTest {
  protected:
    // A temporary file left behind in the working folder raises this count, so 1 means that only
    // the file under test is there.
    static std::size_t files_in_folder() {
        return static_cast<std::size_t>(
            std::distance(fs::directory_iterator("."), fs::directory_iterator()));
    }
};

// Large enough for several rounds of any copy buffer, with no two blocks alike.
std::string large_content() {
    std::string content;
    // Gives 0,7919,15838, and so on; the loop ends with the first number that brings the length to
    // 600,000 or more, so cuts up to 300,002 fit.
    for (int i = 0; content.size() < 600'000; ++i) content += std::to_string(i * 7919) + ",";
    return content;
}

TEST_F(ReplaceRangeTest, TheCutIsReplacedAndEveryOtherByteKept) {
    const std::string content = large_content();
    const std::size_t size = content.size();
    // end is the first byte kept after the cut. Equal bounds insert without removing, as size to
    // size does behind the last byte, and empty bytes only remove, as 0 to 10 does.
    const struct {
        std::size_t start;
        std::size_t end;
        std::string bytes;
    } cases[] = {
        {0, 0, "front"},
        {0, 10, ""},
        {size / 2, size / 2 + 7, "middle"},
        {size / 2, size / 2 + 7, std::string(70'000, 'x')},
        {size - 5, size, "back"},
        {size, size, "behind"},
        {0, size, "all"},
        {300'001, 300'002, std::string("\0\xff", 2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + "-" + std::to_string(c.end));
        write("big.dat", content);
        ASSERT_TRUE(platform::replace_file_range("big.dat", c.start, c.end, c.bytes));
        std::string expected = content;
        // std::string::replace takes a length, not an end: 300,001 to 300,002 is one byte, and the
        // two bytes put there make the file one longer.
        expected.replace(c.start, c.end - c.start, c.bytes);
        ASSERT_EQ(read("big.dat"), expected);
        EXPECT_EQ(files_in_folder(), 1u);
    }
}

TEST_F(ReplaceRangeTest, ACutOutsideTheFileOrAMissingFileChangesNothing) {
    write("a.dat", "0123456789");
    // The ten bytes allow an end of 10 at most; the second call has its start behind its end.
    EXPECT_FALSE(platform::replace_file_range("a.dat", 5, 11, "x"));
    EXPECT_FALSE(platform::replace_file_range("a.dat", 6, 5, "x"));
    EXPECT_EQ(read("a.dat"), "0123456789");
    // 0 to 0 would fit even an empty file, so the missing file is the only reason to fail here.
    EXPECT_FALSE(platform::replace_file_range("missing.dat", 0, 0, "x"));
    EXPECT_FALSE(exists("missing.dat"));
    EXPECT_EQ(files_in_folder(), 1u);
}

// A range found in one state of a file is cut only from that state: a file replaced since, or
// grown, is left alone.
TEST_F(ReplaceRangeTest, AnExpectedStampThatNoLongerFitsChangesNothing) {
    write("a.dat", "0123456789");
    const auto stamp = platform::file_stamp("a.dat");
    ASSERT_TRUE(stamp);
    write("b.dat", "0123456789");
    fs::rename("b.dat", "a.dat");  // the same bytes, another file
    // Length and bytes agree, so a stamp built on them alone would let this cut through.
    EXPECT_FALSE(platform::replace_file_range("a.dat", 2, 4, "x", stamp));
    EXPECT_EQ(read("a.dat"), "0123456789");

    // A fresh stamp leaves the append as the one thing that changed the file since.
    const auto replaced = platform::file_stamp("a.dat");
    ASSERT_TRUE(platform::File::open("a.dat", platform::File::Mode::append)->append("ab"));
    EXPECT_FALSE(platform::replace_file_range("a.dat", 2, 4, "x", replaced));
    EXPECT_EQ(read("a.dat"), "0123456789ab");

    EXPECT_TRUE(platform::replace_file_range("a.dat", 2, 4, "x", platform::file_stamp("a.dat")));
    EXPECT_EQ(read("a.dat"), "01x456789ab");
    EXPECT_EQ(files_in_folder(), 1u);
}

TEST_F(ReplaceRangeTest, TheFileKeepsItsPermissionsAndItsLinkAndBothPathFormsWork) {
    fs::create_directory("Moje");
    write("Moje/real.dat", "0123456789");
    chmod("Moje/real.dat", 0640);
    fs::create_symlink("real.dat", "Moje/link.dat");
    // Renaming a temporary file onto the path as given would put a plain file in place of the
    // link, so the replacement has to land on the link's target.
    ASSERT_TRUE(platform::replace_file_range("Moje\\link.dat", 2, 4, "ab"));
    EXPECT_EQ(read("Moje/real.dat"), "01ab456789");
    EXPECT_TRUE(fs::is_symlink("Moje/link.dat"));
    struct stat info {};
    ASSERT_EQ(stat("Moje/real.dat", &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST_F(ReplaceRangeTest, AFailureAtAnyStepLeavesTheOldFileAndNoLeftovers) {
    const std::string content = large_content();
    for (const WriteStep failing :
         {WriteStep::create_temporary, WriteStep::write_temporary, WriteStep::sync_temporary,
          WriteStep::close_temporary, WriteStep::rename}) {
        SCOPED_TRACE(static_cast<int>(failing));
        write("big.dat", content);
        // The hook answers false for the step that is to fail; the steps before it run as usual.
        platform::set_write_fault_hook(
            [failing](WriteStep step, std::string_view) { return step != failing; });
        EXPECT_FALSE(platform::replace_file_range("big.dat", 10, 20, "new"));
        platform::set_write_fault_hook(nullptr);
        EXPECT_EQ(read("big.dat"), content);
        EXPECT_EQ(files_in_folder(), 1u);
    }
}

}  // namespace
