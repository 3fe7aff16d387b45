// A dictionary's cards as the review logs make them.
#include "learning/cards.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "platform/cp852.hpp"

namespace {

using learning::Direction;
using learning::Rating;

// The product is worked out in int before it widens: 86'400'000 fits in 32 bits.
constexpr std::int64_t day_ms = 24 * 60 * 60 * 1000;
// Noon UTC on a day, far from the 4 a.m. day boundary.
constexpr std::int64_t noon = 1'765'000'000'000 - 1'765'000'000'000 % day_ms + day_ms / 2;

// The learner's clock as the cards ask for it, at offset 0 whatever the time. The reviews written
// out by hand below pass the same 0 to learner_day, so both sides split the answers into the same
// days.
std::int64_t utc(std::int64_t) {
    return 0;
}

// A dictionary's entries, handed out one by one as a walk would.
class Entries {
  public:
    // Tests write their words in UTF-8, and the entries hand them out in code page 852. The log
    // lines get no such conversion and stay UTF-8.
    explicit Entries(std::vector<std::string> words) : words_(std::move(words)) {
        for (auto& word : words_) word = platform::cp852_from_utf8(word);
    }
    // Each call gives a new walk with a position of its own, starting at the first word. The walk
    // reads the words through `this`, so the Entries must outlive it.
    std::function<std::optional<learning::EntryWord>()> walk() {
        return [this, at = std::size_t{0}]() mutable -> std::optional<learning::EntryWord> {
            // The position stays at the end, so a finished walk keeps giving nullopt.
            if (at == words_.size()) return std::nullopt;
            const std::size_t entry = at++;
            // Entry numbers start at 100, so a check on them cannot pass with bare positions: the
            // third word is entry 102, not 2.
            return learning::EntryWord{100 + entry, words_[entry]};
        };
    }

