// The learning session, as it runs: the dictionary, the cards the logs make of it, then one
// card after another, from the cleared screen to the verdict and the key that follows it,
// and the end.
#include "learning/learn.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "console/answers.hpp"
#include "console/center.hpp"
#include "console/command_text.hpp"
#include "console/line_editor.hpp"
#include "console/meanings.hpp"
#include "console/plural.hpp"
#include "console/window_title.hpp"
#include "learning/card_entries.hpp"
#include "learning/cards.hpp"
#include "learning/deck.hpp"
#include "learning/grading.hpp"
#include "learning/log_files.hpp"
#include "learning/save_notices.hpp"
#include "platform/clock.hpp"
#include "platform/console.hpp"
#include "platform/cp852.hpp"
#include "platform/device.hpp"
#include "platform/files.hpp"
#include "platform/keys.hpp"
#include "platform/terminal.hpp"
#include "screens/dictionary_choice_screen.hpp"
#include "screens/quiz.hpp"
#include "settings/settings_file.hpp"
#include "storage/common_words.hpp"
#include "storage/dictionary_file.hpp"
#include "storage/dictionary_names.hpp"
#include "storage/paths.hpp"

namespace learning {
namespace {

using platform::Colour;

// An answer holds at most 31 characters, as in the quiz.
constexpr unsigned answer_capacity = english_word_limit + 1;

// ---------------------------------------------------------------- a card's texts

// What the entries of a card hold.
struct CardTexts {
    std::string english;             // as the card's first entry stores it
    std::vector<std::string> lists;  // each entry's meaning list
    std::vector<std::string> meanings;
};

// The texts of the card's entries, read anew for each question (CardEntries): the dictionary
// is never held open while the learner types.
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

// Every meaning of the card, one a line, as the quiz shows a meaning list.
std::string all_meanings(const CardTexts& texts) {
    std::string shown;
    for (const std::string& meaning : texts.meanings) shown += meaning + "\n";
    return shown;
}

// ---------------------------------------------------------------- the words for time

std::string in_time(std::int64_t ms) {
    if (ms < hour_ms) {
        const auto minutes = static_cast<std::uint64_t>(std::max<std::int64_t>(1, ms / minute_ms));
        return "za " + polish_count(minutes, "minutę"_cp852, "minuty", "minut");
    }
    if (ms < day_ms) {
        return "za " + polish_count(static_cast<std::uint64_t>(ms / hour_ms), "godzinę"_cp852,
                                    "godziny", "godzin");
    }
    const auto days = static_cast<std::uint64_t>((ms + day_ms / 2) / day_ms);
    return days == 1 ? std::string("jutro") : "za " + std::to_string(days) + " dni";
}

std::string duration(std::int64_t ms) {
    const std::int64_t seconds = std::max<std::int64_t>(ms, 0) / 1000;
    char text[32];
    std::snprintf(text, sizeof text, "%lld min %02lld s", static_cast<long long>(seconds / 60),
                  static_cast<long long>(seconds % 60));
    return text;
}

// ---------------------------------------------------------------- the session

// `changed`: the entries shown changed or went before the answer was graded.
enum class Verdict { good, almost, wrong, changed };

struct Session {
    Session(const LearnOrder& order_, const LearnClock& clock_, std::string path_)
        : order(order_),
          clock(clock_),
          path(std::move(path_)),
          name(dictionary_name(path)),
          entries(path) {}

    const LearnOrder& order;
    const LearnClock& clock;
    std::string path;  // the dictionary, file form
    std::string name;  // as the logs name it
    bool inflection = false;
    SchedulerSettings settings;
    DictionaryCards made;
    CardEntries entries;
    std::int64_t today = 0;
    std::uint64_t today_reviews = 0;  // answers today to cards in review
    std::uint64_t today_passed = 0;   // of which not Again
    unsigned good = 0;
    unsigned almost = 0;
    unsigned wrong = 0;
    unsigned unsaved = 0;

