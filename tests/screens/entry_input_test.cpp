/*
 * Runs type_entry() on scripts of keys and checks the English and Polish texts it joins from the
 * answers. enter() makes one run and keeps its result in entry, which is compared as CP852 bytes.
 * A blank at the end of a Polish answer does two jobs: it asks for another meaning and separates
 * the two in the joined text.
 */
#include "screens/entry_input.hpp"

#include "support/screen_test.hpp"

namespace {

using test::ENTER;
using test::ESC;
using test::typed;

class EntryInputTest : public test::ScreenTest {
  protected:
    // Types `script` into a fresh entry; true when type_entry gave one, which is kept.
    bool enter(const std::string& script) {
        keys(script);
        // This local hides test::typed inside the function, so callers convert Polish letters
        // before passing the script.
        std::optional<TypedEntry> typed;
        EXPECT_TRUE(run([&] { typed = type_entry(); }));
        // A cancelled run leaves an empty entry, so texts from an earlier script cannot pass for
        // new ones.
        entry = typed.value_or(TypedEntry{});
        return typed.has_value();
    }

    TypedEntry entry;
};

TEST_F(EntryInputTest, FurtherMeaningsAreAskedWhileAnInputEndsWithABlank) {
    // The first character of each answer is raised and the rest lowered. In the third case that
    // first character is a blank, so pies stays small, and joining "Kot " with " pies " leaves two
    // blanks.
    const struct {
        const char* name;
        std::string script;
        std::string english;
        std::string polish;
    } cases[] = {
        {"one meaning of two words", "house" + ENTER + "dom budynek" + ENTER, "House",
         "Dom budynek"},
        {"an empty input ends the list", "cat" + ENTER + "kot " + ENTER + ENTER, "Cat", "Kot "},
        {"an input beginning with a blank ends it",
         "cat" + ENTER + "kot " + ENTER + " pies " + ENTER, "Cat", "Kot  pies "},
        {"empty texts", ENTER + ENTER, "", ""},
        {"Polish letters", typed("żABA") + ENTER + typed("ŻABA") + ENTER, test::cp852("Żaba"),
         test::cp852("Żaba")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(enter(c.script));
        EXPECT_EQ(entry.english, c.english);
        EXPECT_EQ(entry.polish, c.polish);
    }
}

TEST_F(EntryInputTest, EachMeaningIsAskedOnItsOwnLine) {
    EXPECT_TRUE(enter("house" + ENTER + "dom " + ENTER + "budynek " + ENTER + "chata" + ENTER));
    EXPECT_EQ(entry.polish, "Dom Budynek Chata");
    EXPECT_EQ(screen_text(),
              "Podaj słowo po angielsku: House\n"
              "Podaj słowo po polsku:    Dom\n"
              "\n"
              "Podaj inne znaczenia:     Budynek\n"
              "Podaj inne znaczenia:     Chata");
}

TEST_F(EntryInputTest, ThePolishTextNeverPassesTwoHundredFiftyFourCharacters) {
    // 254 characters ending with a blank: no room for more; the blank goes.
    EXPECT_TRUE(enter("a" + ENTER + std::string(253, 'x') + " " + ENTER));
    // The blank was the 254th character; without it 253 remain.
    EXPECT_EQ(entry.polish, "X" + std::string(252, 'x'));
    EXPECT_EQ(transcript().find("Podaj inne"), std::string::npos);

    // After 250 characters a further meaning takes at most 4; the fifth beeps.
    EXPECT_TRUE(enter("a" + ENTER + std::string(249, 'x') + " " + ENTER + "abcde" + ENTER));
    // 249 letters, the blank and 4 more letters make exactly 254.
    EXPECT_EQ(entry.polish, "X" + std::string(248, 'x') + " Abcd");
    EXPECT_EQ(bells(), 1);

    // A further meaning that fills the text and ends with a blank ends the list too.
    EXPECT_TRUE(enter("a" + ENTER + std::string(249, 'x') + " " + ENTER + "abc " + ENTER));
    // Here 250 + 4 reaches 254 as well, but the last character is a blank and is dropped, leaving
    // 253.
    EXPECT_EQ(entry.polish, "X" + std::string(248, 'x') + " Abc");
}

TEST_F(EntryInputTest, EscAtAnyPromptCancels) {
    // The scripts stop in turn at the English prompt, the Polish one and the first and second
    // further meaning.
    for (const std::string& script : {ESC, "a" + ENTER + ESC, "a" + ENTER + "b " + ENTER + ESC,
                                      "a" + ENTER + "b " + ENTER + "c " + ENTER + ESC}) {
        EXPECT_FALSE(enter(script));
    }
}

}  // namespace
