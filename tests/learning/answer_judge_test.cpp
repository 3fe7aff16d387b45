// The verdict on every kind of typed answer, against entries of the real vocabulary's most
// common words (B of `import --common 20`), with the Polish word forms of hunspell-pl where it
// is installed.
#include "learning/answer_judge.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "console/meanings.hpp"
#include "platform/cp852.hpp"

namespace {

using learning::Direction;
using learning::Rating;
using learning::Slip;
using learning::Verdict;
using platform::cp852_from_utf8;

// The entries as the vocabulary holds them, in its order (English, then the Polish text).
const char* const vocabulary[][2] = {
    {"Accusation", "Oskarżenie"},
    {"Actor", "Aktor"},
    {"Adviser", "Doradca"},
    {"Advisor", "Doradca"},
    {"Afterward", "Później"},
    {"Afterwards", "Później"},
    {"Author", "Autor Pisarz"},
    {"Book", "Książka Bloczek Rezerwować"},
    {"Calm", "Spokojny Spokój Uspokajać się Uspokajać"},
    {"Charge",
     "Liczyć Policzyć Obciążać Oskarżać Atakować Wpadać Ładować się Ładować Opłata Należność "
     "Oskarżenie Opieka Podopieczny Ładunek"},
    {"Child", "Dziecko"},
    {"Date", "Data Randka Chłopak Dziewczyna Sympatia Daktyl Datować Wychodzić z mody Chodzić"},
    {"Dog", "Pies Chodzić ślad w ślad Prześladować"},
    {"Horse", "Koń"},
    {"Mouth", "Usta Pysk Wejście Otwór Ujście Deklamować"},
    {"Move",
     "Poruszać Poruszać się Ruszać Ruszać się Przemieszczać Przestawiać Przeprowadzać się "
     "Przeprowadzać Przenosić się Przenosić Przetasowywać Przesuwać Przechodzić Wchodzić "
     "Zachodzić szybko Zachodzić Skłaniać Wzruszać Wysuwać Proponować Ruch Posunięcie"},
    {"Proceed", "Zabierać się Przechodzić Iść Postępować Podążać Udawać się Kontynuować"},
    {"Refrain", "Powstrzymywać się Refren"},
    {"Restrain", "Powstrzymywać"},
    {"Set",
     "Stawiać Nadawać Sprawiać Wpuszczać Zachodzić Nakrywać Nastawiać Ustalać Ustanawiać "
     "Zadawać Zastygać Pisać Mieć miejsce Zbiór Zestaw Komplet Set Odbiornik Ustalony Stały "
     "Obowiązkowy Zdecydowany Gotowy Umiejscowiony Osadzony"},
    {"Tortoise", "Żółw"},
    {"Turtle", "Żółw"},
    {"Uneasy", "Niespokojny Niepewny"},
    {"Walk", "Chodzić Iść Spacerować Wyprowadzać na spacer Przechadzka Spacer Szlak Trasa"},
};

// The vocabulary in code page 852, and the answers it gives.
class Vocabulary {
  public:
    Vocabulary() {
        for (const auto& [english, polish] : vocabulary) {
            entries_.emplace_back(cp852_from_utf8(english), cp852_from_utf8(polish));
        }
        std::size_t next = 0;
        answers_ = learning::DictionaryAnswers([&]() -> std::optional<learning::EntryTexts> {
            if (next == entries_.size()) return std::nullopt;
            const auto& [english, polish] = entries_[next++];
            return learning::EntryTexts{english, polish};
        });
    }

    const learning::DictionaryAnswers& answers() const { return answers_; }

    // The card of an English word, asked in `direction`.
    learning::CardAnswers card(std::string_view english, Direction direction) const {
        learning::CardAnswers card{direction, {}, {}};
        for (const auto& [word, polish] : entries_) {
            if (word != english) continue;
            if (card.english.empty()) card.english = word;
            card.lists.push_back(meaning_list(polish));
        }
        return card;
    }

