// Quiz sessions driven key by key: questions in both directions, verdicts and their colours,
// counts, the answer limit, file order and its restart, and missing, empty and damaged
// dictionaries.
#include "screens/quiz.hpp"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "console/line_editor.hpp"
#include "learning/log_files.hpp"
#include "learning/quiz_log.hpp"
#include "platform/console.hpp"
#include "platform/device.hpp"
#include "platform/files.hpp"
#include "settings/settings_file.hpp"
#include "storage/dictionary_file.hpp"
#include "support/dictionary_fixture.hpp"
#include "support/screen_test.hpp"

namespace {

using platform::Colour;
using test::ENTER;
using test::ESC;
using test::typed;

// Two keys. Key counts below therefore start from 2, and snapshot 2 of a session is the first
// question.
const std::string choose_main = typed("a") + ENTER;
const std::string english_title = "Trelvik v 2.1  Menu ► Podaj po angielsku";
const std::string polish_title = "Trelvik v 2.1  Menu ► Podaj po polsku";
const std::string good_verdict = std::string(33, ' ') + "  ☺ DOBRZE ☺";
const std::string bad_verdict = std::string(34, ' ') + "  ◄ ŹLE ►";
const std::string limit_message = std::string(34, ' ') + "LIMIT MINĄŁ";
const std::string end_of_dictionary = std::string(32, ' ') + "KONIEC SŁOWNIKA";

using test::dictionary;
using test::Entry;

// In file order these are asked as Cat, Dog, Fish.
const std::vector<Entry> three = {{"Kot", "Cat"}, {"Pies", "Dog"}, {"Ryba", "Fish"}};

// Runs quiz sessions over dictionaries that each test writes to disk, and cuts the fixture's
// growing list of snapshots down to the last session. The tests share one settings object across
// their sessions, so an option set for one session holds for the next until it is changed.
class QuizTest : public test::ScreenTest {
  protected:
    // Runs a session after choosing the main dictionary; true when it returned by itself.
    bool quiz(bool polish, const std::string& script) {
        return quiz_with_choice(polish, choose_main + script);
    }
    bool quiz_with_choice(bool polish, const std::string& script) {
        // Snapshots pile up over all runs of a test, so the start of this session has to be noted
        // before its first key.
        first_ = snapshots().size();
        keys(script);
        const AnswerLanguage language = polish ? AnswerLanguage::polish : AnswerLanguage::english;
        // Gives false when the script ran out while the session still wanted a key. Verdicts go to
        // the real log, which the log tests at the end read back.
        return run([&] { run_quiz(settings, language, learning::log_quiz_verdict); });
    }

    // The settings the sessions run with.
    Settings settings;

    // What the window showed at each key of the last session, from the dictionary choice on.
    std::vector<test::Snapshot> session() const {
        // A copy, so one session's snapshots can be kept and compared with those of a later run.
        return {snapshots().begin() + static_cast<std::ptrdiff_t>(first_), snapshots().end()};
    }

    // The English words the last session asked in the Polish direction, in order, with
    // "KONIEC" for the end of the dictionary.
    std::vector<std::string> asked_words() const {
        std::vector<std::string> asked;
        // A question is on screen for several snapshots, one for each key of its answer, and must
        // be listed once. Only the step into the answer state adds a word; the verdict in between
        // leaves that state, so the same word asked twice in a row is listed twice.
        bool in_answer = false;
        for (const auto& shot : session()) {
            const std::string& top = shot.rows[0];
            if (top == end_of_dictionary) {
                asked.push_back("KONIEC");
                in_answer = false;
                continue;
            }
            const auto equals = top.find(" =");
            // A verdict keeps the question in its top row but turns green or red, so the normal
            // colour is what marks a question still waiting for its answer.
            const bool at_answer = shot.title == polish_title && shot.colour == Colour::normal &&
                                   equals != std::string::npos;
            if (at_answer && !in_answer) asked.push_back(top.substr(0, equals));
            in_answer = at_answer;
        }
        return asked;
    }

