/*
 * Runs screens inside the test process against a console device that answers from a script. The
 * device is one static object shared by the fixture's methods: SetUp() replaces it and attaches
 * it, keys() loads the script, and each request for a key stores a snapshot before the next byte
 * is given. A request beyond the script throws InputClosed, which unwinds the screen and is caught
 * in run(). What the tests read comes from the program's screen model, since the device discards
 * its output. Every test works in its own temporary folders, which TearDown() removes.
 */
#include "support/screen_test.hpp"

#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include "learning/log_files.hpp"
#include "learning/review_log.hpp"
#include "platform/cp852.hpp"
#include "platform/device.hpp"
#include "platform/files.hpp"

namespace test {
namespace {

constexpr int width = 80;
constexpr int height = 25;

class ScriptedKeys final : public platform::ConsoleDevice {
  public:
    Output output() const override { return Output::none; }
    void write(std::string_view) override {}

    // The snapshot comes before the check for the end, so the request that finds the script empty
    // is recorded too: a script of two bytes and a screen that asks a third time give three
    // snapshots.
    unsigned char next_key() override {
        snapshots.push_back(snapshot_of(platform::screen()));
        if (next >= script.size()) throw platform::InputClosed{};
        // The action runs after the snapshot, so its effects show in the next one at the earliest.
        if (const auto action = actions.find(next); action != actions.end()) action->second();
        return static_cast<unsigned char>(script[next++]);
    }

