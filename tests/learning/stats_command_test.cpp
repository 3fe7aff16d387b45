// The stats command over a real log, in the learner's own time zone: days begin at 4 a.m.
// local time, across a month's end and a change to summer time.
#include "learning/stats_command.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <sstream>

#include "learning/weights_file.hpp"
#include "platform/clock.hpp"
#include "support/dictionary_fixture.hpp"
#include "support/screen_test.hpp"

namespace {

class StatsCommand : public test::ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        const char* zone = std::getenv("TZ");
        if (zone) saved_zone_ = zone;
        setenv("TZ", "Europe/Warsaw", 1);
        tzset();
    }
    void TearDown() override {
        if (saved_zone_) {
            setenv("TZ", saved_zone_->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
        ScreenTest::TearDown();
    }

    // The figures of `stats --format tsv` at `now_ms`.
    std::map<std::string, std::string> figures(std::int64_t now_ms) {
        learning::StatsOrder order;
        order.tsv = true;
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_TRUE(learning::show_stats(order, now_ms, platform::utc_offset_ms, false, out, err));
        std::map<std::string, std::string> found;
        std::istringstream lines(out.str());
        for (std::string line; std::getline(lines, line);) {
            const auto tab = line.find('\t');
            found[line.substr(0, tab)] = line.substr(tab + 1);
        }
        return found;
    }

    // What `stats --format tsv` says on standard error at `now_ms`.
    std::string errors(std::int64_t now_ms) {
        learning::StatsOrder order;
        order.tsv = true;
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_TRUE(learning::show_stats(order, now_ms, platform::utc_offset_ms, false, out, err));
        return err.str();
    }

  private:
    std::optional<std::string> saved_zone_;
};

TEST_F(StatsCommand, StreaksAndDaysCountInLocalDaysThatBeginAtFour) {
    write("Baza.dat", test::dictionary({{"Kot", "Cat"}, {"Pies", "Dog"}}));
    // Local times in Warsaw: summer time began on 29 March 2026 at 2:00.
    const char* const answers[] = {
        "1772010000000",  // 25 February 10:00
        "1772096400000",  // 26 February
        "1772182800000",  // 27 February
        "1772312400000",  // 28 February 22:00
        "1772355600000",  // 1 March
        "1772442000000",  // 2 March
        "1772528400000",  // 3 March 10:00
        "1772584200000",  // 4 March 1:30: still the 3rd
        "1774602000000",  // 27 March 10:00
        "1774737000000",  // 28 March 23:30
        "1774747800000",  // 29 March 3:30 summer time: still the 28th
        "1774751400000",  // 29 March 4:30 summer time (2:30 UTC): the 29th
        "1774857600000",  // 30 March
        "1774940400000",  // 31 March 9:00
        "1774947600000",  // 31 March 11:00
    };
    std::string log = "# trelvik review log, format 1\n";
    for (const char* time : answers) log += std::string(time) + "\tA\tpl\tCat\t3\t0\n";
    std::filesystem::create_directory("Nauka");
    write("Nauka/phone.log", log);

    auto found = figures(1774951200000);      // 31 March 12:00
    EXPECT_EQ(found["streak.current"], "5");  // 27 to 31 March
    // 25 February to 3 March: its first days lie beyond the 30 whose answers are kept.
    EXPECT_EQ(found["streak.longest"], "7");
    EXPECT_EQ(found["reviews.0"], "2");
    EXPECT_EQ(found["reviews.-1"], "1");
    EXPECT_EQ(found["reviews.-2"], "1");
    EXPECT_EQ(found["reviews.-3"], "2");
    EXPECT_EQ(found["cards.A.new"], "3");  // Dog both ways, Cat in English
    // At 3:00 on 1 April the day is still the 31st; at 4:00 the 1st has begun without an
    // answer, and the streak still counts to yesterday.
    EXPECT_EQ(figures(1775005200000)["reviews.0"], "2");
    found = figures(1775008800000);
    EXPECT_EQ(found["reviews.0"], "0");
    EXPECT_EQ(found["streak.current"], "5");
}

TEST_F(StatsCommand, AnEmptyLogAndALogOfOneAnswer) {
    write("Baza.dat", test::dictionary({{"Kot", "Cat"}}));
    auto found = figures(1774951200000);
    EXPECT_EQ(found["cards.new"], "2");
    EXPECT_EQ(found["streak.longest"], "0");
    std::filesystem::create_directory("Nauka");
    write("Nauka/phone.log", "1774947600000\tA\ten\tCat\t1\t0\n");
    found = figures(1774951200000);
    EXPECT_EQ(found["cards.new"], "1");
    EXPECT_EQ(found["cards.learning"], "1");
    EXPECT_EQ(found["due.today"], "1");
    EXPECT_EQ(found["streak.current"], "1");
}

// Today's time is what today's answers took, in the dictionaries shown; the weights are those
// of Nauka/fsrs.txt, with the local date of their fit, or the defaults when it is damaged.
TEST_F(StatsCommand, TodaysTimeAndTheWeightsInUse) {
    write("Baza.dat", test::dictionary({{"Kot", "Cat"}, {"Pies", "Dog"}}));
    write("Word_Base.dat", test::dictionary({{"Sowa", "Owl"}}));
    std::filesystem::create_directory("Nauka");
    write("Nauka/phone.log",
          "1774857600000\tA\ten\tCat\t3\t5000\n"      // 30 March: yesterday
          "1774940400000\tA\ten\tCat\t3\t4000\n"      // 31 March 9:00
          "1774947600000\tB\tpl\tOwl\t1\t100000\n");  // 11:00
    write("Nauka/laptop.log", "1774948000000\tA\tpl\tDog\t3\t6500\n");
    learning::SchedulerChoices choices;
    choices.fitted = learning::FittedWeights{learning::default_weights, 1774900000000, 3293};
    choices.retention = 0.8;
    write("Nauka/fsrs.txt", learning::weights_file_text(choices));
    const std::int64_t noon = 1774951200000;  // 31 March 12:00

    auto found = figures(noon);
    EXPECT_EQ(found["time.today_ms"], "110500");
    EXPECT_EQ(found["weights"], "fitted");
    EXPECT_EQ(found["weights.fitted"], "30.03.2026");  // 21:46 local time, 19:46 UTC
    EXPECT_EQ(found["weights.answers"], "3293");
    EXPECT_EQ(found["retention.desired"], "0.8");
    EXPECT_EQ(found["cards.A.seen"], "2");
    EXPECT_EQ(found["cards.A.all"], "4");

    learning::StatsOrder only_a;
    only_a.dictionary = "A";
    only_a.tsv = true;
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_TRUE(learning::show_stats(only_a, noon, platform::utc_offset_ms, false, out, err));
    EXPECT_NE(out.str().find("time.today_ms\t10500\n"), std::string::npos) << out.str();

    write("Nauka/fsrs.txt", "retention = 2\n");
    EXPECT_EQ(errors(noon),
              "trelvik: Nauka/fsrs.txt jest uszkodzony (wiersz 1); zostają wagi domyślne\n");
    found = figures(noon);
    EXPECT_EQ(found["weights"], "default");
    EXPECT_EQ(found["retention.desired"], "0.9");
}

}  // namespace