  private:
    std::vector<std::string> words_;
};

// One answer as a log holds it: time, dictionary, direction, English word, rating from 1 (again)
// to 4 (easy), and a last field that is 0 in all these tests, with tabs between them. The text
// goes in as given, so the letter case of a word reaches the log reader unchanged.
std::string line(std::int64_t time_ms, const char* dictionary, const char* direction,
                 const char* english, int rating) {
    return std::to_string(time_ms) + "\t" + dictionary + "\t" + direction + "\t" + english + "\t" +
           std::to_string(rating) + "\t0\n";
}

// Only the letters A to Z are folded: the capital Ż stays a capital, so words that differ in the
// case of such a letter have different keys.
TEST(Cards, AWordIsOneCardWhateverTheCaseOfAToZ) {
    EXPECT_EQ(learning::card_word(platform::cp852_from_utf8("CaT Żółw")),
              platform::cp852_from_utf8("cat Żółw"));
}

// Three answers share the time 30. The two of the first log keep their order (Three, Four), and
// the one of the second log follows them (Five), because the logs are taken in the order they are
// passed.
TEST(Cards, LogsMergeByTimeAndKeepTheirOrderWithinAMillisecond) {
    const std::string first = line(10, "A", "en", "One", 3) + line(30, "A", "en", "Three", 3) +
                              line(30, "A", "en", "Four", 3);
    const std::string second = line(5, "A", "en", "Zero", 3) + line(20, "A", "en", "Two", 3) +
                               line(30, "A", "en", "Five", 3);
    const learning::History history =
        learning::history_of("A", std::vector<std::string_view>{first, second});
    std::vector<std::string> order;
    // An answer names its card by an index into `words`, where the word stands in its folded form;
    // hence the lower case expected below.
    for (const auto& answer : history.answers) order.push_back(history.words[answer.card]);
    EXPECT_EQ(order, (std::vector<std::string>{"zero", "one", "two", "three", "four", "five"}));
}

// The phone's log is itself out of order, with the answer of day 2 written before that of day 0,
// so merging logs that are each taken as sorted would not be enough.
TEST(Cards, EntriesWithOneWordAreOneCardAndAnswersAreReplayedInTimeOrder) {
    // Two devices' logs, their answers interleaved in time; one answer to a word the
    // dictionary no longer holds, one to another dictionary, one line of garbage.
    const std::string phone = line(noon + 2 * day_ms, "A", "en", "Cat", 3) +
                              line(noon, "A", "en", "cat", 3) + "garbage\n" +
                              line(noon + day_ms, "A", "en", "Gone", 1);
    const std::string laptop =
        std::string(learning::log_first_line) + line(noon + day_ms, "A", "en", "CAT", 1) +
        line(noon, "B", "en", "Cat", 4) + line(noon + 3 * day_ms, "A", "en", "Cat", 2);
    const auto history = learning::history_of("A", {phone, laptop});
    // Only the garbage counts as a bad line: the format line that opens the laptop's log does not,
    // and the answer to dictionary B has a count of its own.
    EXPECT_EQ(history.counts.bad_lines, 1u);
    EXPECT_EQ(history.other_dictionaries, 1u);

    // Dog is entry 100, Cat 101 and cat 102; the last two make one card.
    Entries entries({"Dog", "Cat", "cat"});
    learning::SchedulerSettings settings;
    const auto made = learning::dictionary_cards(history, entries.walk(), {Direction::english},
                                                 std::nullopt, settings, utc);
    // This must hold before cards[0] is read. Answered cards stand first, so cards[0] is then the
    // card of Cat.
    ASSERT_EQ(made.answered, 1u);
    const learning::StudyCard& cat = made.cards[0];
    // The card shows the spelling of its first entry, not the folded key nor the spelling in a
    // log.
    EXPECT_EQ(cat.english, "Cat");
    EXPECT_EQ(cat.entries, (std::vector<std::uint64_t>{101, 102}));
    // Four answers reach Cat: good on day 0, again on day 1, good on day 2 and hard on day 3. The
    // one to Gone is counted apart, as no entry holds that word.
    EXPECT_EQ(made.answers_replayed, 4u);
    EXPECT_EQ(made.answers_to_missing_words, 1u);
    EXPECT_EQ(cat.first_answer_ms, noon);

    // The same four answers in time order, with their ratings 3, 1, 3 and 2 by name. Taking them
    // in the order of the logs would put day 2 first and give another state.
    const learning::Review reviews[] = {
        {noon, learning::learner_day(noon, 0), Rating::good},
        {noon + day_ms, learning::learner_day(noon + day_ms, 0), Rating::again},
        {noon + 2 * day_ms, learning::learner_day(noon + 2 * day_ms, 0), Rating::good},
        {noon + 3 * day_ms, learning::learner_day(noon + 3 * day_ms, 0), Rating::hard},
    };
    // The replay takes the card's own seed and the same settings, so that the due time can be
    // compared to the millisecond.
    const learning::Card replayed = learning::replay(reviews, settings, cat.seed);
    EXPECT_EQ(cat.state.reps, replayed.reps);
    EXPECT_EQ(cat.state.due_ms, replayed.due_ms);
    EXPECT_DOUBLE_EQ(cat.state.stability, replayed.stability);

    // The never answered word is a new card, behind the answered ones.
    ASSERT_EQ(made.cards.size(), 2u);
    EXPECT_EQ(made.cards[1].english, "Dog");
    EXPECT_EQ(made.cards[1].state.state, learning::CardState::fresh);
}

// The limit of 4 counts cards, not words, and leaves out the answered one: five cards come back.
// It falls in the middle of Cow, whose Polish card is dropped, and Pig gets none.
TEST(Cards, NewCardsComeInFileOrderInEachDirectionUpToTheirNumber) {
    const std::string log = line(noon, "Zwierzęta", "pl", "Cat", 3);
    const auto history = learning::history_of("Zwierzęta", {log});
    Entries entries({"Cat", "Dog", "Cow", "Dog", "Pig"});
    const auto made =
        learning::dictionary_cards(history, entries.walk(), {Direction::english, Direction::polish},
                                   4, learning::SchedulerSettings{}, utc);
    std::vector<std::string> cards;
    for (const auto& card : made.cards) {
        // Word, direction and number of entries, as in "Dog/en/2". The second Dog stands after Cow
        // in the dictionary, so the 2 shows that entries are still gathered for a card already
        // found.
        cards.push_back(card.english + "/" + std::string(learning::direction_name(card.direction)) +
                        "/" + std::to_string(card.entries.size()));
    }
    // Cat in Polish was answered; its English card is new, like those of Dog and Cow.
    EXPECT_EQ(cards, (std::vector<std::string>{"Cat/pl/1", "Cat/en/1", "Dog/en/2", "Dog/pl/2",
                                               "Cow/en/1"}));
    EXPECT_EQ(made.answered, 1u);
}

// Thousands of words, each answered in both directions and in both cases of its letters: each
// word and direction is one card, whatever else the logs and the dictionary hold.
TEST(Cards, ThousandsOfWordsEachFindTheirCards) {
    constexpr int words = 5000;
    std::string log;
    std::vector<std::string> dictionary;
    for (int i = 0; i < words; ++i) {
        const std::string word = "Word" + std::to_string(i);
        // The answers of one direction are a millisecond apart, so all 5000 fit in five seconds of
        // one day; those of the other direction come a day later, in capitals.
        log += line(noon + i, "A", "en", word.c_str(), 3);
        log += line(noon + day_ms + i, "A", "pl", ("WORD" + std::to_string(i)).c_str(), 4);
        // Words 0, 10, 20 and so on are missing: 500 of the 5000. Word1 is kept, so the entry
        // added after the loop is its second.
        if (i % 10 != 0) dictionary.push_back(word);  // every tenth word deleted
    }
    dictionary.push_back("Word1");  // a second entry of a word
    const auto history = learning::history_of("A", {log});
    // The history keeps one item for each word and direction, so the 5000 words make 10,000, the
    // capitals adding none.
    EXPECT_EQ(history.words.size(), 2u * words);
    Entries entries(dictionary);
    // With a limit of 0 no new cards are made.
    const auto made =
        learning::dictionary_cards(history, entries.walk(), {Direction::english, Direction::polish},
                                   0, learning::SchedulerSettings{}, utc);
    // 4500 words remain, each with two cards: 9000 answered, one answer each. The 500 deleted
    // words account for the other 1000 answers.
    ASSERT_EQ(made.answered, 2u * (words - words / 10));
    EXPECT_EQ(made.answers_replayed, 2u * (words - words / 10));
    EXPECT_EQ(made.answers_to_missing_words, 2u * (words / 10));
    for (std::size_t i = 0; i < made.answered; ++i) {
        const learning::StudyCard& card = made.cards[i];
        // One repetition each: if the two directions or two words shared a card, it would have
        // more.
        EXPECT_EQ(card.state.reps, 1) << card.english;
        EXPECT_EQ(card.entries.size(), card.english == "Word1" ? 2u : 1u) << card.english;
    }
}

// Code page 852 has no euro sign, so no entry could ever match the word. Its answer is dropped
// when the log is read and counted, instead of being kept under a changed spelling.
TEST(Cards, AWordTheCodePageCannotHoldIsNoCard) {
    const auto history = learning::history_of("A", {line(noon, "A", "en", "Caf€", 3)});
    EXPECT_EQ(history.unstorable_words, 1u);
    EXPECT_TRUE(history.answers.empty());
}

}  // namespace

