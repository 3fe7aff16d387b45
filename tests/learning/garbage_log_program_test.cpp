// The built program reads a review log full of garbage: the cards of its good lines, and the
// count of its bad lines on standard error.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>

#include "console/plural.hpp"
#include "learning/garbage_log.hpp"
#include "support/dictionary_fixture.hpp"
#include "support/pty_program.hpp"
#include "support/screen_test.hpp"

namespace {

// Standard error of this process, and so of the programs it starts, sent to a file while
// the object lives.
class StandardErrorToFile {
  public:
    explicit StandardErrorToFile(const char* path)
        : saved_(dup(STDERR_FILENO)), file_(open(path, O_WRONLY | O_CREAT | O_TRUNC, 0600)) {
        if (saved_ >= 0 && file_ >= 0) dup2(file_, STDERR_FILENO);
    }
    ~StandardErrorToFile() {
        if (saved_ >= 0) dup2(saved_, STDERR_FILENO);
        for (const int fd : {saved_, file_}) {
            if (fd >= 0) close(fd);
        }
    }
    StandardErrorToFile(const StandardErrorToFile&) = delete;
    StandardErrorToFile& operator=(const StandardErrorToFile&) = delete;

  private:
    int saved_;
    int file_;
};

class GarbageLogProgram : public test::ScreenTest {};

TEST_F(GarbageLogProgram, CardsListsTheGoodLinesCardsAndCountsTheBadLines) {
    const test::GarbageLog& log = test::garbage_log();
    write("Settings.stg", std::string(17, '\0'));
    write("Baza.dat", test::dictionary({{"Kot", "Cat"}, {"Pies", "Dog"}, {"Żółw", "Żółw"}}));
    std::filesystem::create_directory("Nauka");
    write("Nauka/phone.log", log.text);
    std::optional<test::PipeRun> run;
    {
        const StandardErrorToFile errors("errors.txt");
        run = test::run_with_pipe({TRELVIK_PROGRAM, "cards", "A"}, directory().string(), "");
    }
    ASSERT_TRUE(run);
    EXPECT_TRUE(WIFEXITED(run->status) && WEXITSTATUS(run->status) == 0);
    std::vector<std::string> cards;
    std::istringstream lines(run->output);
    for (std::string line; std::getline(lines, line);) {
        // The card: its dictionary, word and direction.
        std::istringstream fields(line);
        std::string card[3];
        for (auto& field : card) std::getline(fields, field, '\t');
        cards.push_back(card[0] + " " + card[1] + " " + card[2]);
    }
    EXPECT_EQ(cards, (std::vector<std::string>{"A Cat en", "A Cat pl", "A Żółw en"}))
        << run->output;
    EXPECT_EQ(read("errors.txt"), "trelvik: pominięto " +
                                      polish_count(log.bad_lines, "błędny wiersz", "błędne wiersze",
                                                   "błędnych wierszy") +
                                      " dzienników powtórek\n");
}

}  // namespace
