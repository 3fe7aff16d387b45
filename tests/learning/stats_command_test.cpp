// The stats command over a real log, in the learner's own time zone: days begin at 4 a.m.
// local time, across a month's end and a change to summer time.
#include "learning/stats_command.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <sstream>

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

}  // namespace