namespace {

// The words of the new cards a dictionary named `name` gives of `words`, each with its
// direction when both are asked.
std::vector<std::string> new_cards(const char* name, const std::vector<std::string>& words,
                                   std::optional<std::size_t> limit,
                                   const std::vector<Direction>& directions,
                                   const learning::NewCardRank& rank = {}) {
    // No logs at all, so each card made is a new one. The name still matters, as it decides the
    // shuffle within a rank.
    const auto history = learning::history_of(name, std::vector<std::string_view>{});
    Entries entries(words);
    const auto made = learning::dictionary_cards(history, entries.walk(), directions, limit,
                                                 learning::SchedulerSettings{}, utc, {}, rank);
    std::vector<std::string> cards;
    for (const auto& card : made.cards) {
        cards.push_back(card.english);
        // With one direction the plain word is enough to tell the cards apart.
        if (directions.size() > 1)
            cards.back() += "/" + std::string(learning::direction_name(card.direction));
    }
    return cards;
}

// New cards come by the rank of their words, and within a rank in an order shuffled by the
// dictionary's name: the same on every device, another in another dictionary.
TEST(Cards, NewCardsComeByRankShuffledWithinARankByTheDictionarysName) {
    const std::vector<std::string> words = {"Ant", "Bee", "Cat", "Dog", "Eel",   "Fox", "Gnu",
                                            "Hen", "Owl", "Yak", "Cat", "Zebra", "Ape"};
    const std::map<std::string, int> ranks = {{"Owl", 20}, {"Yak", 20}, {"Zebra", 30}};
    // Words without a rank of their own get 10, ahead of Owl and Yak at 20 and Zebra at 30.
    const auto rank = [&](std::string_view english) {
        const auto found = ranks.find(std::string(english));
        return found == ranks.end() ? 10 : found->second;
    };
    const auto in_a = new_cards("A", words, std::nullopt, {Direction::polish}, rank);
    ASSERT_EQ(in_a.size(), 12u);  // Cat's two entries are one card
    // The nine words of rank 10 must fill the first nine places. The size asserted above makes the
    // range valid.
    const std::vector<std::string> common(in_a.begin(), in_a.begin() + 9);
    EXPECT_TRUE(std::is_permutation(
        common.begin(), common.end(),
        std::vector<std::string>{"Ant", "Bee", "Cat", "Dog", "Eel", "Fox", "Gnu", "Hen", "Ape"}
            .begin()));
    // In file order the first eight of these are alphabetical and Ape comes last. Leaving out the
    // last place lets the check catch that order; over all nine, Ape would make it look shuffled.
    EXPECT_FALSE(std::is_sorted(common.begin(), common.end() - 1)) << "still in file order";
    // Either order will do: the rank fixes only that both come after the nine and before Zebra.
    EXPECT_TRUE((in_a[9] == "Owl" && in_a[10] == "Yak") || (in_a[9] == "Yak" && in_a[10] == "Owl"));
    EXPECT_EQ(in_a[11], "Zebra");
    EXPECT_EQ(new_cards("A", words, std::nullopt, {Direction::polish}, rank), in_a);
    EXPECT_NE(new_cards("Moje zwierzęta", words, std::nullopt, {Direction::polish}, rank), in_a);
}

// A day's new cards hold no two words sharing their first four letters, unless nothing else
// is left; without a rank they come in file order.
TEST(Cards, LookAlikesOfADaysNewCardsGiveWayUnlessNothingElseIsLeft) {
    const std::vector<Direction> english = {Direction::english};
    const struct {
        const char* what;
        std::vector<std::string> words;
        // Counts cards: with two directions asked, 4 cards are only two words.
        std::size_t limit;
        std::vector<Direction> directions;
        std::vector<std::string> cards;
    } cases[] = {
        {"one of each look-alike",
         {"Access", "Accessible", "Accident", "Accidental", "Cat", "Dog"},
         4,
         english,
         {"Access", "Accident", "Cat", "Dog"}},
        {"look-alikes when nothing else is left, behind the rest",
         {"Access", "Accessible", "Accessory", "Cat"},
         3,
         english,
         {"Access", "Cat", "Accessible"}},
        {"the case of A to Z ignored", {"Access", "ACCEPT", "Cat"}, 2, english, {"Access", "Cat"}},
        {"a word of three letters has no look-alike",
         {"Cabin", "Cabins", "Cab"},
         2,
         english,
         {"Cabin", "Cab"}},
        {"a word's two cards are no look-alikes",
         {"Access", "Accessible", "Cat"},
         4,
         {Direction::english, Direction::polish},
         {"Access/en", "Access/pl", "Cat/en", "Cat/pl"}},
        {"none asked", {"Access", "Cat"}, 0, english, {}},
    };
    // No rank is passed, so file order decides. In the second case Access and Cat come first, then
    // Accessible fills the third place, and Accessory is left out.
    for (const auto& each : cases) {
        EXPECT_EQ(new_cards("A", each.words, each.limit, each.directions), each.cards) << each.what;
    }
}
}  // namespace