  private:
    std::size_t first_ = 0;
};

bool shows(const test::Snapshot& shot, const std::string& text) {
    return shot.text().find(text) != std::string::npos;
}

TEST_F(QuizTest, AsksTheEnglishWordUnderTheMeaningsAndJudgesIgnoringTheCaseOfAToZ) {
    write("Baza.dat", dictionary({{"Kot Kotek", "Cat"}}));
    // The stored word is "Cat". Answers are compared whole: "cat " is wrong though it looks the
    // same on the screen, and "ca" gets nothing for being the start of the word.
    const struct {
        const char* name;
        const char* answer;  // typed; the editor capitalises the first letter
        bool good;
        const char* shown;  // the answer as it stands on the screen
    } cases[] = {
        {"the word", "cat", true, "Cat"},
        {"other case of A to Z", "cAT", true, "CAT"},
        {"another word", "dog", false, "Dog"},
        {"a trailing blank", "cat ", false, "Cat"},  // the blank does not show
        {"a prefix", "ca", false, "Ca"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // ENTER gives the answer and ESC at the wait after the verdict ends the session.
        EXPECT_TRUE(quiz(false, typed(c.answer) + ENTER + ESC));
        const auto shots = session();
        const auto& asked = shots[2];
        EXPECT_EQ(asked.title, english_title);
        EXPECT_EQ(asked.colour, Colour::normal);
        // The two meanings are stored in one text with a blank between them and are listed one a
        // line.
        EXPECT_EQ(asked.text(),
                  "\n    Znaczenia\n================\nKot\nKotek\n\nPoprawna odpowiedź >>");

        // Taken when ESC was read, with the verdict still up.
        const auto& verdict = shots.back();
        const std::string question =
            "\n    Znaczenia\n================\nKot\nKotek\n\n"
            "Poprawna odpowiedź >> " +
            std::string(c.shown);
        if (c.good) {
            EXPECT_EQ(verdict.text(), question + "\n" + good_verdict);
            EXPECT_EQ(verdict.colour, Colour::green);
        } else {
            EXPECT_EQ(verdict.text(),
                      question + "\n" + bad_verdict + "\n\nPoprawna odpowiedź: Cat");
            EXPECT_EQ(verdict.colour, Colour::red);
        }
        EXPECT_EQ(verdict.title, english_title);
        // The session must hand the console back in its normal colours and with the plain title,
        // whichever verdict came last.
        EXPECT_EQ(colour(), Colour::normal);
        EXPECT_EQ(title(), "Trelvik v 2.1");
    }
}

TEST_F(QuizTest, EnglishWordsWithPolishLettersMatchOnlyInTheirOwnCase) {
    write("Baza.dat", dictionary({{"Coś", "Abć"}}));
    // The editor makes this "ABć". B matches b because case is ignored from A to Z, and ć is the
    // same letter in the same case; in the second answer Ć against ć is a mismatch.
    EXPECT_TRUE(quiz(false, typed("aBć") + ENTER + ESC));
    EXPECT_EQ(snapshots().back().colour, Colour::green);
    EXPECT_TRUE(quiz(false, typed("ABĆ") + ENTER + ESC));
    EXPECT_EQ(snapshots().back().colour, Colour::red);
}

TEST_F(QuizTest, AsksAPolishMeaningForTheEnglishWordWithInflectionPerTheOption) {
    write("Baza.dat", dictionary({{"Kotlet Sznycel", "Chop"}}));
    // "Kotlet" has six letters. With inflection on, "kotleta" passes by its shared beginning and
    // so does "kotl" with four letters, but "kot" with three does not. With it off, a whole
    // meaning is needed, and either of the two will do.
    const struct {
        const char* name;
        bool inflection;
        const char* answer;
        bool good;
    } cases[] = {
        {"a meaning", false, "kotlet", true},
        {"the second meaning", false, "sznycel", true},
        {"an inflected form without inflection", false, "kotleta", false},
        {"an inflected form with inflection", true, "kotleta", true},
        {"the first four letters of a six-letter meaning", true, "kotl", true},
        {"three letters are too few", true, "kot", false},
        {"another word", true, "kurczak", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        settings.accept_inflection = c.inflection;
        EXPECT_TRUE(quiz(true, typed(c.answer) + ENTER + ESC));
        const auto shots = session();
        const auto& asked = shots[2];
        EXPECT_EQ(asked.title, polish_title);
        EXPECT_EQ(asked.text(), "Chop =");

        std::string shown = typed(c.answer);
        // Mirrors the editor's capital first letter; toupper is enough since these answers start
        // with plain ASCII letters.
        shown[0] = static_cast<char>(std::toupper(shown[0]));
        const std::string question = "Chop = " + shown + "\n";
        const auto& verdict = shots.back();
        if (c.good) {
            EXPECT_EQ(verdict.text(), question + good_verdict);
            EXPECT_EQ(verdict.colour, Colour::green);
        } else {
            // A wrong answer lists every meaning, not just the first.
            EXPECT_EQ(verdict.text(), question + bad_verdict +
                                          "\n\n   Odpowiedzi\n================\nKotlet\nSznycel");
            EXPECT_EQ(verdict.colour, Colour::red);
        }
    }
}

TEST_F(QuizTest, TheCorrectAnswerIsLeftOutWhenTheOptionSaysSo) {
    // Holds for both directions: neither the line with the English word nor the list of Polish
    // meanings follows the bad verdict.
    settings.hide_correct_answer = true;
    write("Baza.dat", dictionary({{"Kot", "Cat"}}));
    EXPECT_TRUE(quiz(false, typed("dog") + ENTER + ESC));
    EXPECT_EQ(
        snapshots().back().text(),
        "\n    Znaczenia\n================\nKot\n\nPoprawna odpowiedź >> Dog\n" + bad_verdict);
    EXPECT_TRUE(quiz(true, typed("pies") + ENTER + ESC));
    EXPECT_EQ(snapshots().back().text(), "Cat = Pies\n" + bad_verdict);
}

TEST_F(QuizTest, CountsGoodAndBadAnswersAndShowsThemUnderTheLastVerdictOnEsc) {
    settings.show_counts = true;
    write("Baza.dat", dictionary({{"Kot", "Cat"}}));
    const std::string good = typed("cat") + ENTER + " ";
    const std::string bad = typed("x") + ENTER + " ";
    // Three good answers and one bad. The blank inside good and bad passes the wait after a
    // verdict; here ESC takes its place and brings up the counts, which the last blank leaves.
    EXPECT_TRUE(quiz(false, good + good + bad + typed("cat") + ENTER + ESC + " "));
    const auto& score = snapshots().back();
    EXPECT_EQ(score.colour, Colour::green);  // the last verdict's colour
    // The counts go under what the window already holds, not to a fixed row: they start in row 14
    // here, counted from 0, but in row 7 when ESC is pressed at an answer in the top row.
    EXPECT_EQ(score.text(),
              "\n    Znaczenia\n================\nKot\n\nPoprawna odpowiedź >> Cat\n" +
                  good_verdict +
                  "\n\n\n\n\n\n\n\nDobre odpowiedzi: 3\n"
                  "  Złe odpowiedzi: 1");
    EXPECT_EQ(colour(), Colour::normal);
    EXPECT_EQ(title(), "Trelvik v 2.1");

    // A new session counts from zero.
    EXPECT_TRUE(quiz(false, typed("x") + ENTER + ESC + " "));
    EXPECT_TRUE(shows(snapshots().back(), "Dobre odpowiedzi: 0\n  Złe odpowiedzi: 1"));
}

TEST_F(QuizTest, ACursorOrFunctionKeyAtTheWaitTypesNothingIntoTheNextAnswer) {
    write("Baza.dat", dictionary({{"Kot", "Cat"}}));
    // Such a key arrives as two codes. The wait has to take both, or the second would turn up as a
    // letter in front of the next "Kot".
    for (const std::string& key : {test::UP, test::LEFT, test::F1, test::F12}) {
        EXPECT_TRUE(quiz(true, typed("kot") + ENTER + key + typed("kot") + ENTER + ESC));
        EXPECT_EQ(snapshots().back().text(), "Cat = Kot\n" + good_verdict);
    }
    // Behind the score screen the main menu reads keys, not the editor: nothing stays pending.
    settings.show_counts = true;
    // ESC brings up the counts and UP leaves them; false below means no second half of UP is still
    // awaited.
    EXPECT_TRUE(quiz(true, typed("kot") + ENTER + ESC + test::UP));
    EXPECT_FALSE(platform::second_byte_expected());
}

TEST_F(QuizTest, EscAtTheAnswerEndsTheSessionWithoutCountingTheQuestion) {
    settings.show_counts = true;
    write("Baza.dat", dictionary({{"Kot", "Cat"}}));
    // The first answer counts as good. The second is broken off at "Ko", so the counts stay at 1
    // and 0 and the colour stays normal, no verdict having been given.
    EXPECT_TRUE(quiz(true, typed("kot") + ENTER + " " + typed("ko") + ESC + " "));
    const auto& score = snapshots().back();
    EXPECT_EQ(score.colour, Colour::normal);
    EXPECT_EQ(score.text(), "Cat = Ko\n\n\n\n\n\n\nDobre odpowiedzi: 1\n  Złe odpowiedzi: 0");
    EXPECT_EQ(colour(), Colour::normal);
    EXPECT_EQ(title(), "Trelvik v 2.1");

    // Without the option the session ends at once.
    settings.show_counts = false;
    EXPECT_TRUE(quiz(true, ESC));
    // The two keys of the choice and ESC: no score screen asked for another.
    EXPECT_EQ(keys_read(), 3u);
}

TEST_F(QuizTest, TheAnswerLimitEndsTheSessionAfterItsQuestions) {
    settings.in_file_order = true;
    settings.show_counts = true;
    settings.limit_on = true;
    write("Baza.dat", dictionary(three));
    // Wrong for every entry, so each verdict below is a bad one.
    const std::string answer = typed("x") + ENTER;

    settings.answer_limit = 1;
    EXPECT_TRUE(quiz(true, answer + " " + " "));
    auto shots = session();
    // Two snapshots for the choice, two for the answer, then one at the limit message and one at
    // the score.
    ASSERT_EQ(shots.size(), 6u);
    const auto& limit = shots[4];
    EXPECT_EQ(limit.colour, Colour::yellow);
    // The limit message joins the last verdict on the screen, and the wait after that verdict is
    // the message's own.
    EXPECT_EQ(limit.text(), "Cat = X\n" + bad_verdict + "\n\n   Odpowiedzi\n================\nKot" +
                                "\n\n\n\n\n\n" + limit_message);
    const auto& score = shots[5];
    EXPECT_EQ(score.colour, Colour::yellow);
    // After the limit message the screen is cleared before the counts are shown, but the yellow
    // stays until the session ends.
    EXPECT_EQ(score.text(), "\n\n\n\n\n\n\nDobre odpowiedzi: 0\n  Złe odpowiedzi: 1");
    EXPECT_EQ(colour(), Colour::normal);

    // Two waits between the first three questions; after the third the limit message alone.
    settings.answer_limit = 3;
    EXPECT_TRUE(quiz(true, answer + " " + answer + " " + answer + " " + " "));
    // Two keys for the choice, three for each question (x, ENTER and the wait) and one to leave
    // the score: 12.
    EXPECT_EQ(keys_read(), 2 + 3 * 3 + 1u);
    EXPECT_EQ(asked_words(), (std::vector<std::string>{"Cat", "Dog", "Fish"}));
    shots = session();
    EXPECT_TRUE(shows(shots[shots.size() - 2], "Fish = X"));
    EXPECT_TRUE(shows(shots[shots.size() - 2], limit_message));
    // The last two snapshots are the limit message and the score. Writing i + 2 keeps the unsigned
    // size from wrapping round if there are fewer than two.
    for (std::size_t i = 0; i + 2 < shots.size(); ++i) EXPECT_FALSE(shows(shots[i], "LIMIT")) << i;

    // A limit of 0 (from a settings file): one question, no limit message, then the end.
    settings.answer_limit = 0;
    EXPECT_TRUE(quiz(true, answer + " "));
    // There is no wait at this verdict: the counts are added straight under it, and the single
    // blank of the script leaves them.
    EXPECT_EQ(snapshots().back().text(),
              "Cat = X\n" + bad_verdict +
                  "\n\n   Odpowiedzi\n================\nKot\n\n\n\n\n\n\n\n"
                  "Dobre odpowiedzi: 0\n  Złe odpowiedzi: 1");
    for (const auto& shot : session()) EXPECT_NE(shot.colour, Colour::yellow);
}

TEST_F(QuizTest, WithoutTheLimitOnlyEscEnds) {
    // The number alone has no effect, because limit_on is left off.
    settings.answer_limit = 1;
    write("Baza.dat", dictionary({{"Kot", "Cat"}}));
    std::string script;
    for (int i = 0; i < 5; ++i) script += typed("cat") + ENTER + " ";
    EXPECT_FALSE(quiz(true, script));
    EXPECT_EQ(asked_words().size(), 6u);  // the sixth question waits for its answer
}

TEST_F(QuizTest, FileOrderAsksFirstToLastThenEndsTheDictionaryAndStartsAgain) {
    settings.in_file_order = true;
    write("Baza.dat", dictionary(three));
    const std::string next = ENTER + " ";
    // An empty answer, then the wait after its verdict.
    EXPECT_TRUE(quiz(true, next + next + next + " " + ENTER + ESC));
    EXPECT_EQ(asked_words(), (std::vector<std::string>{"Cat", "Dog", "Fish", "KONIEC", "Cat"}));
    // The end message stands on a cleared screen in the normal colours.
    const auto end = session()[8];
    // Snapshot 8 follows two keys for the choice and two for each of the three questions.
    EXPECT_EQ(end.text(), end_of_dictionary);
    EXPECT_EQ(end.colour, Colour::normal);

    // A new session starts at the first entry again.
    EXPECT_TRUE(quiz(true, ENTER + ESC));
    EXPECT_EQ(asked_words(), std::vector<std::string>{"Cat"});

    // ESC at the end message is only a key: the first entry follows.
    write("Baza.dat", dictionary({{"Kot", "Cat"}}));
    EXPECT_TRUE(quiz(true, next + ESC + ENTER + ESC));
    EXPECT_EQ(asked_words(), (std::vector<std::string>{"Cat", "KONIEC", "Cat"}));
}

TEST_F(QuizTest, TheEndOfTheDictionaryStartsTheLimitCountAgain) {
    settings.in_file_order = true;
    settings.limit_on = true;
    // More than the three entries, so the count starts over at each end of the dictionary before
    // it can reach 5. Eight answers are given and the ninth question is still asked, with no limit
    // message in between.
    settings.answer_limit = 5;
    write("Baza.dat", dictionary(three));
    const std::string next = ENTER + " ";
    EXPECT_FALSE(quiz(true, next + next + next + " " + next + next + next + " " + next + next));
    EXPECT_EQ(asked_words(), (std::vector<std::string>{"Cat", "Dog", "Fish", "KONIEC", "Cat", "Dog",
                                                       "Fish", "KONIEC", "Cat", "Dog", "Fish"}));
}

TEST_F(QuizTest, RandomOrderOverOneEntryAlwaysAsksIt) {
    // Fixes the random sequence so that runs repeat; with a single entry the outcome is the same
    // for any seed.
    std::srand(7);
    write("Baza.dat", dictionary({{"Kot", "Cat"}}));
    const std::string next = ENTER + " ";
    EXPECT_TRUE(quiz(true, next + next + ENTER + ESC));
    EXPECT_EQ(asked_words(), (std::vector<std::string>{"Cat", "Cat", "Cat"}));
}

TEST_F(QuizTest, AMissingDictionaryIsReportedAndMojeIsMade) {
    settings.show_counts = true;
    // The one key passes the error message, after which the session is over.
    EXPECT_TRUE(quiz(false, " "));
    EXPECT_EQ(keys_read(), 3u);  // no score screen
    EXPECT_EQ(snapshots().back().text(), "\n\n" + std::string(35, ' ') + "BŁĄD nr.2");
    EXPECT_EQ(snapshots().back().colour, Colour::normal);
    EXPECT_TRUE(std::filesystem::is_directory("Moje"));
    // The missing file is only reported, never created, although the folder Moje is.
    EXPECT_FALSE(exists("Baza.dat"));
}

TEST_F(QuizTest, ADictionaryWithoutEntriesIsReportedInRed) {
    settings.show_counts = true;
    const std::string empty_message =
        std::string(10, '\n') + std::string(20, ' ') + "SŁOWNIK NIE ZAWIERA ANI JEDNEGO WPISU!!!";
    // None of these files holds a complete entry, though two of them have bytes where entries
    // would be.
    const struct {
        const char* name;
        std::string file;
    } cases[] = {
        {"the header alone", std::string(dictionary_header)},
        {"the header and a stray byte", std::string(dictionary_header) + "x"},
        {"no 0x00 byte at all", std::string(40, 'x')},
    };
    // Picking by chance and going in file order both have to find out that there is nothing to ask
    // before they show a question.
    for (const bool in_order : {false, true}) {
        settings.in_file_order = in_order;
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (in_order ? ", file order" : ", random"));
            write("Baza.dat", c.file);
            EXPECT_TRUE(quiz(true, " "));
            EXPECT_EQ(keys_read(), 3u);
            EXPECT_EQ(snapshots().back().text(), empty_message);
            EXPECT_EQ(snapshots().back().colour, Colour::red);
            // The message and its red are gone once its key is read, so the next screen starts
            // clean.
            EXPECT_EQ(screen_text(), "");
            EXPECT_EQ(colour(), Colour::normal);
            EXPECT_EQ(read("Baza.dat"), c.file);
        }
    }
}

TEST_F(QuizTest, ACancelledChoiceStartsNoSession) {
    EXPECT_TRUE(quiz_with_choice(false, ESC));
    // The title is still unset: the session does not touch the window until a dictionary is
    // chosen.
    EXPECT_EQ(title(), "");
    EXPECT_EQ(keys_read(), 1u);
}

TEST_F(QuizTest, AUserDictionaryIsAskedToo) {
    std::filesystem::create_directory("Moje");
    // The list of user dictionaries is kept in code page 852 with CRLF line ends, so the Polish
    // file name has to be encoded the same way. Typing 1 then picks its first line.
    write("FileList.ini", test::cp852("Moje/Zwierzęta.dat\r\n"));
    write("Moje/Zwierzęta.dat", dictionary({{"Żółw", "Turtle"}}));
    EXPECT_TRUE(quiz_with_choice(true, typed("1") + ENTER + typed("żółw") + ENTER + ESC));
    EXPECT_EQ(snapshots().back().text(), "Turtle = Żółw\n" + good_verdict);
}

// Damaged files: every question stays inside the file and inside the buffers, and a session
// goes on until the keys run out.
TEST_F(QuizTest, DamagedDictionariesNeverOverrun) {
    const std::string header(dictionary_header);
    const std::string zero(1, '\0');
    const std::string kot = entry_record("Kot", "Cat");
    // A record is a length byte, the Polish text, a 0x00 byte, and the same again for the English
    // one; the length counts the 0x00, so "Kot" has 4 and 40 letters have 0x29, which is 41. Some
    // literals are split after a hex escape because a following a, b, c or C would be read as
    // another hex digit.
    const struct {
        const char* name;
        std::string file;
        // Overlong texts are asked cut short. A null pointer means that no particular first word
        // is expected, only that the session keeps going.
        const char* first_word;  // asked first in file order
    } cases[] = {
        {"a length byte running past the end",
         header + kot +
             "\xFF"
             "abc",
         "Cat"},
        {"a Polish text without its terminator", header + "\xFF" + std::string(300, 'A'),
         "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"},
        {"an English word of 40 characters",
         header + "\x04Kot" + zero + "\x29" + std::string(40, 'a') + zero,
         "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"},
        {"a 0x00 byte inside a text",
         header + "\x05Ko" + zero + "t" + zero +
             "\x04"
             "Cat" +
             zero + kot,
         "Cat"},
        {"a length byte of 0", header + zero + "Kot" + zero + kot, nullptr},
        {"an odd count of 0x00 bytes", header + kot + zero + kot, "Cat"},
    };
    for (const bool in_order : {true, false}) {
        settings.in_file_order = in_order;
        // Seeded for each order, so a failure in random order can be repeated.
        std::srand(3);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (in_order ? ", file order" : ", random"));
            write("Baza.dat", c.file);
            // ENTER answers, and passes every wait.
            EXPECT_FALSE(quiz(true, std::string(20, '\r')));
            const auto asked = asked_words();
            // A question takes two of the 20 keys, its answer and its wait, and an end message
            // one, so five is a loose lower bound that still shows the session did not stall.
            EXPECT_GE(asked.size(), 5u);
            if (in_order && c.first_word) {
                EXPECT_EQ(asked.front(), c.first_word);
            }
            // Asking only reads: a damaged dictionary is left byte for byte as it was.
            EXPECT_EQ(read("Baza.dat"), c.file);
        }
    }
}

}  // namespace

