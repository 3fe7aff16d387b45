// Cutting an open file back: for a record that a kill left cut short at a log's end.
#include <gtest/gtest.h>

#include "platform/files.hpp"
#include "support/screen_test.hpp"

namespace {

using platform::File;
using platform::WriteStep;

class FileCutTest : public test::ScreenTest {};

TEST_F(FileCutTest, ACutLeavesTheStartAndTheNextAppendFollowsIt) {
    write("a.log", "line 1\nline 2\nline");
    auto file = File::open("a.log", File::Mode::read_append);
    ASSERT_TRUE(file);
    char start[4] = {};
    ASSERT_EQ(file->read_at(14, start, 4), 4u);  // read before the cut: buffered
    ASSERT_TRUE(file->cut(14));
    EXPECT_EQ(file->size(), 14u);
    EXPECT_EQ(file->read_at(14, start, 4), 0u);  // nothing of the cut bytes is read again
    ASSERT_TRUE(file->append("line 3\n"));
    file.reset();
    EXPECT_EQ(read("a.log"), "line 1\nline 2\nline 3\n");
}

TEST_F(FileCutTest, AFileIsNeverMadeLongerAndAFailedCutChangesNothing) {
    write("a.log", "line 1\n");
    auto file = File::open("a.log", File::Mode::read_append);
    ASSERT_TRUE(file);
    EXPECT_FALSE(file->cut(8));
    EXPECT_TRUE(file->cut(7));  // its own size: nothing to cut
    platform::set_write_fault_hook([](WriteStep step, std::string_view path) {
        return !(step == WriteStep::cut && path == "a.log");
    });
    EXPECT_FALSE(file->cut(0));
    EXPECT_EQ(file->size(), 7u);
    platform::set_write_fault_hook(nullptr);
    EXPECT_TRUE(file->cut(0));
    file.reset();
    EXPECT_EQ(read("a.log"), "");
}

TEST_F(FileCutTest, AFileOpenForReadingOnlyIsNotCut) {
    write("a.log", "line 1\n");
    auto file = File::open("a.log", File::Mode::read);
    ASSERT_TRUE(file);
    EXPECT_FALSE(file->cut(2));
    file.reset();
    EXPECT_EQ(read("a.log"), "line 1\n");
}

}  // namespace