namespace {

// A correction that takes an answer back, which is what the missing rating means. It points to the
// answer by its time, dictionary, direction and word, and bears a time of its own five seconds
// later.
std::string undo(std::int64_t answer_time_ms, const char* dictionary, const char* direction,
                 const char* english) {
    return *learning::correction_line(
        {answer_time_ms, dictionary,
         std::string_view(direction) == "en" ? Direction::english : Direction::polish, english,
         std::nullopt, answer_time_ms + 5000});
}

// The same kind of line with a rating, which replaces the answer's own. It is fixed to the English
// cards of dictionary A.
std::string override_to(Rating rating, std::int64_t answer_time_ms, const char* english) {
    return *learning::correction_line(
        {answer_time_ms, "A", Direction::english, english, rating, answer_time_ms + 5000});
}

// What `cards` would list of a dictionary of Cat, Dog and Owl after these logs: each card
// answered, with its state.
std::vector<std::pair<std::string, learning::Card>> answered_cards(
    const std::vector<std::string_view>& logs) {
    const auto history = learning::history_of("A", logs);
    Entries entries({"Cat", "Dog", "Owl"});
    const auto made =
        learning::dictionary_cards(history, entries.walk(), {Direction::english, Direction::polish},
                                   std::nullopt, learning::SchedulerSettings{}, utc);
    std::vector<std::pair<std::string, learning::Card>> cards;
    // New cards are made too, as there is no limit, but they stand behind the answered ones and
    // are left out here. A card whose only answer was taken back therefore drops out of the list.
    for (std::size_t i = 0; i < made.answered; ++i) {
        const auto& card = made.cards[i];
        cards.emplace_back(
            card.english + "/" + std::string(learning::direction_name(card.direction)), card.state);
    }
    return cards;
}

// An answer taken back counts nowhere: the cards are as if it had never been given, and a
// card whose only answer it was is new again. An answer said to be right after all counts
// with its new rating.
TEST(Cards, CorrectionsReplayAsIfTheAnswerHadBeenGivenSo) {
    const std::string cat_good = line(noon, "A", "en", "Cat", 3);
    const std::string dog_again = line(noon + 60'000, "A", "en", "Dog", 1);
    // What dog_again becomes once overridden: the same time and word, with the rating 3.
    const std::string dog_good = line(noon + 60'000, "A", "en", "Dog", 3);
    const std::string cat_again = line(noon + day_ms, "A", "en", "Cat", 1);
    // Given in the same millisecond as cat_again, so a correction that went by time alone would
    // hit both.
    const std::string owl = line(noon + day_ms, "A", "pl", "Owl", 2);
    const std::string before = cat_good + dog_again + cat_again + owl;
    // Each case compares the cards of `logs`, corrections included, with those of `as_if`, logs in
    // which the answers simply stand as corrected. In the copied log the remaining answers count
    // twice on both sides. The corrections of no answer each miss by one thing: the direction, the
    // time, the dictionary or the word.
    const struct {
        const char* what;
        std::vector<std::string> logs;
        std::vector<std::string> as_if;
    } cases[] = {
        {"the last answer taken back",
         {before + undo(noon + day_ms, "A", "en", "Cat")},
         {cat_good + dog_again + owl}},
        {"a card's only answer taken back",
         {before + undo(noon + day_ms, "A", "pl", "Owl")},
         {cat_good + dog_again + cat_again}},
        {"an answer overridden",
         {before + override_to(Rating::good, noon + 60'000, "DOG")},
         {cat_good + dog_good + cat_again + owl}},
        {"overridden, then taken back",
         {before + override_to(Rating::good, noon + 60'000, "Dog") +
          undo(noon + 60'000, "A", "en", "Dog")},
         {cat_good + cat_again + owl}},
        {"taken back in another log than the answer's, read before it",
         {undo(noon + day_ms, "A", "en", "Cat"), before},
         {cat_good + dog_again + owl}},
        {"a log copied under a second name: both copies taken back",
         {before + undo(noon + day_ms, "A", "en", "Cat"), before},
         {cat_good + dog_again + owl, cat_good + dog_again + owl}},
        {"corrections of no answer given",
         {before + undo(noon + day_ms, "A", "pl", "Cat") + undo(noon + 1, "A", "en", "Cat") +
          undo(noon + day_ms, "B", "en", "Cat") + override_to(Rating::easy, noon, "Horse")},
         {before}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(answered_cards({c.logs.begin(), c.logs.end()}),
                  answered_cards({c.as_if.begin(), c.as_if.end()}));
    }
    // The correction is counted both as read and as having withdrawn an answer, and is no bad
    // line. Owl leaves the history's words altogether, as its only answer is gone.
    const auto history =
        learning::history_of("A", {before + undo(noon + day_ms, "A", "pl", "Owl")});
    EXPECT_EQ(history.withdrawn, 1u);
    EXPECT_EQ(history.counts.corrections, 1u);
    EXPECT_EQ(history.counts.bad_lines, 0u);
    EXPECT_EQ(history.words, (std::vector<std::string>{"cat", "dog"}));
}

}  // namespace