namespace {

TEST_F(QuizTest, EveryVerdictGoesToTheReviewLogAndEscAddsNothing) {
    write("Baza.dat", dictionary({{"Żółw", "Turtle"}}));
    // Two verdicts here and one in the next session make the three lines expected. Each session
    // then meets ESC at a fresh question, which must not add a fourth.
    quiz(true, typed("Żółw") + ENTER + " " + typed("Kot") + ENTER + " " + ESC);
    quiz(false, typed("turtle") + ENTER + " " + ESC);
    // The log names the direction and the English word, even where the Polish meaning was the
    // answer; a good verdict is logged as 3 and a bad one as 1.
    EXPECT_EQ(test::logged_answers(),
              (std::vector<std::string>{"A pl Turtle 3", "A pl Turtle 1", "A en Turtle 3"}));
}

TEST_F(QuizTest, AVerdictThatCannotBeLoggedChangesNoScreenAndIsCounted) {
    write("Baza.dat", dictionary({{"Kot", "Cat"}}));
    const std::string script = typed("Kot") + ENTER + " " + typed("Pies") + ENTER + ESC;
    quiz(true, script);
    const std::vector<test::Snapshot> logged = session();
    std::filesystem::remove_all("Nauka");
    // A plain file under the log folder's name keeps the folder from being made, so no verdict can
    // be logged.
    write("Nauka", "not a folder");
    // The count outlives a session, so it is cleared to hold the second session's answers alone.
    platform::clear_unsaved_answers();
    quiz(true, script);
    const std::vector<test::Snapshot> unlogged = session();
    ASSERT_EQ(unlogged.size(), logged.size());
    // Compared key by key: a failed log must not add a message, a wait or a change of colour
    // anywhere in the session.
    for (std::size_t i = 0; i < logged.size(); ++i) {
        EXPECT_EQ(unlogged[i].rows, logged[i].rows) << i;
        EXPECT_EQ(unlogged[i].colour, logged[i].colour) << i;
    }
    EXPECT_EQ(platform::unsaved_answers(), 2u);
    EXPECT_EQ(read("Nauka"), "not a folder");
}

// A disk so full that neither the log nor the count of unsaved answers takes a byte: the
// session's last screen says how many answers are lost, whichever way it ends.
TEST_F(QuizTest, AnswersThatCannotBeCountedEitherAreToldWhenTheSessionEnds) {
    write("Baza.dat", dictionary({{"Kot", "Cat"}}));
    write("Nauka", "not a folder");
    platform::clear_unsaved_answers();
    // The log already fails because of the file named Nauka; refusing every write to a path ending
    // in "unsaved" makes the count on disk fail as well.
    platform::set_write_fault_hook(
        [](platform::WriteStep, std::string_view path) { return !path.ends_with("unsaved"); });
    // The ESC ends the session at its second verdict, and the extra blank answers the message
    // about the lost answers.
    quiz(true, typed("Kot") + ENTER + " " + typed("Pies") + ENTER + ESC + " ");
    // The hook is global and would go on failing writes in later tests.
    platform::set_write_fault_hook(nullptr);
    EXPECT_EQ(session().back().rows[10],
              std::string(22, ' ') + " Z TESTU NIE ZAPISANO 2 ODPOWIEDZI");
    EXPECT_EQ(session().back().colour, Colour::red);
    // Once the user has been told of the two answers, they are no longer held as unsaved and will
    // not be reported again.
    EXPECT_EQ(platform::unsaved_answers(), 0u);
}

}  // namespace
