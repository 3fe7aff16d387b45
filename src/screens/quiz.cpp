// "Podaj po angielsku" and "Podaj po polsku": keys 2 and 3 of the main menu. One session of
// questions over one dictionary, each answer judged and counted, until ESC or the answer limit;
// then the counts.
#include "screens/quiz.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "console/answers.hpp"
#include "console/center.hpp"
#include "console/line_editor.hpp"
#include "console/meanings.hpp"
#include "console/window_title.hpp"
#include "platform/clock.hpp"
#include "platform/console.hpp"
#include "platform/cp852.hpp"
#include "platform/device.hpp"
#include "platform/files.hpp"
#include "platform/key_decoder.hpp"
#include "screens/dictionary_choice_screen.hpp"
#include "screens/pick_entry.hpp"
#include "settings/settings_file.hpp"
#include "storage/dictionary_file.hpp"
#include "storage/entry_index.hpp"
#include "storage/file_names.hpp"

namespace {

using platform::Colour;

// A dictionary file this size or smaller holds no entry: the header, and a stray byte at most.
constexpr std::uint64_t empty_dictionary_size = 20;

// Where a session stands: the file-order walk, the questions asked since the session began
// or since the last end-of-dictionary restart, the index of the entries for random picks,
// made at the first one and again whenever the file has changed, and the counts of good and
// bad answers.
struct Session {
    Session(const Settings& settings_, const VerdictLog& log_) : settings(settings_), log(log_) {}

