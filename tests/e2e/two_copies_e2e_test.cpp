// Two copies of the built program on one folder, each in a terminal of its own, as a user with
// two windows open would run them: one adds entries to a large main dictionary while the
// other modifies one entry again and again. Neither may lose or tear what the other wrote.
#include <sys/wait.h>

#include <chrono>
#include <future>
#include <set>
#include <string>
#include <vector>

#include "storage/record.hpp"
#include "support/pty_program.hpp"
#include "support/screen_test.hpp"

namespace {

using test::PtyProgram;

constexpr int entries_at_start = 100'000;
constexpr int adds = 300;
constexpr int modifications = 40;

const std::string dictionary_menu_end = "0 - Usuń słownik";
const std::string english_prompt = "Podaj słowo po angielsku: ";
const std::string polish_prompt = "Podaj słowo po polsku:";
const std::string search_prompt = "Podaj wpis do edycji (ANG): ";
const std::string modified = "Wpis zmodyfikowany pomyślnie";
const std::string changed = "SŁOWNIK ZMIENIŁ SIĘ W MIĘDZYCZASIE - WPIS NIE ZOSTAŁ ZMIENIONY";
const std::string busy = "SŁOWNIK JEST ZAJĘTY - SPRÓBUJ PONOWNIE";

// Sends `keys` and waits for the first of `texts` to show after them; its index, or -1 when
// none showed in time.
int step(PtyProgram& program, const std::string& keys, const std::vector<std::string>& texts) {
    program.mark();
    program.send(keys);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        program.wait_for(texts.front(), 20);
        const std::string shown = program.output_since_mark();
        for (std::size_t i = 0; i < texts.size(); ++i) {
            if (shown.find(texts[i]) != std::string::npos) return static_cast<int>(i);
        }
    }
    return -1;
}

void leave(PtyProgram& program) {
    program.send("\x1b\x1b\x1b");
    const auto status = program.wait_exit();
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
}

class TwoCopiesEndToEnd : public test::ScreenTest {};

TEST_F(TwoCopiesEndToEnd, AddsAndModificationsOfTwoCopiesAllLandInOneSoundFile) {
    write("Settings.stg", std::string(17, '\0'));
    std::string bytes(dictionary_header);
    for (int i = 0; i < entries_at_start; ++i) {
        bytes += entry_record("Znaczenie " + std::to_string(i), "Word" + std::to_string(i));
        if (i == entries_at_start / 2) bytes += entry_record("Cel", "Target0");
    }
    write("Baza.dat", bytes);

    PtyProgram adder({TRELVIK_PROGRAM}, directory().string());
    PtyProgram modifier({TRELVIK_PROGRAM}, directory().string());
    ASSERT_EQ(step(adder, "1", {dictionary_menu_end}), 0);
    ASSERT_EQ(step(adder, "1", {english_prompt}), 0);
    ASSERT_EQ(step(modifier, "1", {dictionary_menu_end}), 0);
    ASSERT_EQ(step(modifier, "8", {"Chcę skorzystać ze słownika nr >>"}), 0);
    ASSERT_EQ(step(modifier, "a\r", {search_prompt}), 0);

    // The adds, each an entry typed on the add screen; an add refused as busy ends the
    // screen, which is opened again for the same entry.
    auto adding = std::async(std::launch::async, [&adder] {
        int busy_adds = 0;
        for (int i = 1; i <= adds;) {
            const std::string entry = "added" + std::to_string(i) + "\rdodane\r";
            const int shown = step(adder, entry, {english_prompt, busy});
            if (shown == 0) {
                ++i;
                continue;
            }
            if (shown != 1) return -1;
            ++busy_adds;
            if (step(adder, " ", {dictionary_menu_end}) != 0) return -1;
            if (step(adder, "1", {english_prompt}) != 0) return -1;
        }
        return busy_adds;
    });

    // The modifications: Target0 becomes Target1, then Target2, and so on, each found by
    // searching the English word it has now.
    int current = 0;
    int refused = 0;
    for (int i = 1; i <= modifications; ++i) {
        ASSERT_EQ(step(modifier, "target" + std::to_string(current) + "\r", {english_prompt}), 0)
            << "Target" << current << " was not found";
        ASSERT_EQ(step(modifier, "target" + std::to_string(i) + "\r", {polish_prompt}), 0);
        const int outcome = step(modifier, "cel\r", {modified, changed, busy});
        ASSERT_GE(outcome, 0) << "neither done nor refused aloud";
        if (outcome == 0) {
            current = i;
        } else {
            ++refused;
        }
        ASSERT_EQ(step(modifier, " ", {search_prompt}), 0);
    }
    const int busy_adds = adding.get();
    ASSERT_GE(busy_adds, 0) << "the adding copy lost its way";
    std::printf(
        "modifications applied: %d, refused: %d; adds refused as busy and typed again: %d\n",
        modifications - refused, refused, busy_adds);
    leave(adder);
    leave(modifier);

    // The file parses from its header to its last byte, and holds every add once and the
    // modified entry once.
    const std::string after = read("Baza.dat");
    ASSERT_EQ(after.substr(0, dictionary_header.size()), dictionary_header);
    std::multiset<std::string> english;
    std::uint64_t at = first_entry_offset;
    while (at < after.size()) {
        const ParsedRecord record = parse_record(std::string_view(after).substr(at), at);
        ASSERT_TRUE(record.is_entry()) << "damaged at byte " << at;
        english.emplace(record.english);
        at = record.end;
    }
    EXPECT_EQ(english.size(), static_cast<std::size_t>(entries_at_start + 1 + adds));
    for (int i = 1; i <= adds; ++i) EXPECT_EQ(english.count("Added" + std::to_string(i)), 1u) << i;
    for (int i = 0; i <= modifications; ++i) {
        EXPECT_EQ(english.count("Target" + std::to_string(i)), i == current ? 1u : 0u) << i;
    }
}

}  // namespace
