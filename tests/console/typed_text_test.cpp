#include "console/typed_text.hpp"

#include <gtest/gtest.h>

#include <string>

#include "console/line_editor.hpp"
#include "support/screen_test.hpp"

namespace {

class TypedText : public test::ScreenTest {
  protected:
    // What the line editor stores when `utf8` is typed at the add screen's Polish prompt.
    std::string typed_in_editor(const std::string& utf8) {
        keys(test::typed(utf8) + test::ENTER);
        char buffer[255] = {};
        EXPECT_TRUE(run([&] { edit_line(buffer, sizeof buffer, {.lower_rest = true}); }));
        return buffer;
    }
};

TEST_F(TypedText, ConvertsAsTheLineEditorDoes) {
    for (const char* utf8 :
         {"dom", "hOUSE", "żABA łóDŹ", "new York", " kot", "1. ściana", "a~b{c}", "ĄĆĘŁŃŚŹŻ"}) {
        std::string text = test::cp852(utf8);
        EXPECT_EQ(type_as_entry_text(text), std::string::npos) << utf8;
        EXPECT_EQ(test::utf8(text), test::utf8(typed_in_editor(utf8))) << utf8;
    }
}

// "Ó" is the byte of the cursor keys' prefix, so the editor cannot take it from the keyboard;
// in a text it is a Polish letter like the others.
TEST_F(TypedText, TakesTheCapitalOAcuteThatTheKeyboardCannotType) {
    std::string text = test::cp852("ósemka ÓSMY");
    EXPECT_EQ(type_as_entry_text(text), std::string::npos);
    EXPECT_EQ(test::utf8(text), "Ósemka ósmy");
}

TEST_F(TypedText, NamesTheFirstCharacterTheEditorWouldDrop) {
    std::string text = test::cp852("abcé\tx");
    EXPECT_EQ(type_as_entry_text(text), 3u);
    text = "a\tb";
    EXPECT_EQ(type_as_entry_text(text), 1u);
    text = "x\x7f";
    EXPECT_EQ(type_as_entry_text(text), 1u);
}

}  // namespace