    const Settings& settings;
    const VerdictLog& log;
    std::string path;
    ZeroCount order;
    unsigned asked = 0;
    EntryIndex index;
    std::optional<platform::FileStamp> indexed;  // the file's state when it was indexed
    unsigned good = 0;
    unsigned wrong = 0;
    unsigned uncounted = 0;  // answers neither kept nor counted as unsaved (a full disk)
};

// The entry a question asks and the answer typed, code page 852.
struct Question {
    char polish[polish_text_limit + 1] = {};
    char english[english_word_limit + 1] = {};
    std::string meanings;  // the meaning list: one meaning a line, each line ended
    char answer[english_word_limit + 1] = {};
};

enum class Outcome {
    judged,         // answered, judged and counted
    cancelled,      // ESC at the answer: the session ends, this question uncounted
    restart,        // the end of the dictionary in file order: ask again from the first entry
    no_dictionary,  // the file is missing or holds no entry: back to the menu at once
};

void show_missing_dictionary() {
    platform::print("\n\n");
    center("BŁĄD nr.2"_cp852);
    platform::wait_for_key();
    platform::make_folder(user_folder);
}

void show_empty_dictionary() {
    platform::print("\n\n\n\n\n\n\n\n\n\n");
    platform::set_colour(Colour::red);
    center("SŁOWNIK NIE ZAWIERA ANI JEDNEGO WPISU!!!"_cp852);
    platform::wait_for_key();
    platform::clear_screen();
    platform::set_colour(Colour::normal);
}

enum class Judged { cancelled, good, wrong };

// Shows the question's entry, reads the answer, and shows and counts the verdict.
Judged ask_and_judge(Session& session, Question& question, AnswerLanguage language) {
    if (language == AnswerLanguage::polish) {
        set_window_title("  Menu \x10 Podaj po polsku");
        platform::print(question.english);
        platform::print(" = ");
    } else {
        set_window_title("  Menu \x10 Podaj po angielsku");
        platform::print("\n    Znaczenia\n================ \n");
        platform::print(question.meanings);
        platform::print("\nPoprawna odpowiedź >> "_cp852);
    }
    if (edit_line(question.answer, sizeof question.answer, {}) == LineEnd::cancelled) {
        return Judged::cancelled;
    }

    const bool good = language == AnswerLanguage::polish
                          ? accepts_meaning(question.meanings, question.answer,
                                            session.settings.accept_inflection)
                          : accepts_english(question.answer, question.english);
    platform::print("\n");
    if (good) {
        ++session.good;
        center("  \x01 DOBRZE \x01\n");
        platform::set_colour(Colour::green);
        return Judged::good;
    }
    ++session.wrong;
    center("  \x11 ŹLE \x10\n\n"_cp852);
    if (!session.settings.hide_correct_answer) {
        if (language == AnswerLanguage::polish) {
            platform::print("   Odpowiedzi\n================ \n");
            platform::print(question.meanings);
        } else {
            platform::print_format("%s%s\n", "Poprawna odpowiedź: "_cp852, question.english);
        }
    }
    platform::set_colour(Colour::red);
    return Judged::wrong;
}

// Every verdict goes to the log the session was given. An answer that cannot be kept is only
// counted, for the next learning session to tell; the quiz goes on as if nothing happened. One
// that cannot be counted either is told when the session ends.
void log_verdict(Session& session, const Question& question, AnswerLanguage language, Judged judged,
                 std::int64_t asked_ms) {
    const QuizVerdict verdict{session.path,           language, question.english,
                              judged == Judged::good, asked_ms, platform::now_ms()};
    if (!session.log(verdict) && !platform::count_unsaved_answer()) ++session.uncounted;
}

// One question, from the cleared screen to the verdict.
Outcome question(Session& session, AnswerLanguage language) {
    platform::clear_screen();
    platform::set_colour(Colour::normal);
    // Taken before the file opens: a change in between makes the next question index anew.
    const std::optional<platform::FileStamp> stamp = platform::file_stamp(session.path);
    auto file = platform::File::open(session.path, platform::File::Mode::read);
    if (!file) {
        show_missing_dictionary();
        return Outcome::no_dictionary;
    }
    if (file->size() <= empty_dictionary_size) {
        show_empty_dictionary();
        return Outcome::no_dictionary;
    }

    std::optional<std::uint64_t> start;
    if (session.settings.in_file_order) {
        const bool from_first = session.order.offset == 0;
        start = next_entry_start(*file, session.order);
        if (!start && !from_first) {
            center("KONIEC SŁOWNIKA\n"_cp852);
            read_key_before_line();
            session.order = {};
            session.asked = 0;
            return Outcome::restart;
        }
    } else {
        if (!session.indexed || session.indexed != stamp) {
            session.index.build(*file);
            session.indexed = stamp;
        }
        start = random_entry(session.index, *file);
    }
    // A file longer than a header in which no entry begins (damaged) holds no entry either.
    if (!start) {
        show_empty_dictionary();
        return Outcome::no_dictionary;
    }

    Question asked;
    read_entry_at(*file, *start, asked.polish, sizeof asked.polish, asked.english,
                  sizeof asked.english);
    file.reset();

    asked.meanings = meaning_list(asked.polish);
    const std::int64_t asked_ms = platform::now_ms();
    const Judged judged = ask_and_judge(session, asked, language);
    if (judged != Judged::cancelled) log_verdict(session, asked, language, judged, asked_ms);
    return judged == Judged::cancelled ? Outcome::cancelled : Outcome::judged;
}

void show_limit_reached() {
    platform::set_colour(Colour::yellow);
    platform::print("\n\n\n\n\n");
    center("LIMIT MINĄŁ"_cp852);
    platform::wait_for_key();
    platform::clear_screen();
}

void end_session(const Session& session) {
    if (session.settings.show_counts) {
        platform::print_format("\n\n\n\n\n\n\nDobre odpowiedzi: %u\n%s%u\n", session.good,
                               "  Złe odpowiedzi: "_cp852, session.wrong);
        platform::wait_for_key();
    }
    platform::set_colour(Colour::normal);
    set_window_title();
}

}  // namespace

std::string unsaved_quiz_answers_text(std::uint64_t count) {
    return "Z TESTU NIE ZAPISANO " + std::to_string(count) + " ODPOWIEDZI";
}

void run_quiz(const Settings& settings, AnswerLanguage language, const VerdictLog& log) {
    Session session(settings, log);
    std::optional<std::string> path = choose_dictionary();
    if (!path) return;
    session.path = std::move(*path);
    for (;;) {
        const Outcome outcome = question(session, language);
        if (outcome == Outcome::restart) continue;
        if (outcome == Outcome::no_dictionary) break;
        if (outcome == Outcome::cancelled) {
            end_session(session);
            break;
        }
        if (settings.limit_on && session.asked + 1 == settings.answer_limit) show_limit_reached();
        ++session.asked;
        if ((settings.limit_on && session.asked >= settings.answer_limit) ||
            read_key_before_line() == platform::key::escape) {
            end_session(session);
            break;
        }
    }
    if (session.uncounted > 0)
        show_red_message(unsaved_quiz_answers_text(session.uncounted).c_str());
}