  private:
    std::vector<std::pair<std::string, std::string>> entries_;
    learning::DictionaryAnswers answers_;
};

const Vocabulary& the_vocabulary() {
    static const Vocabulary made;
    return made;
}

// hunspell-pl, read once for every test that needs it.
const learning::BaseForms& polish_forms() {
    static const learning::BaseForms forms = learning::installed_base_forms();
    return forms;
}

// One typed answer. `asked` is the language asked for: "en" when the Polish meanings were
// shown, "pl" when the English word was. `marked` shows the wrong letters of the typed text
// (as judged) with '^'. The ratings: at once, or after a retry that is right and one that is
// wrong.
struct Case {
    const char* typed;
    const char* card;
    const char* asked;
    Verdict verdict;
    Slip slip;
    const char* named;
    const char* marked;
    const char* rating;  // "Good", "Again", "Hard / Again" (retry right / wrong), ...
    bool inflection = false;
};

std::string marks_of(const learning::Judgement& judged) {
    std::string marks;
    for (const bool wrong : judged.wrong_letters) marks += wrong ? '^' : ' ';
    while (!marks.empty() && marks.back() == ' ') marks.pop_back();
    return marks;
}

std::string rating_name(Rating rating) {
    switch (rating) {
        case Rating::again:
            return "Again";
        case Rating::hard:
            return "Hard";
        case Rating::good:
            return "Good";
        case Rating::easy:
            return "Easy";
    }
    return "?";
}

std::string ratings_of(Verdict verdict) {
    if (const auto at_once = learning::rating_now(verdict)) return rating_name(*at_once);
    return rating_name(learning::rating_after_retry(verdict, Verdict::right)) + " / " +
           rating_name(learning::rating_after_retry(verdict, Verdict::wrong));
}

void expect_case(const Case& c, const learning::BaseForms& forms) {
    SCOPED_TRACE(std::string(c.typed) + " for " + c.card + " (" + c.asked + ")");
    const learning::AnswerJudge judge(the_vocabulary().answers(), c.inflection, forms);
    const Direction direction =
        std::string_view(c.asked) == "en" ? Direction::english : Direction::polish;
    const learning::Judgement judged =
        judge.judge(the_vocabulary().card(c.card, direction), cp852_from_utf8(c.typed));
    EXPECT_EQ(judged.verdict, c.verdict);
    EXPECT_EQ(judged.slip, c.slip);
    EXPECT_EQ(platform::utf8_from_cp852(judged.named), c.named);
    EXPECT_EQ(marks_of(judged), c.marked);
    EXPECT_EQ(ratings_of(judged.verdict), c.rating);
}

constexpr auto right = Verdict::right;
constexpr auto same_meaning = Verdict::same_meaning;
constexpr auto other_word = Verdict::other_word;
constexpr auto almost = Verdict::almost;
constexpr auto wrong = Verdict::wrong;
constexpr auto none = Slip::none;

// Every case that holds whether Polish word forms are at hand or not.
const Case cases[] = {
    // Case, blanks, "to" and articles.
    {"Turtle", "Turtle", "en", right, none, "Turtle", "", "Good"},
    {"  the   TURTLE ", "Turtle", "en", right, none, "Turtle", "", "Good"},
    {"to refrain", "Refrain", "en", right, none, "Refrain", "", "Good"},
    {"KOŃ", "Horse", "pl", right, none, "Koń", "", "Good"},
    {"IŚĆ", "Walk", "pl", right, none, "Iść", "", "Good"},
    {"uspokajać się", "Calm", "pl", right, none, "Uspokajać się", "", "Good"},
    // Identical prompts and wider entries: the learner cannot tell them apart.
    {"afterward", "Afterwards", "en", same_meaning, none, "Afterwards", "", "Good"},
    {"Advisor", "Adviser", "en", same_meaning, none, "Adviser", "", "Good"},
    {"tortoise", "Turtle", "en", same_meaning, none, "Turtle", "", "Good"},
    {"charge", "Accusation", "en", same_meaning, none, "Accusation", "", "Good"},
    // Synonyms: right for another word that shares a meaning, not all of them.
    {"accusation", "Charge", "en", other_word, none, "Accusation", "", "Good / Again"},
    {"walk", "Proceed", "en", other_word, none, "Walk", "", "Good / Again"},
    {"chodzić", "Proceed", "pl", other_word, none, "Walk", "", "Good / Again"},
    // Marks left out, at any length; "się".
    {"kon", "Horse", "pl", almost, Slip::marks, "Koń", "  ^", "Hard / Again"},
    {"isc", "Walk", "pl", almost, Slip::marks, "Iść", " ^^", "Hard / Again"},
    {"zolw", "Turtle", "pl", almost, Slip::marks, "Żółw", "^^^", "Hard / Again"},
    {"powstrzymywać", "Refrain", "pl", almost, Slip::reflexive, "Powstrzymywać się",
     "            ^", "Hard / Again"},
    {"powstrzymywac", "Refrain", "pl", almost, Slip::reflexive, "Powstrzymywać się",
     "            ^", "Hard / Again"},
    {"powstrzymywać się", "Restrain", "pl", almost, Slip::reflexive, "Powstrzymywać",
     "             ^^^^", "Hard / Again"},
    // A slip of a letter, in answers of 4 letters and more.
    {"turtel", "Turtle", "en", almost, Slip::letter, "Turtle", "    ^^", "Hard / Again"},
    {"to refrian", "Refrain", "en", almost, Slip::letter, "Refrain", "       ^^", "Hard / Again"},
    {"aktro", "Actor", "pl", almost, Slip::letter, "Aktor", "   ^^", "Hard / Again"},
    {"spokjny", "Calm", "pl", almost, Slip::letter, "Spokojny", "    ^", "Hard / Again"},
    // Another word's answer is never a near miss.
    {"autor", "Actor", "pl", wrong, none, "", "", "Again"},
    {"horse", "Turtle", "en", wrong, none, "", "", "Again"},
    {"usta", "Set", "pl", wrong, none, "", "", "Again"},
    {"usta", "Set", "pl", wrong, none, "", "", "Again", true},
    {"spokojny", "Uneasy", "pl", wrong, none, "", "", "Again"},
    // Nothing near.
    {"przenośnik", "Move", "pl", wrong, none, "", "", "Again", true},
    {"spokojna", "Uneasy", "pl", wrong, none, "", "", "Again"},
    {"spokojna", "Uneasy", "pl", wrong, none, "", "", "Again", true},
    {"dzieci", "Child", "pl", wrong, none, "", "", "Again"},
    {"kot", "Horse", "pl", wrong, none, "", "", "Again"},
    {"", "Horse", "pl", wrong, none, "", "", "Again"},
};

// The cases of Polish word forms, as hunspell-pl gives them.
const Case form_cases[] = {
    {"książki", "Book", "pl", almost, Slip::form, "Książka", "", "Hard / Again"},
    {"ksiazki", "Book", "pl", almost, Slip::form, "Książka", "   ^^", "Hard / Again"},
    {"książce", "Book", "pl", almost, Slip::form, "Książka", "", "Hard / Again"},
    {"koniem", "Horse", "pl", almost, Slip::form, "Koń", "", "Hard / Again"},
    {"koniem", "Horse", "pl", right, Slip::form, "Koń", "", "Good", true},
    {"ksiazki", "Book", "pl", almost, Slip::form, "Książka", "   ^^", "Hard / Again", true},
    {"psa", "Dog", "pl", almost, Slip::form, "Pies", "", "Hard / Again"},
    {"dziecka", "Child", "pl", almost, Slip::form, "Dziecko", "", "Hard / Again"},
    {"niespokojna", "Uneasy", "pl", almost, Slip::form, "Niespokojny", "", "Hard / Again"},
    {"ładuje się", "Charge", "pl", almost, Slip::form, "Ładować się", "", "Hard / Again"},
};

// The same, when no word forms are at hand.
const Case form_cases_without_forms[] = {
    {"książki", "Book", "pl", almost, Slip::letter, "Książka", "      ^", "Hard / Again"},
    {"ksiazki", "Book", "pl", almost, Slip::letter, "Książka", "   ^^ ^", "Hard / Again"},
    {"książce", "Book", "pl", wrong, none, "", "", "Again"},
    {"koniem", "Horse", "pl", wrong, none, "", "", "Again"},
    {"koniem", "Horse", "pl", wrong, none, "", "", "Again", true},
    {"psa", "Dog", "pl", wrong, none, "", "", "Again"},
    {"dziecka", "Child", "pl", almost, Slip::letter, "Dziecko", "      ^", "Hard / Again"},
    {"niespokojna", "Uneasy", "pl", almost, Slip::letter, "Niespokojny", "          ^",
     "Hard / Again"},
    {"ładuje się", "Charge", "pl", wrong, none, "", "", "Again"},
};

TEST(AnswerJudge, EveryCaseWithoutWordForms) {
    for (const Case& c : cases) expect_case(c, {});
    for (const Case& c : form_cases_without_forms) expect_case(c, {});
}

TEST(AnswerJudge, EveryCaseWithHunspellPl) {
    if (!polish_forms()) GTEST_SKIP() << "hunspell-pl (or libhunspell) is not installed";
    for (const Case& c : cases) expect_case(c, polish_forms());
    for (const Case& c : form_cases) expect_case(c, polish_forms());
}

// The rule against bridging a negation, on the base forms hunspell-pl gives: it makes the
// negated adjectives of the plain ones, so that both have the plain one as a base form.
TEST(AnswerJudge, AFormNeverBridgesANegation) {
    const std::map<std::string, std::vector<std::string>> bases = {
        {"spokojna", {"spokojny"}},    {"spokojny", {"spokojny"}}, {"niespokojna", {"spokojny"}},
        {"niespokojny", {"spokojny"}}, {"niepewna", {"pewny"}},    {"niepewny", {"pewny"}},
    };
    const learning::BaseForms forms = [&](std::string_view word) {
        const auto found = bases.find(std::string(word));
        return found == bases.end() ? std::vector<std::string>{} : found->second;
    };
    expect_case({"spokojna", "Uneasy", "pl", wrong, none, "", "", "Again"}, forms);
    expect_case({"spokojna", "Calm", "pl", almost, Slip::form, "Spokojny", "", "Hard / Again"},
                forms);
    expect_case({"niespokojna", "Calm", "pl", wrong, none, "", "", "Again"}, forms);
    expect_case(
        {"niespokojna", "Uneasy", "pl", almost, Slip::form, "Niespokojny", "", "Hard / Again"},
        forms);
    expect_case({"niepewna", "Uneasy", "pl", almost, Slip::form, "Niepewny", "", "Hard / Again"},
                forms);
}

// A word is all the entries of one English text, whatever the case of its letters.
TEST(DictionaryAnswers, AWordHoldsTheMeaningsOfAllItsEntriesEachOnce) {
    const std::vector<std::pair<std::string, std::string>> entries = {
        {"Cat", cp852_from_utf8("Kot Kotek")},
        {"Dog", cp852_from_utf8("Pies Kot")},
        {"CAT", cp852_from_utf8("Kot Mruczek")},
        {cp852_from_utf8("Żółw"), cp852_from_utf8("Żółw")},
    };
    std::size_t next = 0;
    const learning::DictionaryAnswers answers([&]() -> std::optional<learning::EntryTexts> {
        if (next == entries.size()) return std::nullopt;
        const auto& [english, polish] = entries[next++];
        return learning::EntryTexts{english, polish};
    });
    const auto key = [](const char* meaning) {
        return learning::DictionaryAnswers::meaning_key(cp852_from_utf8(meaning));
    };
    const auto cat = answers.word("cAt");
    const auto dog = answers.word("dog");
    ASSERT_TRUE(cat && dog);
    EXPECT_EQ(answers.english(*cat), "Cat");
    std::vector<learning::DictionaryAnswers::MeaningKey> expected = {key("Kot"), key("Kotek"),
                                                                     key("Mruczek")};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(answers.meanings(*cat), expected);
    EXPECT_EQ(answers.words_with(key("KOT")),
              (std::vector<learning::DictionaryAnswers::Word>{*cat, *dog}));
    EXPECT_TRUE(answers.words_with(key("Kotka")).empty());
    EXPECT_TRUE(answers.word(cp852_from_utf8("ŻÓŁW")));
    EXPECT_FALSE(answers.word("Cow"));
}

}  // namespace
