// Nauka: the screen of one card of a learning session, reached by `trelvik learn`. The
// question, the answer typed, its verdict (and the one retry some verdicts give), the
// answer saved to this device's review log, and the key after it, which may also say that the
// answer was right after all or take it back.
#include <algorithm>
#include <functional>

#include "console/center.hpp"
#include "console/line_editor.hpp"
#include "learning/card_texts.hpp"
#include "learning/log_files.hpp"
#include "learning/save_notices.hpp"
#include "learning/session.hpp"
#include "learning/time_words.hpp"
#include "platform/console.hpp"
#include "platform/cp852.hpp"
#include "platform/keys.hpp"

namespace learning {
namespace {

using platform::Colour;

// An answer holds at most 31 characters, as in the quiz.
constexpr unsigned answer_capacity = english_word_limit + 1;
// The rows a card keeps to, so that it fits a window of 80×24 whatever its meanings.
constexpr int card_rows = 24;
// The rows of meanings a question shows at most: what is left of card_rows when a near miss,
// its retry, the verdict, the correct form, the next review, the keys and a correction are
// shown below them.
constexpr std::size_t question_meaning_rows = 6;
// The rows below a list of answers: a blank, the next review, the keys, a correction, and
// the row the cursor waits on.
constexpr int rows_below_answers = 5;

// The keys that correct the answer just given, at the key after its verdict: function keys,
// which no answer can type.
constexpr platform::key::Extended right_after_all_key = platform::key::function(8);
constexpr platform::key::Extended take_back_key = platform::key::function(9);

// What became of a question.
enum class Outcome {
    answered,         // a verdict and a rating
    changed,          // the entries shown changed or went before the answer was graded
    cancelled,        // ESC at the question
    cancelled_retry,  // ESC at the retry
};

struct Answered {
    Outcome outcome = Outcome::answered;
    Rating rating = Rating::again;
};

bool is(const SessionKey& key, platform::key::Extended extended) {
    return key.extended && key.prefix == extended.prefix && key.code == extended.code;
}

// One key press, a function or cursor key whole.
SessionKey read_session_key() {
    SessionKey key;
    const unsigned char first = platform::read_key();
    if (first == platform::key::function_prefix || first == platform::key::cursor_prefix) {
        key.extended = true;
        key.prefix = first;
        key.code = platform::read_key();
    } else {
        key.code = first;
    }
    return key;
}

void show_question(const Session& session, const Left& left, const StudyCard& card,
                   const CardTexts& texts) {
    platform::clear_screen();
    session.paint(Colour::normal);
    platform::print_format("Do powtórki: %zu   Nowe: %zu\n"_cp852, left.due, left.fresh);
    if (card.direction == Direction::english) {
        platform::print("\n    Znaczenia\n================ \n");
        for (const std::string& row : meaning_rows(texts.meanings, question_meaning_rows)) {
            platform::print(row + "\n");
        }
        platform::print("\nJak to po angielsku? >> ");
    } else {
        platform::print("\n");
        platform::print(texts.english);
        platform::print(" = ");
    }
}

// The accepted answers, below a wrong one, in the rows the window has left.
void show_answers(const StudyCard& card, const CardTexts& texts) {
    if (card.direction == Direction::polish) {
        platform::print("   Odpowiedzi\n================ \n");
        const int left = card_rows - platform::screen().cursor_row() - rows_below_answers;
        for (const std::string& row :
             meaning_rows(texts.meanings, static_cast<std::size_t>(std::max(left, 1)))) {
            platform::print(row + "\n");
        }
    } else {
        platform::print("Poprawna odpowiedź: "_cp852 + texts.english + "\n");
    }
}

std::string_view slip_words(Slip slip) {
    switch (slip) {
        case Slip::marks:
            return "brak polskich znaków"_cp852;
        case Slip::letter:
            return "literówka"_cp852;
        case Slip::reflexive:
            return "brak lub nadmiar \"się\""_cp852;
        case Slip::form:
            return "inna forma słowa"_cp852;
        case Slip::none:
            break;
    }
    return {};
}

// The learner's own text, with a mark under every wrong letter and the kind of slip.
void show_near_miss(const Judgement& judged) {
    const std::string_view label = "Twoja odpowiedź: "_cp852;
    platform::print(std::string(label) + judged.typed + "\n");
    std::string marks(label.size(), ' ');
    for (const bool wrong : judged.wrong_letters) marks += wrong ? '^' : ' ';
    marks += "   (" + std::string(slip_words(judged.slip)) + ")";
    platform::print(marks + "\n");
}

bool right(Verdict verdict) {
    return verdict == Verdict::right || verdict == Verdict::same_meaning;
}

// The verdict on `typed`. An answer the card accepts as it stands is judged without the other
// entries; the first answer that is not takes them as the session prepared them (waiting
// only when it comes before they are ready).
Judgement judge(Session& session, const CardAnswers& card, std::string_view typed) {
    static const DictionaryAnswers no_entries;
    const Judgement plain = AnswerJudge(no_entries, session.inflection).judge(card, typed);
    if (plain.verdict == Verdict::right && plain.slip == Slip::none) return plain;
    if (!session.judging) session.judging = session.preparing.get();
    return AnswerJudge(session.judging->answers, session.inflection, session.judging->base_forms)
        .judge(card, typed);
}

void show_right(const Session& session, const Judgement& judged) {
    center("  \x01 DOBRZE \x01\n");
    if (judged.verdict == Verdict::same_meaning) {
        platform::print("Te same znaczenia ma słowo tej karty: "_cp852 + judged.named + "\n");
    }
    session.paint(Colour::green);
}

// Reads a retry, asking again while nothing is typed; false on ESC.
bool read_retry(char (&retry)[answer_capacity], const LineOptions& options) {
    for (;;) {
        if (edit_line(retry, sizeof retry, options) == LineEnd::cancelled) return false;
        if (std::any_of(retry, retry + sizeof retry,
                        [](char c) { return c != '\0' && c != ' '; })) {
            return true;
        }
    }
}

// Reads the answer (and the retry a near miss or another word gives) and shows the verdict.
// Each answer is graded only while `unchanged` says that the entries shown are still there.
Answered ask(Session& session, const StudyCard& card, const CardTexts& texts,
             const ShownCard& shown, const std::function<bool()>& unchanged) {
    LineOptions options;
    if (session.listener) {
        options.extended_key = [&](unsigned char prefix, unsigned char code) {
            session.listener->key(SessionKey{true, prefix, code}, shown);
        };
    }
    const CardAnswers answers = answers_of(card, texts);
    char typed[answer_capacity] = {};
    if (edit_line(typed, sizeof typed, options) == LineEnd::cancelled) {
        return {Outcome::cancelled};
    }
    platform::print("\n");
    if (!unchanged()) return {Outcome::changed};
    const Judgement judged = judge(session, answers, typed);
    if (const std::optional<Rating> rating = rating_now(judged.verdict)) {
        if (right(judged.verdict)) {
            show_right(session, judged);
        } else {
            center("  \x11 ŹLE \x10\n\n"_cp852);
            show_answers(card, texts);
            session.paint(Colour::red);
        }
        return {Outcome::answered, *rating};
    }
    if (judged.verdict == Verdict::other_word) {
        center("  \x10 INNE SŁOWO \x11\n\n"_cp852);
        platform::print("Dobrze, ale dla innego słowa: "_cp852 + judged.named + "\n");
    } else {
        center("  \x10 PRAWIE \x11\n"_cp852);
        show_near_miss(judged);
    }
    session.paint(Colour::yellow);
    platform::print("Spróbuj jeszcze raz >> "_cp852);
    char retry[answer_capacity] = {};
    if (!read_retry(retry, options)) return {Outcome::cancelled_retry};
    platform::print("\n");
    if (!unchanged()) return {Outcome::changed};
    const Judgement again = judge(session, answers, retry);
    const Rating rating = rating_after_retry(judged.verdict, again.verdict);
    if (right(again.verdict)) {
        show_right(session, again);
        if (judged.verdict == Verdict::almost) {
            platform::print("Poprawna odpowiedź: "_cp852 + judged.named + "\n");
        }
    } else {
        center("  \x11 ŹLE \x10\n\n"_cp852);
        show_answers(card, texts);
        session.paint(Colour::red);
    }
    return {Outcome::answered, rating};
}

// Waits for a key, giving the listener those the session does not use.
SessionKey key_after_verdict(const Session& session, const ShownCard& shown) {
    for (;;) {
        const SessionKey key = read_session_key();
        const bool own = !key.extended || is(key, right_after_all_key) || is(key, take_back_key);
        if (own || !session.listener || !session.listener->key(key, shown)) return key;
    }
}

CardEnd leave(const Session& session, CardEnd end) {
    if (session.listener) session.listener->card_left();
    return end;
}

void say_unsaved(const Session& session, std::string_view what, SaveOutcome saved,
                 std::int64_t now) {
    session.paint(Colour::red);
    platform::print(std::string(what) + "\n");
    const std::string why = why_unsaved(saved, now);
    if (!why.empty()) platform::print(why + "\n");
}

bool is_escape(const SessionKey& key) {
    return !key.extended && key.code == platform::key::escape;
}

// An answer given to a card and saved, and what the card and the session were before it, so
// that it can be corrected or taken back.
struct Given {
    std::size_t card;
    Card before;
    std::int64_t first_answer_ms;
    std::int64_t last_answer_day;
    SessionCounts counts;
    Answer answer;
};

// The card as `rating` leaves it, counted and back in the deck.
void grade(Session& session, Deck& deck, const Given& given, Rating rating) {
    StudyCard& card = session.made.cards[given.card];
    const std::int64_t time = given.answer.time_ms;
    session.count(given.card, given.before.state, rating);
    card.state = review_card(given.before, {time, session.day_of(time), rating}, session.settings,
                             card.seed);
    deck.answered(given.card, card.state);
}

// The key after a verdict: F8 makes a wrong or almost answer right after all, F9 takes the
// answer back (asked again at once), each appended to the log before it counts.
CardEnd after_verdict(Session& session, Deck& deck, const Given& given, const ShownCard& shown) {
    const bool may_be_right =
        given.answer.rating == Rating::again || given.answer.rating == Rating::hard;
    const std::string listeners = session.listener ? session.listener->keys() : std::string();
    platform::print(std::string(may_be_right ? "F8 - miałem rację   "_cp852 : "") +
                    "F9 - cofnij odpowiedź"_cp852 + (listeners.empty() ? "" : "   " + listeners) +
                    "\n");
    bool overridden = false;
    for (;;) {
        const SessionKey key = key_after_verdict(session, shown);
        const bool overrides = is(key, right_after_all_key) && may_be_right && !overridden;
        if (!overrides && !is(key, take_back_key)) {
            if (is(key, right_after_all_key)) continue;
            return is_escape(key) ? CardEnd::stop : CardEnd::next;
        }
        const Answer& answer = given.answer;
        Correction correction{answer.time_ms, answer.dictionary, answer.direction,
                              answer.english, std::nullopt,      session.clock.now_ms()};
        if (overrides) correction.rating = Rating::good;
        const SaveOutcome kept = save_correction(correction);
        if (kept != SaveOutcome::saved) {
            say_unsaved(session, "POPRAWKA NIE ZOSTAŁA ZAPISANA!!!"_cp852, kept,
                        correction.time_ms);
            continue;
        }
        session.counts = given.counts;
        session.last_answer_day[given.card] = given.last_answer_day;
        StudyCard& card = session.made.cards[given.card];
        if (!overrides) {
            // Taken back: as if never given.
            card.state = given.before;
            card.first_answer_ms = given.first_answer_ms;
            deck.take_back(given.card);
            return CardEnd::ask_again;
        }
        grade(session, deck, given, Rating::good);
        overridden = true;
        session.paint(Colour::green);
        platform::print("Poprawione na DOBRZE - następna powtórka: "_cp852 +
                        in_time(card.state.due_ms - answer.time_ms) + "\n");
    }
}

}  // namespace

CardEnd one_card(Session& session, Deck& deck, std::size_t index, const Left& left) {
    const std::vector<DictionaryEntry> entries = session.entries.read(session.made.cards, index);
    StudyCard& card = session.made.cards[index];
    // A card that the deck does not get back leaves the session: here one whose word left the
    // dictionary before it was shown.
    if (entries.empty()) return CardEnd::next;
    const CardTexts texts = texts_of(card, entries);
    const ShownCard shown{texts.english, texts.meanings, card.direction};
    show_question(session, left, card, texts);
    if (session.listener) session.listener->question_shown(shown);
    const std::int64_t shown_ms = session.clock.now_ms();
    const Answered answered =
        ask(session, card, texts, shown, [&] { return session.entries.still_there(entries); });
    if (answered.outcome == Outcome::cancelled || answered.outcome == Outcome::cancelled_retry) {
        deck.not_answered(index, card.state);
        session.card_left_open = answered.outcome == Outcome::cancelled_retry;
        return leave(session, CardEnd::stop);
    }
    if (answered.outcome == Outcome::changed) {
        // Another copy of the program changed or deleted what was shown: nothing is graded or
        // logged, and the card leaves the session.
        session.paint(Colour::red);
        center("SŁOWNIK ZMIENIŁ SIĘ W MIĘDZYCZASIE - KARTA POMINIĘTA\n"_cp852);
        const SessionKey key = key_after_verdict(session, shown);
        return leave(session, is_escape(key) ? CardEnd::stop : CardEnd::next);
    }

    if (session.listener) session.listener->verdict_shown(shown);
    const std::int64_t now = session.clock.now_ms();
    const Given given{index,
                      card.state,
                      card.first_answer_ms,
                      session.last_answer_day[index],
                      session.counts,
                      {now, session.name, card.direction, platform::utf8_from_cp852(card.english),
                       answered.rating, std::max<std::int64_t>(now - shown_ms, 0)}};
    grade(session, deck, given, answered.rating);
    if (card.first_answer_ms < 0) card.first_answer_ms = now;
    // The other direction waits for tomorrow, unless it was answered today already.
    const std::size_t sibling = session.sibling[index];
    if (sibling != no_sibling && session.last_answer_day[sibling] != session.today) {
        deck.bury(sibling);
    }

    platform::print("\nNastępna powtórka: "_cp852 + in_time(card.state.due_ms - now) + "\n");
    const SaveOutcome saved = save_answer(given.answer);
    if (saved != SaveOutcome::saved) {
        ++session.unsaved;
        platform::print("\n");
        say_unsaved(session, "ODPOWIEDŹ NIE ZOSTAŁA ZAPISANA!!!"_cp852, saved, now);
        // Nothing to correct: F8 and F9 do nothing.
        for (;;) {
            const SessionKey key = key_after_verdict(session, shown);
            if (is(key, right_after_all_key) || is(key, take_back_key)) continue;
            return leave(session, is_escape(key) ? CardEnd::stop : CardEnd::next);
        }
    }
    return leave(session, after_verdict(session, deck, given, shown));
}

}  // namespace learning
