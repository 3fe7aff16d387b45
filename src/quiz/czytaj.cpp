// The quiz: one session of questions over one dictionary, each answer judged and counted,
// until ESC or the answer limit; then the counts.
#include "quiz/czytaj.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>

#include "console/buffers.hpp"
#include "console/center.hpp"
#include "console/line_editor.hpp"
#include "console/meanings.hpp"
#include "console/window_title.hpp"
#include "learning/log_files.hpp"
#include "platform/clock.hpp"
#include "platform/console.hpp"
#include "platform/cp852.hpp"
#include "platform/device.hpp"
#include "platform/files.hpp"
#include "platform/key_decoder.hpp"
#include "quiz/pick_entry.hpp"
#include "settings/settings.hpp"
#include "storage/dictionary_file.hpp"
#include "storage/entry_index.hpp"
#include "storage/file_names.hpp"
#include "storage/paths.hpp"
#include "storage/podaj.hpp"

namespace {

using platform::Colour;

// An entry's texts fit the shared buffers, and the meaning list has room for its last line feed.
static_assert(sizeof cr1 > polish_text_limit && sizeof inne > polish_text_limit + 1);
static_assert(sizeof cr2 > english_word_limit);

// A dictionary file this size or smaller holds no entry: the header, and a stray byte at most.
constexpr std::uint64_t empty_dictionary_size = 20;

// Where a session stands: the file-order walk, the questions asked since the session began
// or since the last end-of-dictionary restart, and the index of the entries for random
// picks, made at the first one and again whenever the file has changed.
struct Session {
    char path[choice_buffer_size] = {};
    ZeroCount order;
    unsigned asked = 0;
    EntryIndex index;
    std::optional<platform::FileStamp> indexed;  // the file's state when it was indexed
    unsigned uncounted = 0;  // answers neither saved nor counted as unsaved (a full disk)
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

// Shows the entry in `cr1`, `cr2` and `inne`, reads the answer into `odp`, and shows and
// counts the verdict.
Judged ask_and_judge(bool po_polsku) {
    if (po_polsku) {
        set_window_title("  Menu \x10 Podaj po polsku");
        platform::print(cr2);
        platform::print(" = ");
    } else {
        set_window_title("  Menu \x10 Podaj po angielsku");
        platform::print("\n    Znaczenia\n================ \n");
        platform::print(inne);
        platform::print("\nPoprawna odpowiedź >> "_cp852);
    }
    if (edit_line(odp, sizeof odp, {}) == LineEnd::cancelled) return Judged::cancelled;

    const bool good = po_polsku ? Szukaj(inne, odp, Odmiana) : same_text_ignoring_case(odp, cr2);
    platform::print("\n");
    if (good) {
        ++dobreOdp;
        center("  \x01 DOBRZE \x01\n");
        platform::set_colour(Colour::green);
        return Judged::good;
    }
    ++ZleOdp;
    center("  \x11 ŹLE \x10\n\n"_cp852);
    if (!Do_show_if) {
        if (po_polsku) {
            platform::print("   Odpowiedzi\n================ \n");
            platform::print(inne);
        } else {
            platform::print_format("%s%s\n", "Poprawna odpowiedź: "_cp852, cr2);
        }
    }
    platform::set_colour(Colour::red);
    return Judged::wrong;
}

// Every verdict goes to this device's review log, as learning sessions' answers do: DOBRZE as
// Good, ŹLE as Again. An answer that cannot be saved is only counted, for the next learning
// session to tell; the quiz goes on as if nothing happened. One that cannot be counted either
// is told when the session ends.
void log_verdict(Session& session, bool po_polsku, Judged judged, std::int64_t asked_ms) {
    const std::int64_t now = platform::now_ms();
    const learning::Answer answer{
        now,
        dictionary_name(file_form(session.path)),
        po_polsku ? learning::Direction::polish : learning::Direction::english,
        platform::utf8_from_cp852(cr2),
        judged == Judged::good ? learning::Rating::good : learning::Rating::again,
        std::max<std::int64_t>(now - asked_ms, 0)};
    if (learning::save_answer(answer) != learning::SaveOutcome::saved &&
        !platform::count_unsaved_answer()) {
        ++session.uncounted;
    }
}

// One question, from the cleared screen to the verdict.
Outcome question(Session& session, bool po_polsku) {
    platform::clear_screen();
    platform::set_colour(Colour::normal);
    // Taken before the file opens: a change in between makes the next question index anew.
    const std::optional<platform::FileStamp> stamp = platform::file_stamp(session.path);
    auto file = platform::File::open(session.path, platform::File::Mode::read);
    if (!file) {
        show_missing_dictionary();
        return Outcome::no_dictionary;
    }
    if (fsize(*file) <= empty_dictionary_size) {
        show_empty_dictionary();
        return Outcome::no_dictionary;
    }

    std::optional<std::uint64_t> start;
    if (Losownie_po_kolei) {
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

    read_entry_at(*file, *start, cr1, polish_text_limit + 1, cr2, english_word_limit + 1);
    file.reset();

    copy_text(inne, sizeof inne, cr1);
    Spacjuj(inne);
    const std::int64_t asked_ms = platform::now_ms();
    const Judged judged = ask_and_judge(po_polsku);
    if (judged != Judged::cancelled) log_verdict(session, po_polsku, judged, asked_ms);
    std::memset(cr1, 0, sizeof cr1);
    std::memset(cr2, 0, sizeof cr2);
    std::memset(inne, 0, sizeof inne);
    return judged == Judged::cancelled ? Outcome::cancelled : Outcome::judged;
}

void show_limit_reached() {
    platform::set_colour(Colour::yellow);
    platform::print("\n\n\n\n\n");
    center("LIMIT MINĄŁ"_cp852);
    platform::wait_for_key();
    platform::clear_screen();
}

void end_session() {
    if (DobreZle) {
        platform::print_format("\n\n\n\n\n\n\nDobre odpowiedzi: %u\n%s%u\n", dobreOdp,
                               "  Złe odpowiedzi: "_cp852, ZleOdp);
        platform::wait_for_key();
    }
    platform::set_colour(Colour::normal);
    set_window_title();
}

}  // namespace

void Czytaj(bool po_polsku) {
    Session session;
    if (!podaj(session.path, false)) return;
    for (;;) {
        const Outcome outcome = question(session, po_polsku);
        if (outcome == Outcome::restart) continue;
        if (outcome == Outcome::no_dictionary) break;
        if (outcome == Outcome::cancelled) {
            end_session();
            break;
        }
        if (Limit && session.asked + 1 == sesja) show_limit_reached();
        ++session.asked;
        if ((Limit && session.asked >= sesja) || read_key_before_line() == platform::key::escape) {
            end_session();
            break;
        }
    }
    if (session.uncounted > 0) {
        show_red_message(learning::unsaved_quiz_answers_text(session.uncounted).c_str());
    }
    // The counts belong to this session alone, however it ended.
    dobreOdp = 0;
    ZleOdp = 0;
}
