// A learning session as it runs: the dictionary, the scheduler's settings, the cards the logs
// make of it, the order they come in, then one card after another (session_screen.cpp) and
// the end (session_end.cpp).
#include <algorithm>
#include <future>
#include <limits>
#include <memory>
#include <random>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "console/center.hpp"
#include "console/window_title.hpp"
#include "learning/card_texts.hpp"
#include "learning/command_support.hpp"
#include "learning/save_notices.hpp"
#include "learning/session.hpp"
#include "learning/weights_file.hpp"
#include "platform/clock.hpp"
#include "platform/console.hpp"
#include "platform/cp852.hpp"
#include "platform/device.hpp"
#include "platform/standard_output.hpp"
#include "screens/dictionary_choice_screen.hpp"
#include "screens/quiz.hpp"
#include "settings/settings_file.hpp"
#include "storage/common_words.hpp"
#include "storage/dictionary_names.hpp"

namespace learning {

Session::Session(const LearnOrder& order_, const LearnClock& clock_, SessionListener* listener_,
                 std::string path_)
    : order(order_),
      clock(clock_),
      listener(listener_),
      path(std::move(path_)),
      name(dictionary_name(path)),
      entries(path) {}

std::int64_t Session::day_of(std::int64_t time_ms) const {
    return learner_day(time_ms, clock.utc_offset_ms(time_ms));
}

void Session::paint(platform::Colour shade) const {
    if (colour) platform::set_colour(shade);
}

void Session::count(std::size_t card, CardState before, Rating rating) {
    const bool first_of_day = last_answer_day[card] != today;
    if (counts_for_retention(before, first_of_day)) counts.reviews.count(rating);
    if (first_of_day) counts.first.count(rating);
    last_answer_day[card] = today;
    if (rating == Rating::again) {
        ++counts.wrong;
    } else if (rating == Rating::hard) {
        ++counts.almost;
    } else {
        ++counts.good;
    }
}

namespace {

constexpr std::int64_t never = std::numeric_limits<std::int64_t>::min();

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

// The rank by which new cards come: their word's commonness (one level for all without the
// lists), a draw, or none (file order).
NewCardRank new_card_rank(std::optional<NewCardOrder> order) {
    if (order == NewCardOrder::file) return {};
    if (order == NewCardOrder::random) {
        const std::uint64_t draw = std::random_device{}();
        return [draw](std::string_view english) {
            return static_cast<int>(card_fuzz_seed(card_word(english)) ^ draw) & 0x7FFFFFFF;
        };
    }
    auto common = std::make_shared<std::optional<CommonWords>>(CommonWords::load(commonest_levels));
    // Without the lists every word is of one level: the whole dictionary comes shuffled.
    if (!*common) return [](std::string_view) { return 0; };
    return [common](std::string_view english) {
        return (*common)->level(english).value_or(std::numeric_limits<int>::max());
    };
}

// The same, but the words one of whose directions has been answered come first: the other
// direction waits a day after its sibling, and then comes before any other new card.
NewCardRank siblings_first(NewCardRank rank, const History& history) {
    // In file order they come first of their own accord: a word's two cards stand together.
    if (!rank) return rank;
    auto answered = std::make_shared<std::unordered_set<std::string>>(history.words.begin(),
                                                                      history.words.end());
    return [rank = std::move(rank), answered](std::string_view english) {
        if (answered->count(card_word(english)) > 0) return std::numeric_limits<int>::min();
        return rank ? rank(english) : 0;
    };
}

// The scheduler's settings: the weights file's, and the retention asked for, which the file
// keeps from then on. Lines to show before the first card when the file cannot be used.
SchedulerSettings scheduler_of(const LearnOrder& order, std::vector<std::string>& notes) {
    WeightsFileRead read = read_weights_file();
    const std::string file = platform::cp852_from_utf8(weights_file_path());
    if (const std::optional<std::string> fault = weights_file_fault(read)) {
        notes.push_back(platform::cp852_from_utf8(*fault));
        notes.push_back("Nauka korzysta z ustawień domyślnych."_cp852);
        read.choices = {};
    }
    if (order.retention) {
        read.choices.retention = *order.retention;
        const bool usable = read.state == WeightsFileRead::State::missing ||
                            read.state == WeightsFileRead::State::read;
        if (usable && !write_weights_file(read.choices)) {
            notes.push_back("Nie można zapisać retencji w "_cp852 + file);
        }
    }
    return scheduler_settings(read.choices);
}

// Lines shown once before the first card, on a screen of the session's look.
void show_notes(const Session& session, const std::vector<std::string>& notes) {
    if (notes.empty()) return;
    platform::clear_screen();
    session.paint(platform::Colour::normal);
    platform::print("\n\n");
    for (const std::string& note : notes) {
        // A long note is broken between words, each line centred.
        std::string_view rest = note;
        while (rest.size() > screen_width - 2) {
            std::size_t cut = rest.rfind(' ', screen_width - 2);
            if (cut == std::string_view::npos || cut == 0) cut = screen_width - 2;
            center((std::string(rest.substr(0, cut)) + "\n").c_str());
            rest.remove_prefix(std::min(cut + 1, rest.size()));
        }
        center((std::string(rest) + "\n").c_str());
    }
    platform::print("\n");
    center("Naciśnij dowolny klawisz\n"_cp852);
    platform::wait_for_key();
}

// The session's cards, from the logs and the dictionary, the day each was answered last, and
// today's answers so far; false when the dictionary cannot be read.
bool make_cards(Session& session, std::int64_t now) {
    const History history = history_of(session.name, read_logs);
    DictionaryEntries walk(session.path);
    const std::optional<platform::FileStamp> stamp = walk.stamp();
    if (!stamp && !Dictionary{session.path}.built_in()) return false;
    if (stamp) session.entries.found_in(*stamp);
    session.today = session.day_of(now);
    const bool both_directions = session.order.directions.size() > 1;
    // Words answered today hold back their other direction: take as many more new cards.
    std::unordered_set<std::uint32_t> answered_today;
    for (const Replayed& answer : history.answers) {
        if (session.day_of(answer.time_ms) == session.today) answered_today.insert(answer.card);
    }
    const std::size_t new_cards =
        session.order.new_cards + (both_directions ? answered_today.size() : 0);
    NewCardRank rank = new_card_rank(session.order.order);
    if (both_directions) rank = siblings_first(std::move(rank), history);
    const auto see = [&](std::size_t card, const Card& before, const Review& review) {
        if (card >= session.last_answer_day.size()) session.last_answer_day.resize(card + 1, never);
        std::int64_t& last = session.last_answer_day[card];
        if (review.day == session.today) {
            if (counts_for_retention(before.state, last != session.today)) {
                session.counts.reviews.count(review.rating);
            }
            if (last != session.today) session.counts.first.count(review.rating);
        }
        last = review.day;
    };
    session.made = dictionary_cards(
        history, [&] { return walk.next(); }, session.order.directions, new_cards, session.settings,
        session.clock.utc_offset_ms, {see}, rank);
    session.last_answer_day.resize(session.made.cards.size(), never);
    session.sibling.assign(session.made.cards.size(), no_sibling);
    std::unordered_map<std::string, std::size_t> first_of_word;
    for (std::size_t card = 0; card < session.made.cards.size(); ++card) {
        const auto [found, added] =
            first_of_word.try_emplace(card_word(session.made.cards[card].english), card);
        if (added) continue;
        session.sibling[card] = found->second;
        session.sibling[found->second] = card;
    }
    return true;
}

// Whether the card waits for tomorrow: its other direction was answered today, and it was
// not.
bool buried(const Session& session, std::size_t card) {
    const std::size_t sibling = session.sibling[card];
    return sibling != no_sibling && session.last_answer_day[sibling] == session.today &&
           session.last_answer_day[card] != session.today;
}

// The deck of the session: new cards first answered today count against today's new cards.
// They come one direction after the other, so that a word's two cards do not follow each
// other; those whose other direction was answered on an earlier day come first of all, before
// the cards due, so that answering that direction again does not make them wait once more.
Deck deck_of(const Session& session, std::int64_t started) {
    const std::vector<StudyCard>& cards = session.made.cards;
    std::vector<std::size_t> fresh;
    std::size_t new_today = 0;
    for (std::size_t i = 0; i < cards.size(); ++i) {
        if (i >= session.made.answered) {
            if (!buried(session, i)) fresh.push_back(i);
        } else if (cards[i].first_answer_day == session.today) {
            ++new_today;
        }
    }
    const auto& directions = session.order.directions;
    const auto rank = [&](std::size_t card) {
        const std::size_t sibling = session.sibling[card];
        const bool waited = sibling != no_sibling && sibling < session.made.answered;
        const auto direction =
            std::find(directions.begin(), directions.end(), cards[card].direction) -
            directions.begin();
        return std::pair(!waited, direction);
    };
    std::stable_sort(fresh.begin(), fresh.end(),
                     [&](std::size_t a, std::size_t b) { return rank(a) < rank(b); });
    const auto waited = static_cast<std::size_t>(std::count_if(
        fresh.begin(), fresh.end(), [&](std::size_t card) { return !rank(card).first; }));
    std::vector<Card> states;
    for (const StudyCard& card : cards) states.push_back(card.state);
    const std::size_t new_cards = session.order.new_cards;
    const std::size_t allowed = new_cards > new_today ? new_cards - new_today : 0;
    Deck deck(states, fresh, allowed, started, session.settings, waited);
    for (std::size_t i = 0; i < session.made.answered; ++i) {
        if (buried(session, i)) deck.bury(i);
    }
    return deck;
}

}  // namespace

LearnClock system_clock() {
    return {platform::now_ms, platform::utc_offset_ms};
}

bool run_learn_session(const LearnOrder& order, const LearnClock& clock,
                       SessionListener* listener) {
    platform::tidy_state_folder();
    tidy_log_folder();
    set_window_title("  Nauka \x10 Wybór słownika        [ESC] - Koniec"_cp852);
    const std::optional<std::string> path = dictionary_path(order);
    if (!path) return false;
    Session session(order, clock, listener, *path);
    Settings stored;
    platform::FileError ignored = platform::FileError::none;
    if (load_settings(stored, ignored)) session.inflection = stored.accept_inflection;
    session.colour = platform::colour_wanted();
    std::vector<std::string> notes;
    session.settings = scheduler_of(order, notes);

    const std::int64_t started = clock.now_ms();
    if (!make_cards(session, started)) {
        show_red_message("NIE MOŻNA OTWORZYĆ SŁOWNIKA!!!"_cp852);
        return false;
    }
    set_window_title("  Nauka \x10 "_cp852 + platform::cp852_from_utf8(session.name) +
                     "        [ESC] - Koniec");
    // A thread, so that the first answer that is not plainly right keeps to a later card's
    // budget of 1 ms: read at that answer, every entry's answers and hunspell's Polish
    // dictionary took 0.52 s at the 16,051-entry vocabulary (mostly hunspell) and 2.5 s at
    // 1,000,000 entries. The learner reads the first question meanwhile.
    session.preparing = std::async(std::launch::async, [path = session.path] {
        return Session::Judging{dictionary_answers_of(path), installed_base_forms()};
    });
    report_unsaved_quiz_answers();
    report_own_device_id();
    if (listener) {
        const std::vector<std::string> heard = listener->notes();
        notes.insert(notes.end(), heard.begin(), heard.end());
    }
    show_notes(session, notes);

    Deck deck = deck_of(session, started);
    Left left{};
    for (std::optional<std::size_t> again;;) {
        // A card asked again shows what was left when it was asked first.
        if (!again) left = {deck.due_left(), deck.new_left()};
        const std::optional<std::size_t> card = again ? again : deck.next(clock.now_ms());
        if (!card) break;
        const CardEnd end = one_card(session, deck, *card, left);
        if (end == CardEnd::stop) break;
        again = end == CardEnd::ask_again ? card : std::nullopt;
    }
    if (listener) listener->session_ended();
    show_end(session, deck, started);
    session.paint(platform::Colour::normal);
    set_window_title();
    return true;
}

}  // namespace learning