    std::int64_t day_of(std::int64_t time_ms) const {
        return learner_day(time_ms, clock.utc_offset_ms(time_ms));
    }
};

// Whether `typed` is what the quiz accepts for the card.
bool accepted(const Session& session, const StudyCard& card, const CardTexts& texts,
              const char* typed) {
    if (card.direction == Direction::english) return accepts_english(typed, texts.english);
    return std::any_of(texts.lists.begin(), texts.lists.end(), [&](const std::string& list) {
        return accepts_meaning(list, typed, session.inflection);
    });
}

// Whether `typed` is an accepted answer of another card of the dictionary in the same
// direction: then it is no near miss. Looked for only when an answer comes near.
bool accepted_elsewhere(const Session& session, const StudyCard& card, const char* typed) {
    auto file = platform::File::open(session.path, platform::File::Mode::read);
    if (!file) return false;
    const std::string word = card_word(card.english);
    EntryWalk walk(*file);
    ParsedRecord entry;
    while (walk.next(entry) == EntryRead::entry) {
        if (card_word(entry.english) == word) continue;
        if (card.direction == Direction::english) {
            if (accepts_english(typed, entry.english)) return true;
        } else if (accepts_meaning(meaning_list(entry.polish), typed, session.inflection)) {
            return true;
        }
    }
    return false;
}

// The accepted answer `typed` comes nearest to, when it comes near enough for a retry.
std::optional<std::string> near_miss(const Session& session, const StudyCard& card,
                                     const CardTexts& texts, const char* typed) {
    const std::vector<std::string> answers = card.direction == Direction::english
                                                 ? std::vector<std::string>{texts.english}
                                                 : texts.meanings;
    std::optional<std::string> nearest;
    std::size_t least = 0;
    for (const std::string& answer : answers) {
        if (!learning::almost(typed, answer)) continue;
        const std::size_t distance = edit_distance(typed, answer);
        if (!nearest || distance < least) {
            nearest = answer;
            least = distance;
        }
    }
    if (nearest && accepted_elsewhere(session, card, typed)) return std::nullopt;
    return nearest;
}

// How many cards are left to ask, the one shown included.
struct Left {
    std::size_t due;
    std::size_t fresh;
};

void show_question(const Left& left, const StudyCard& card, const CardTexts& texts) {
    platform::clear_screen();
    platform::set_colour(Colour::normal);
    platform::print_format("Do powtórki: %zu   Nowe: %zu\n"_cp852, left.due, left.fresh);
    if (card.direction == Direction::english) {
        platform::print("\n    Znaczenia\n================ \n");
        platform::print(all_meanings(texts));
        platform::print("\nPoprawna odpowiedź >> "_cp852);
    } else {
        platform::print("\n");
        platform::print(texts.english);
        platform::print(" = ");
    }
}

void show_answers(const StudyCard& card, const CardTexts& texts) {
    if (card.direction == Direction::polish) {
        platform::print("   Odpowiedzi\n================ \n");
        platform::print(all_meanings(texts));
    } else {
        platform::print_format("%s%s\n", "Poprawna odpowiedź: "_cp852, texts.english.c_str());
    }
}

// The correct form with a mark under every letter the typed answer got wrong.
void show_correct_form(std::string_view typed, const std::string& correct) {
    const std::string_view label = "Poprawna odpowiedź: "_cp852;
    platform::print(std::string(label) + correct + "\n");
    std::string marks(label.size(), ' ');
    for (const bool differs : differing_letters(typed, correct)) marks += differs ? '^' : ' ';
    while (!marks.empty() && marks.back() == ' ') marks.pop_back();
    platform::print(marks + "\n");
}

struct Answered {
    Verdict verdict;
    Rating rating;
};

// Reads the answer (and a retry after a near miss) and shows the verdict; nothing on ESC.
// Each answer is graded only while `unchanged` says that the entries shown are still there.
std::optional<Answered> ask(Session& session, const StudyCard& card, const CardTexts& texts,
                            const std::function<bool()>& unchanged) {
    const Answered changed{Verdict::changed, Rating::again};
    char typed[answer_capacity] = {};
    if (edit_line(typed, sizeof typed, {}) == LineEnd::cancelled) return std::nullopt;
    platform::print("\n");
    if (!unchanged()) return changed;
    if (accepted(session, card, texts, typed)) {
        center("  \x01 DOBRZE \x01\n");
        platform::set_colour(Colour::green);
        return Answered{Verdict::good, Rating::good};
    }
    if (const auto nearest = near_miss(session, card, texts, typed)) {
        center("  \x10 PRAWIE \x11\n\n");
        show_correct_form(typed, *nearest);
        platform::set_colour(Colour::yellow);
        platform::print("\nSpróbuj jeszcze raz >> "_cp852);
        char retry[answer_capacity] = {};
        if (edit_line(retry, sizeof retry, {}) == LineEnd::cancelled) return std::nullopt;
        platform::print("\n");
        if (!unchanged()) return changed;
        if (accepted(session, card, texts, retry)) {
            center("  \x01 DOBRZE \x01\n");
            platform::set_colour(Colour::green);
            return Answered{Verdict::almost, Rating::hard};
        }
    }
    center("  \x11 ŹLE \x10\n\n"_cp852);
    show_answers(card, texts);
    platform::set_colour(Colour::red);
    return Answered{Verdict::wrong, Rating::again};
}

void count(Session& session, Verdict verdict) {
    switch (verdict) {
        case Verdict::good:
            ++session.good;
            return;
        case Verdict::almost:
            ++session.almost;
            return;
        case Verdict::wrong:
            ++session.wrong;
            return;
        case Verdict::changed:
            return;
    }
}

// One card from the cleared screen to the key after its verdict; false when the session
// ends here (ESC at the answer or at the key).
bool one_card(Session& session, Deck& deck, std::size_t index, const Left& left) {
    const std::vector<DictionaryEntry> entries = session.entries.read(session.made.cards, index);
    StudyCard& card = session.made.cards[index];
    // A card that the deck does not get back leaves the session: here one whose word left the
    // dictionary before it was shown.
    if (entries.empty()) return true;
    const CardTexts texts = texts_of(card, entries);
    show_question(left, card, texts);
    const std::int64_t shown_ms = session.clock.now_ms();
    const std::optional<Answered> answered =
        ask(session, card, texts, [&] { return session.entries.still_there(entries); });
    if (!answered) {
        deck.not_answered(index, card.state);
        return false;
    }
    if (answered->verdict == Verdict::changed) {
        // Another copy of the program changed or deleted what was shown: nothing is graded or
        // logged, and the card leaves the session.
        platform::set_colour(Colour::red);
        center("SŁOWNIK ZMIENIŁ SIĘ W MIĘDZYCZASIE - KARTA POMINIĘTA\n"_cp852);
        return read_key_before_line() != platform::key::escape;
    }
    const std::int64_t now = session.clock.now_ms();
    const Review review{now, session.day_of(now), answered->rating};
    if (card.state.state == CardState::review && review.day == session.today) {
        ++session.today_reviews;
        if (review.rating != Rating::again) ++session.today_passed;
    }
    card.state = review_card(card.state, review, session.settings, card.seed);
    if (card.first_answer_ms < 0) card.first_answer_ms = now;
    deck.answered(index, card.state);
    count(session, answered->verdict);

    platform::print("\nNastępna powtórka: "_cp852 + in_time(card.state.due_ms - now) + "\n");
    const Answer answer{now,
                        session.name,
                        card.direction,
                        platform::utf8_from_cp852(card.english),
                        answered->rating,
                        std::max<std::int64_t>(now - shown_ms, 0)};
    const SaveOutcome saved = save_answer(answer);
    if (saved != SaveOutcome::saved) {
        ++session.unsaved;
        platform::set_colour(Colour::red);
        platform::print("\nODPOWIEDŹ NIE ZOSTAŁA ZAPISANA!!!\n"_cp852);
        const std::string why = why_unsaved(saved, now);
        if (!why.empty()) platform::print(why + "\n");
    }
    return read_key_before_line() != platform::key::escape;
}

void show_end(const Session& session, const Deck& deck, std::int64_t started_ms) {
    const std::int64_t now = session.clock.now_ms();
    const auto offset = [&](std::int64_t at) { return session.clock.utc_offset_ms(at); };
    platform::clear_screen();
    platform::set_colour(Colour::normal);
    platform::print("\n\n");
    center("KONIEC NAUKI\n\n");
    platform::print_format("    Dobrze: %u   Prawie: %u   Źle: %u\n"_cp852, session.good,
                           session.almost, session.wrong);
    platform::print("    Czas nauki: " + duration(now - started_ms) + "\n");
    if (session.today_reviews == 0) {
        platform::print("    Dzisiejsza skuteczność: brak powtórek\n"_cp852);
    } else {
        const auto percent = static_cast<unsigned>(
            (200 * session.today_passed + session.today_reviews) / (2 * session.today_reviews));
        platform::print_format("    Dzisiejsza skuteczność: %u%% (%llu z %llu)\n"_cp852, percent,
                               static_cast<unsigned long long>(session.today_passed),
                               static_cast<unsigned long long>(session.today_reviews));
    }
    if (session.unsaved > 0) {
        platform::print("    " +
                        polish_count(session.unsaved, "niezapisana odpowiedź"_cp852,
                                     "niezapisane odpowiedzi", "niezapisanych odpowiedzi") +
                        "\n");
    }
    platform::print("\n");
    const std::optional<std::int64_t> next =
        deck.due_left() > 0 ? std::optional<std::int64_t>(now) : deck.next_due();
    const bool due_today = next && session.day_of(*next) <= session.today;
    // The day is told as the calendar tells it, whatever the learner's day (from 4 a.m.).
    const auto day_and_time = [&](std::int64_t at) {
        const std::int64_t days = calendar_day(at, offset(at)) - calendar_day(now, offset(now));
        const std::string day = days == 0   ? "dziś"_cp852
                                : days == 1 ? std::string("jutro")
                                            : calendar_date(at, offset(at));
        return day + " o " + clock_time(at, offset(at));
    };
    if (!due_today && !deck.new_cards_left()) {
        center("Na dziś wszystko powtórzone\n"_cp852);
        if (next) platform::print("\n    Następna powtórka: "_cp852 + day_and_time(*next) + "\n");
    } else {
        if (due_today) {
            const std::string when = *next <= now ? std::string("teraz") : day_and_time(*next);
            platform::print("    Następna powtórka: "_cp852 + when + "\n");
        }
        if (deck.new_cards_left()) {
            platform::print(
                "    Na dziś: "_cp852 +
                polish_count(deck.new_left(), "nowa karta", "nowe karty", "nowych kart") + "\n");
        }
    }
    platform::wait_for_key();
}

// Says once how many answers of the quiz could not be saved since the last session.
void report_unsaved_quiz_answers() {
    const std::uint64_t unsaved = platform::unsaved_answers();
    if (unsaved == 0) return;
    show_red_message(unsaved_quiz_answers_text(unsaved).c_str());
    platform::clear_unsaved_answers();
}

// The dictionary the session is about: the one named, or the one chosen on the choice screen.
std::optional<std::string> dictionary_path(const LearnOrder& order) {
    if (order.dictionary) {
        const auto dictionary = find_dictionary(*order.dictionary);
        if (!dictionary) return std::nullopt;
        return dictionary->path;
    }
    return choose_dictionary();
}

// How common words are, as far as the lists of common words go: the rarer ones (level 80
// and 95, most of them inflected forms and rare words) are met after them, in file order.
constexpr int commonest_levels = 70;

// The rank by which new cards come: their word's commonness, a draw, or none (file order).
NewCardRank new_card_rank(std::optional<NewCardOrder> order) {
    if (order == NewCardOrder::file) return {};
    if (order == NewCardOrder::random) {
        const std::uint64_t draw = std::random_device{}();
        return [draw](std::string_view english) {
            return static_cast<int>(card_fuzz_seed(card_word(english)) ^ draw) & 0x7FFFFFFF;
        };
    }
    auto common = std::make_shared<std::optional<CommonWords>>(CommonWords::load(commonest_levels));
    if (!*common) return {};
    return [common](std::string_view english) {
        return (*common)->level(english).value_or(std::numeric_limits<int>::max());
    };
}

// The session's cards, from the logs and the dictionary; false when the dictionary cannot be
// read.
bool make_cards(Session& session, std::int64_t now) {
    const History history = history_of(session.name, read_logs);
    auto file = platform::File::open(session.path, platform::File::Mode::read);
    if (!file && !Dictionary{session.path}.built_in()) return false;
    std::optional<EntryWalk> walk;
    if (file) {
        session.entries.found_in(file->stamp());
        walk.emplace(*file);
    }
    ParsedRecord record;
    const auto next_entry = [&]() -> std::optional<EntryWord> {
        if (!walk || walk->next(record) != EntryRead::entry) return std::nullopt;
        return EntryWord{record.start, record.english};
    };
    session.today = session.day_of(now);
    const UtcOffset offset = session.clock.utc_offset_ms;
    // Today's answers to cards in review, for today's retention.
    const auto count_today = [&](std::size_t, const Card& before, const Review& review) {
        if (before.state != CardState::review || review.day != session.today) return;
        ++session.today_reviews;
        if (review.rating != Rating::again) ++session.today_passed;
    };
    session.made = dictionary_cards(history, next_entry, session.order.directions,
                                    session.order.new_cards, session.settings, offset,
                                    {count_today}, new_card_rank(session.order.order));
    return true;
}

}  // namespace

LearnClock system_clock() {
    return {platform::now_ms, platform::utc_offset_ms};
}

bool run_learn_session(const LearnOrder& order, const LearnClock& clock) {
    platform::tidy_state_folder();
    tidy_log_folder();
    set_window_title("  Nauka \x10 Wybór słownika        [ESC] - Koniec"_cp852);
    const std::optional<std::string> path = dictionary_path(order);
    if (!path) return false;
    Session session(order, clock, *path);
    Settings stored;
    platform::FileError ignored = platform::FileError::none;
    if (load_settings(stored, ignored)) session.inflection = stored.accept_inflection;

    const std::int64_t started = clock.now_ms();
    if (!make_cards(session, started)) {
        show_red_message("NIE MOŻNA OTWORZYĆ SŁOWNIKA!!!"_cp852);
        return false;
    }
    set_window_title("  Nauka \x10 "_cp852 + platform::cp852_from_utf8(session.name) +
                     "        [ESC] - Koniec");
    report_unsaved_quiz_answers();
    report_own_device_id();

    // New cards first reviewed today count against today's new cards. They are met one
    // direction after the other, so that a word's two cards do not follow each other.
    std::vector<std::size_t> fresh;
    std::size_t new_today = 0;
    for (std::size_t i = 0; i < session.made.cards.size(); ++i) {
        const StudyCard& card = session.made.cards[i];
        if (i >= session.made.answered) {
            fresh.push_back(i);
        } else if (card.first_answer_day == session.today) {
            ++new_today;
        }
    }
    const auto direction_rank = [&](std::size_t card) {
        const auto& directions = order.directions;
        return std::find(directions.begin(), directions.end(), session.made.cards[card].direction) -
               directions.begin();
    };
    std::stable_sort(fresh.begin(), fresh.end(), [&](std::size_t a, std::size_t b) {
        return direction_rank(a) < direction_rank(b);
    });
    std::vector<Card> states;
    for (const StudyCard& card : session.made.cards) states.push_back(card.state);
    const std::size_t allowed = order.new_cards > new_today ? order.new_cards - new_today : 0;
    Deck deck(states, fresh, allowed, started, session.settings);

    for (;;) {
        const Left left{deck.due_left(), deck.new_left()};
        const std::optional<std::size_t> card = deck.next(clock.now_ms());
        if (!card || !one_card(session, deck, *card, left)) break;
    }
    show_end(session, deck, started);
    platform::set_colour(Colour::normal);
    set_window_title();
    return true;
}

bool learn(const LearnOrder& order, std::ostream& err) {
    if (order.dictionary && !find_dictionary(*order.dictionary)) {
        err << "trelvik: " << missing_dictionary_message(*order.dictionary) << "\n";
        return false;
    }
    if (order.order == NewCardOrder::common && !CommonWords::load(common_levels[0])) {
        err << "trelvik: " << common_words_missing << "\n";
        return false;
    }
    platform::Terminal terminal;
    try {
        return run_learn_session(order, system_clock());
    } catch (const platform::InputClosed&) {
        return true;  // the terminal hung up or the input ended: the answers are saved
    }
}

}  // namespace learning