    std::string script;
    std::size_t next = 0;
    std::vector<Snapshot> snapshots;
    std::map<std::size_t, std::function<void()>> actions;
};

// Built at first use and alive until the process ends, so the attached pointer stays valid between
// tests.
ScriptedKeys& scripted_keys() {
    static ScriptedKeys keys;
    return keys;
}

}  // namespace

// Appending byte by byte keeps zero bytes, which a C string would end at: codes({0, 59}) has size
// 2.
std::string codes(std::initializer_list<int> bytes) {
    std::string out;
    for (const int byte : bytes) out += static_cast<char>(byte);
    return out;
}

std::string typed(std::string_view utf8_text) {
    return platform::cp852_from_utf8(utf8_text);
}

std::string cp852(std::string_view utf8_text) {
    return platform::cp852_from_utf8(utf8_text);
}

std::string utf8(std::string_view cp852_text) {
    return platform::utf8_from_cp852(cp852_text);
}

// Empty rows between filled ones stay: the rows "a", "", "b", "" give "a\n\nb".
std::string Snapshot::text() const {
    std::size_t used = rows.size();
    while (used > 0 && rows[used - 1].empty()) --used;
    std::string out;
    for (std::size_t i = 0; i < used; ++i) {
        if (i > 0) out += '\n';
        out += rows[i];
    }
    return out;
}

Snapshot snapshot_of(const platform::ScreenModel& model) {
    Snapshot shot;
    for (int r = 0; r < model.height(); ++r) shot.rows.push_back(utf8(model.row(r)));
    shot.colour = model.colour();
    shot.title = utf8(model.title());
    shot.bells = model.bells();
    return shot;
}

// A new, empty folder of the test's own under the system's temporary folder.
static std::filesystem::path new_temporary_folder() {
    std::random_device seed;
    std::mt19937_64 random(seed());
    for (;;) {
        const auto folder = std::filesystem::temp_directory_path() /
                            ("trelvik-test-" + std::to_string(random() % 1000000000));
        // create_directory() returns false for a folder that already exists, so a name in use
        // leads to another draw and two tests never share a folder.
        if (std::filesystem::create_directory(folder)) return folder;
    }
}

static void set_environment(const char* name, const std::string& value) {
#if defined(_WIN32)
    _putenv_s(name, value.c_str());
#else
    setenv(name, value.c_str(), 1);
#endif
}

// The program keeps its device id and its count of unsaved answers outside the working
// folder, in the user's state folder. Each test, and the programs it starts, keeps them in a
// temporary folder of its own, never in the user's.
static std::filesystem::path new_state_folder() {
    const std::filesystem::path folder = new_temporary_folder();
    // Both variables are set on every system, and child processes inherit them.
    set_environment("XDG_STATE_HOME", folder.string());
    set_environment("LOCALAPPDATA", folder.string());
    // Drops the id of the test before, so that the next request looks in the new folder.
    platform::forget_device_id();
    return folder;
}

void ScreenTest::SetUp() {
    // Must be read before the change of folder below, as TearDown() returns to it.
    previous_directory_ = std::filesystem::current_path();
    directory_ = new_temporary_folder();
    state_folder_ = new_state_folder();
    std::filesystem::current_path(directory_);
    // A whole new object also drops the snapshots and actions left by the test before.
    scripted_keys() = ScriptedKeys{};
    platform::attach_console(&scripted_keys(), width, height, true);
}

void ScreenTest::TearDown() {
    platform::attach_console(nullptr, width, height);
    // A hook left by a test would otherwise act on the writes of the next one.
    platform::set_write_fault_hook(nullptr);
    // The folder has to be left before it is removed: Windows refuses to delete a current folder,
    // and later relative paths would lead nowhere.
    std::filesystem::current_path(previous_directory_);
    std::error_code ignored;
    // A test may have taken rights away from its folder; without them its content could not be
    // deleted. Errors go to the ignored code, so cleaning up does not throw.
    std::filesystem::permissions(directory_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(directory_, ignored);
    std::filesystem::remove_all(state_folder_, ignored);
}

// Starts the script from its first byte and clears the actions, so before_key() has to be called
// after this. Snapshots are kept, and those of several scripts in one test follow each other.
void ScreenTest::keys(std::string script) {
    scripted_keys().script = std::move(script);
    scripted_keys().next = 0;
    scripted_keys().actions.clear();
}

// The index counts bytes of the script, not key presses. F1 is the two bytes 0 and 59, so in F1 +
// ENTER the ENTER has index 2. A second action for the same index replaces the first.
void ScreenTest::before_key(std::size_t index, std::function<void()> action) {
    scripted_keys().actions[index] = std::move(action);
}

bool ScreenTest::run(const std::function<void()>& screen) {
    try {
        screen();
        return true;
    } catch (const platform::InputClosed&) {
        return false;
    }
}

std::string ScreenTest::row(int index) const {
    return utf8(platform::screen().row(index));
}

std::string ScreenTest::screen_text() const {
    return snapshot_of(platform::screen()).text();
}

platform::Colour ScreenTest::colour() const {
    return platform::screen().colour();
}

std::string ScreenTest::title() const {
    return utf8(platform::screen().title());
}

int ScreenTest::bells() const {
    return platform::screen().bells();
}

std::string ScreenTest::transcript() const {
    // Control bytes stay as they were printed; the rest shows as on the screen.
    std::string out;
    for (const char byte : platform::screen().transcript()) {
        if (byte == '\n' || byte == '\r' || byte == '\b' || byte == '\t' || byte == '\a') {
            out += byte;
        } else {
            // In code page 852 one byte is one character, so each can be converted alone: 0x88
            // becomes the two UTF-8 bytes of "ł".
            out += utf8(std::string_view(&byte, 1));
        }
    }
    return out;
}

const std::vector<Snapshot>& ScreenTest::snapshots() const {
    return scripted_keys().snapshots;
}

std::size_t ScreenTest::keys_read() const {
    return scripted_keys().next;
}

// A UTF-8 name as a path, so that Polish names reach the disk as such on every system.
static std::filesystem::path on_disk(const std::string& utf8_path) {
    return std::filesystem::path(std::u8string(utf8_path.begin(), utf8_path.end()));
}

// Binary mode keeps CR LF as it is on disk. A file that cannot be opened reads as an empty text,
// so exists() is needed to tell a missing file from an empty one.
std::string ScreenTest::read(const std::string& path) {
    std::ifstream in(on_disk(path), std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// Replaces the whole content of a file already there. The folder in the path has to exist, as
// opening a stream does not create it.
void ScreenTest::write(const std::string& path, std::string_view bytes) {
    std::ofstream out(on_disk(path), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool ScreenTest::exists(const std::string& path) {
    return std::filesystem::exists(on_disk(path));
}

std::set<std::string> ScreenTest::everything() {
    std::set<std::string> found;
    for (const auto& item : std::filesystem::recursive_directory_iterator(".")) {
        // Names lose the leading "./" and use "/" on every system, so "./Moje/a.dat" is listed as
        // "Moje/a.dat" and its folder as "Moje/".
        std::string name = item.path().lexically_relative(".").generic_string();
        if (item.is_directory()) name += '/';
        found.insert(name);
    }
    return found;
}

// Gives an empty list when the log cannot be read, as before the first answer.
std::vector<std::string> logged_answers() {
    std::vector<std::string> lines;
    const auto log = platform::read_file(learning::own_log_path());
    if (!log) return lines;
    std::istringstream in(*log);
    for (std::string line; std::getline(in, line);) {
        const auto answer = learning::parse_answer(line);
        // Lines that do not parse as an answer are passed over, so the result can be shorter than
        // the file.
        if (!answer) continue;
        // The rating is turned into an int first, so that it is written as a number.
        lines.push_back(std::string(answer->dictionary) + " " +
                        std::string(learning::direction_name(answer->direction)) + " " +
                        std::string(answer->english) + " " +
                        std::to_string(static_cast<int>(answer->rating)));
    }
    return lines;
}

}  // namespace test
