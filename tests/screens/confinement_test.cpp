// Paths that come from files never lead the program out of its folders: every screen that
// takes a dictionary from the catalogue, given lines that climb out, absolute lines, links
// leading out and files that are no regular files, changes nothing outside and never blocks.
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>
#include <string>

#include "learning/quiz_log.hpp"
#include "screens/add_words.hpp"
#include "screens/delete_dictionary.hpp"
#include "screens/entry_listing.hpp"
#include "screens/entry_search.hpp"
#include "screens/quiz.hpp"
#include "screens/settings_messages.hpp"
#include "support/dictionary_fixture.hpp"
#include "support/screen_test.hpp"

namespace {

namespace fs = std::filesystem;
using test::ENTER;
using test::ESC;
using test::typed;

const std::string outside_dictionary = test::dictionary({{"Kot", "Cat"}, {"Pies", "Dog"}});

std::string bytes_of(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// Every file under `folder` with its type, permission bits and bytes, as text to compare.
std::map<std::string, std::string> state_of(const fs::path& folder) {
    std::map<std::string, std::string> state;
    for (const auto& item : fs::recursive_directory_iterator(folder)) {
        struct stat info {};
        lstat(item.path().c_str(), &info);
        std::string description = std::to_string(info.st_mode);
        if (S_ISREG(info.st_mode)) description += ":" + bytes_of(item.path());
        state[item.path().lexically_relative(folder).string()] = description;
    }
    return state;
}

// The working folder lies inside the test's folder, beside a folder "outside" that no
// operation may touch.
class ConfinementTest : public test::ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        fs::create_directory("outside");
        write("outside/x.dat", outside_dictionary);
        write("x.dat", outside_dictionary);  // the test's folder: outside the working folder
        fs::create_directory("work");
        fs::current_path("work");
        fs::create_directory("Moje");
        fs::create_directory("BAK");
        write("Baza.dat", outside_dictionary);
        write("Moje/ok.dat", outside_dictionary);
    }

    const Settings settings{.back_up_dictionaries = true};
};

// A catalogue line, and what must be made in Moje for it.
struct Line {
    const char* what;
    std::string text;
    std::function<bool()> make = [] { return true; };
};

TEST_F(ConfinementTest, NoScreenLeavesItsFoldersThroughACatalogueLine) {
    const std::string absolute = (directory() / "outside" / "x.dat").string();
    const Line lines[] = {
        {"absolute", absolute},
        {"absolute into Moje", (directory() / "work" / "Moje" / "ok.dat").string()},
        {"up one", "../x.dat"},
        {"up from Moje", "Moje/../../x.dat"},
        {"up in the middle", "Moje/../Moje/ok.dat"},
        {"up at the end", "Moje/.."},
        {"a name of dots", "Moje/...dat"},
        {"into a subfolder and up", "Moje/sub/../../../outside/x.dat"},
        {"backslashes", "Moje\\..\\..\\x.dat"},
        {"no folder", "x.dat"},
        {"another folder", "BAK/ok.dat"},
        {"a link leading out", "Moje/link.dat",
         [] {
             fs::create_symlink("../../outside/x.dat", "Moje/link.dat");
             return true;
         }},
        {"a link leading to Baza.dat", "Moje/main.dat",
         [] {
             fs::create_symlink("../Baza.dat", "Moje/main.dat");
             return true;
         }},
        {"a FIFO", "Moje/fifo.dat", [] { return mkfifo("Moje/fifo.dat", 0666) == 0; }},
        {"a device", "Moje/device.dat",
         [] { return mknod("Moje/device.dat", S_IFCHR | 0666, makedev(1, 3)) == 0; }},
        {"a folder", "Moje/folder.dat", [] { return fs::create_directory("Moje/folder.dat"); }},
    };
    // Each screen with keys that choose the first dictionary and go on as far as it lets them.
    const std::string entry = typed("cat") + ENTER + typed("kot") + ENTER;
    const struct {
        const char* name;
        std::function<void()> screen;
        std::string keys;
    } screens[] = {
        {"quiz", [&] { run_quiz(settings, AnswerLanguage::english, learning::log_quiz_verdict); },
         "1" + ENTER + "x" + typed("cat") + ENTER + ESC + ESC},
        {"listing", [] { list_entries(); }, "1" + ENTER + "x" + ESC},
        {"add", [&] { add_words(WordsTarget::user_dictionary, settings); },
         "1" + ENTER + "x" + entry + ESC + ESC},
        {"modify", [] { search_entries(EntryAction::modify); },
         "1" + ENTER + typed("cat") + ENTER + "x" + entry + ESC},
        {"delete entry", [] { search_entries(EntryAction::remove); },
         "1" + ENTER + typed("cat") + ENTER + "x" + ESC},
        {"delete dictionary", [&] { delete_user_dictionary(); }, "1" + ENTER + "x"},
    };
    for (const Line& line : lines) {
        SCOPED_TRACE(line.what);
        // Made again before each screen: deleting the dictionary takes it.
        const auto make = [&] {
            const bool in_moje = line.text.rfind("Moje/", 0) == 0;
            return !in_moje || fs::exists(fs::symlink_status(line.text)) || line.make();
        };
        if (!make()) {
            std::cout << "Skipped \"" << line.what
                      << "\": it cannot be made here (making a device needs the right to).\n";
            continue;
        }
        const std::string catalogue = line.text + "\r\nMoje/ok.dat\r\n";
        for (const auto& screen : screens) {
            SCOPED_TRACE(screen.name);
            write("FileList.ini", catalogue);
            const auto outside = state_of(directory() / "outside");
            const std::string above = read("../x.dat");
            const auto moje = state_of("Moje");
            const auto main_dictionary = read("Baza.dat");
            keys(screen.keys);
            EXPECT_TRUE(run(screen.screen)) << "the screen waits for more";

            EXPECT_EQ(state_of(directory() / "outside"), outside);
            EXPECT_EQ(read("../x.dat"), above);
            EXPECT_EQ(read("Baza.dat"), main_dictionary);
            EXPECT_FALSE(exists("BAK/x.dat.BAK") || exists("BAK/ok.dat.BAK"));
            if (std::string(screen.name) == "delete dictionary") {
                // The line goes; a file of Moje goes only when the line named it.
                EXPECT_EQ(read("FileList.ini"), "Moje/ok.dat\r\n");
                auto left = state_of("Moje");
                left.erase(line.text.substr(5));
                auto before = moje;
                before.erase(line.text.substr(5));
                EXPECT_EQ(left, before);
            } else {
                EXPECT_EQ(read("FileList.ini"), catalogue);
                EXPECT_EQ(state_of("Moje"), moje);
            }
            make();
        }
    }
    EXPECT_EQ(bytes_of(directory() / "outside" / "x.dat"), outside_dictionary);
    EXPECT_EQ(bytes_of(directory() / "x.dat"), outside_dictionary);
}

}  // namespace
