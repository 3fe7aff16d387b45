// Two copies of the built program on one folder, each in a terminal of its own, as a user with
// two windows open would run them: one adds entries to a large main dictionary while the
// other modifies one entry again and again; or both learn at once, writing one review log.
// Neither may lose or tear what the other wrote.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <set>
#include <string>
#include <vector>

#include "learning/log_files.hpp"
#include "platform/device.hpp"
#include "platform/files.hpp"
#include "platform/lock.hpp"
#include "storage/record.hpp"
#include "support/dictionary_fixture.hpp"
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

constexpr int answers_each = 200;
const std::string question_end = " = ";
const std::string verdict_shown = "Następna powtórka";
const std::string unsaved = "ODPOWIEDŹ NIE ZOSTAŁA ZAPISANA";

// A copy of the program killed in the middle of an answer's line: it took the log's lock, as
// every writer does, wrote the first half of its line and died holding it.
void kill_a_copy_mid_line() {
    const pid_t child = fork();
    if (child == 0) {
        platform::WriteLock lock;
        if (platform::lock_for_writing(learning::own_log_path(), lock) !=
            platform::LockOutcome::held) {
            _exit(1);
        }
        auto log = platform::File::open(learning::own_log_path(), platform::File::Mode::append);
        if (!log || !log->append("1765000000000\tA\tpl\tWo")) _exit(1);
        raise(SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
}

// Two learning sessions of one device on one folder, their answers typed as fast as the
// screens take them, both appending to the device's one log; meanwhile a third copy dies in
// the middle of a line. Every answer the screens called saved is a whole line of the log, and
// only the dead copy's half line is cut off.
TEST_F(TwoCopiesEndToEnd, TwoLearningSessionsOfOneDeviceKeepEveryAnswer) {
    write("Settings.stg", std::string(17, '\0'));
    std::vector<test::Entry> entries;
    for (int i = 0; i < answers_each; ++i)
        entries.push_back({"Znaczenie", "Word" + std::to_string(i)});
    write("Baza.dat", test::dictionary(entries));
    platform::device_id();  // made before the copies start, as a first run would have made it
    platform::keep_sound_setting({false, platform::Voice::english_british});  // no voice's note
    const std::vector<std::string> command = {
        TRELVIK_PROGRAM, "learn", "A",       "--new", std::to_string(answers_each),
        "--direction",   "pl",    "--order", "file"};
    PtyProgram first(command, directory().string());
    PtyProgram second(command, directory().string());
    std::vector<PtyProgram*> copies = {&first, &second};
    for (PtyProgram* copy : copies) ASSERT_TRUE(copy->wait_for(question_end));

    int said_unsaved = 0;
    for (int answer = 0; answer < answers_each; ++answer) {
        for (PtyProgram* copy : copies) {
            copy->mark();
            copy->send("znaczenie\r");
        }
        for (PtyProgram* copy : copies) {
            ASSERT_TRUE(copy->wait_for(verdict_shown)) << "answer " << answer;
            if (copy->output_since_mark().find(unsaved) != std::string::npos) ++said_unsaved;
        }
        if (answer == answers_each / 2) kill_a_copy_mid_line();
        for (PtyProgram* copy : copies) {
            copy->mark();
            copy->send(" ");
        }
        for (PtyProgram* copy : copies) {
            ASSERT_TRUE(copy->wait_for(question_end)) << "answer " << answer;
        }
    }
    // ESC at the first card due again (in its 10-minute step), then the end screen's key.
    for (PtyProgram* copy : copies) {
        copy->send("\x1b");
        ASSERT_TRUE(copy->wait_for("KONIEC NAUKI"));
        copy->send(" ");
        const auto status = copy->wait_exit();
        ASSERT_TRUE(status);
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    }

    // One log, its first line and one whole line for each answer said saved.
    std::vector<std::string> logs;
    for (const auto& file : std::filesystem::directory_iterator("Nauka")) {
        logs.push_back(file.path().filename().string());
    }
    ASSERT_EQ(logs.size(), 1u);
    const std::string log = read("Nauka/" + logs.front());
    ASSERT_TRUE(log.starts_with(learning::log_first_line));
    const learning::LogRead read = learning::read_log(log);
    std::printf("answers: %d, said unsaved: %d, whole lines in the log: %zu, bad lines: %llu\n",
                2 * answers_each, said_unsaved, read.reviews.size(),
                static_cast<unsigned long long>(read.counts.bad_lines));
    EXPECT_EQ(said_unsaved, 0);
    EXPECT_EQ(read.reviews.size(), static_cast<std::size_t>(2 * answers_each - said_unsaved));
    EXPECT_EQ(read.counts.bad_lines, 0u);
    EXPECT_FALSE(read.counts.cut_short);
    std::multiset<std::string> words;
    for (const learning::Answer& answer : read.reviews) words.insert(answer.english);
    for (int i = 0; i < answers_each; ++i) {
        EXPECT_EQ(words.count("Word" + std::to_string(i)), 2u) << i;
    }
}

}  // namespace
