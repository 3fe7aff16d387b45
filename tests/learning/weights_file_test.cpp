// The scheduler's file Nauka/fsrs.txt: its exact text, what it accepts, and what a damaged one
// is.
#include "learning/weights_file.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>

#include "support/screen_test.hpp"

namespace {

using learning::FittedWeights;
using learning::SchedulerChoices;

// Must match fitted_choices() to the byte, so a value changed in one has to be changed in both.
// The order is fixed too: weights, fitted, answers, retention.
constexpr std::string_view fitted_text =
    "# trelvik FSRS-6 settings, format 1\n"
    "weights = 0.5512081980705261, 1.945693016052246, 4.287030220031738, 18.268817901611328, "
    "6.079949378967285, 0.6594, 3.0194, 0.001, 1.9, 0.1666, 0.9, 1.4835, 0.0614, 0.4, 1.6483, "
    "0.6014, 1.8729, 0.5425, 0.0912, 0.0658, 0.3\n"
    "fitted = 2025-12-01T10:00:00Z\n"
    "answers = 100000\n"
    "retention = 0.85\n";

// The time is 1,764,583,200 whole seconds, which is 2025-12-01T10:00:00Z. The file names no
// fraction of a second, so a value with odd milliseconds could not come back equal.
SchedulerChoices fitted_choices() {
    return {FittedWeights{{0.5512081980705261,
                           1.945693016052246,
                           4.287030220031738,
                           18.268817901611328,
                           6.079949378967285,
                           0.6594,
                           3.0194,
                           0.001,
                           1.9,
                           0.1666,
                           0.9,
                           1.4835,
                           0.0614,
                           0.4,
                           1.6483,
                           0.6014,
                           1.8729,
                           0.5425,
                           0.0912,
                           0.0658,
                           0.3},
                          1'764'583'200'000,
                          100'000},
            0.85};
}

TEST(WeightsFile, TextIsExactAndReadsBackAsTheSameChoices) {
    EXPECT_EQ(learning::weights_file_text(fitted_choices()), fitted_text);
    struct Case {
        const char* what;
        SchedulerChoices choices;
    };
    SchedulerChoices awkward = fitted_choices();
    // As a double the sum is 0.30000000000000004, not 0.3, so a writer that rounds to fewer than
    // 17 significant digits would fail the comparison after reading.
    awkward.fitted->weights[0] = 0.1 + 0.2;       // no short decimal
    // The last weight may be exactly 0.8; DamageIsFoundWithItsLine has 0.81 refused in the same
    // place.
    awkward.fitted->weights[20] = 0.8;            // a bound
    awkward.fitted->fitted_ms = 951'782'400'000;  // 2000-02-29
    // With the 0.7 of a case below, this shows that both ends of the retention's range are
    // accepted, while 0.69 and 0.971 are refused as damage.
    awkward.retention = 0.97;
    const Case cases[] = {
        {"fitted weights and a retention", fitted_choices()},
        {"numbers without a short decimal, a leap day", awkward},
        {"a retention alone", {std::nullopt, 0.7}},
        {"fitted weights alone", {fitted_choices().fitted, std::nullopt}},
        {"nothing", {}},
    };
    for (const Case& c : cases) {
        // Starts at -1 so that the 0 expected below can only come from the parser setting it.
        int bad_line = -1;
        const auto read =
            learning::parse_weights_file(learning::weights_file_text(c.choices), bad_line);
        ASSERT_TRUE(read.has_value()) << c.what << ", line " << bad_line;
        EXPECT_EQ(*read, c.choices) << c.what;
        EXPECT_EQ(bad_line, 0) << c.what;
    }
}

// A clock before 1970 or past 9999 is written as the nearest time the file can name.
TEST(WeightsFile, TimesOutsideTheCalendarAreHeldWithinIt) {
    // The upper limit is 9999-12-31T23:59:59Z, a whole second because the file keeps no
    // milliseconds. A time of -5,000 ms, five seconds before 1970, becomes 0.
    for (const auto& [asked, kept] :
         {std::pair<std::int64_t, std::int64_t>{-5'000, 0},
          {std::numeric_limits<std::int64_t>::max(), 253'402'300'799'000}}) {
        SchedulerChoices choices = fitted_choices();
        choices.fitted->fitted_ms = asked;
        int bad_line = -1;
        const auto read =
            learning::parse_weights_file(learning::weights_file_text(choices), bad_line);
        ASSERT_TRUE(read.has_value()) << asked;
        EXPECT_EQ(read->fitted->fitted_ms, kept);
    }
}

TEST(WeightsFile, HandWrittenFormsAreRead) {
    int bad_line = -1;
    // One text gathers the liberties: CR LF line ends, blank lines, a comment, another order than
    // the writer's, spaces or none around the equals sign, and no line end at the end. The last
    // weight, 1.542e-1, must read as exactly the default's value.
    const auto read = learning::parse_weights_file(
        "\r\n# written by hand\r\n  retention=0.9  \r\n\r\nanswers =7\r\nfitted = "
        "2024-01-31T23:59:59Z\r\nweights=0.212,1.2931,2.3065,8.2956,6.4133,0.8334,3.0194,0.001,"
        "1.8722,0.1666,0.796,1.4835,0.0614,0.2629,1.6483,0.6014,1.8729,0.5425,0.0912,0.0658,"
        "1.542e-1",
        bad_line);
    ASSERT_TRUE(read.has_value()) << bad_line;
    EXPECT_EQ(read->retention, 0.9);
    ASSERT_TRUE(read->fitted.has_value());
    EXPECT_EQ(read->fitted->weights, learning::default_weights);
    EXPECT_EQ(read->fitted->answers, 7U);
    EXPECT_EQ(read->fitted->fitted_ms, 1'706'745'599'000);
    // An empty text is not damage: it reads as choices with neither weights nor retention.
    EXPECT_EQ(learning::parse_weights_file("", bad_line), SchedulerChoices{});
}

// Each damage, and the line it is found on (0: the file as a whole).
TEST(WeightsFile, DamageIsFoundWithItsLine) {
    // Holds 20 weights and a trailing comma, so that a case completes or spoils the line by what
    // it appends. Cutting the last 2 characters leaves exactly 20 weights, and substr(7) drops
    // "0.212, " so that a 0 can take the first place.
    const std::string weights =
        "0.212, 1.2931, 2.3065, 8.2956, 6.4133, 0.8334, 3.0194, 0.001, 1.8722, 0.1666, 0.796, "
        "1.4835, 0.0614, 0.2629, 1.6483, 0.6014, 1.8729, 0.5425, 0.0912, 0.0658, ";
    const std::string fitted = "fitted = 2025-12-01T10:00:00Z\nanswers = 5\n";
    struct Case {
        const char* what;
        std::string text;
        int line;
    };
    // Some values would pass a lenient number reader, such as 0,9 read as 0, or nan and 0x1p-1.
    // Where the weights lack their date, each line is good by itself, so the expected line is 0.
    // The long file is a good setting and a comment, so only its length is wrong.
    const Case cases[] = {
        {"an unknown name", "# x\nretention = 0.9\nsharpness = 2\n", 3},
        {"a name twice", "retention = 0.9\nretention = 0.8\n", 2},
        {"no equals sign", "retention 0.9\n", 1},
        {"a retention too low", "retention = 0.69\n", 1},
        {"a retention too high", "retention = 0.971\n", 1},
        {"a retention with a decimal comma", "retention = 0,9\n", 1},
        {"a retention not a number", "retention = nan\n", 1},
        {"a retention infinite", "retention = inf\n", 1},
        {"a retention beyond any double", "retention = 1e999\n", 1},
        {"a retention in hexadecimal", "retention = 0x1p-1\n", 1},
        {"20 weights", "weights = " + weights.substr(0, weights.size() - 2) + "\n" + fitted, 1},
        {"22 weights", "weights = " + weights + "0.1542, 0.1\n" + fitted, 1},
        {"an empty weight", "weights = " + weights + "\n" + fitted, 1},
        {"a weight NaN", "weights = " + weights + "NaN\n" + fitted, 1},
        {"a weight out of its bounds", "weights = " + weights + "0.81\n" + fitted, 1},
        {"a first stability of 0", "weights = 0, " + weights.substr(7) + "0.1542\n" + fitted, 1},
        {"no such day", "weights = " + weights + "0.1542\nfitted = 2025-02-29T10:00:00Z\n", 2},
        {"before 1970", "weights = " + weights + "0.1542\nfitted = 1969-12-31T10:00:00Z\n", 2},
        {"a time without its zone", "fitted = 2025-12-01T10:00:00\n", 1},
        {"a negative count", "answers = -5\n", 1},
        {"a count past 64 bits", "answers = 99999999999999999999\n", 1},
        {"weights without their date", "weights = " + weights + "0.1542\nanswers = 5\n", 0},
        {"a date without weights", fitted, 0},
        {"a file too long", "retention = 0.9\n" + std::string(5000, '#') + "\n", 0},
    };
    for (const Case& c : cases) {
        int bad_line = -1;
        EXPECT_FALSE(learning::parse_weights_file(c.text, bad_line).has_value()) << c.what;
        EXPECT_EQ(bad_line, c.line) << c.what;
    }
}

class WeightsFileOnDisk : public test::ScreenTest {};

// Written into Nauka/ (made when missing) and read back; a missing, damaged or unreadable
// file leaves the defaults, and says which it was.
TEST_F(WeightsFileOnDisk, IsWrittenWholeAndReadBack) {
    EXPECT_EQ(learning::read_weights_file().state, learning::WeightsFileRead::State::missing);
    ASSERT_TRUE(learning::write_weights_file(fitted_choices()));
    EXPECT_EQ(read("Nauka/fsrs.txt"), fitted_text);
    // From here on the name read is this result and hides the fixture's read(), so the file's text
    // has to be compared before it.
    const learning::WeightsFileRead read = learning::read_weights_file();
    EXPECT_EQ(read.state, learning::WeightsFileRead::State::read);
    EXPECT_EQ(read.choices, fitted_choices());
    const learning::SchedulerSettings settings = learning::scheduler_settings(read.choices);
    EXPECT_EQ(settings.w, fitted_choices().fitted->weights);
    EXPECT_EQ(settings.desired_retention, 0.85);
    EXPECT_EQ(learning::scheduler_settings({}).w, learning::default_weights);
    EXPECT_EQ(learning::scheduler_settings({}).desired_retention, 0.9);

    // The first line is good on its own, yet the choices must come back empty: one bad line
    // discards the whole file, so no half of it is used.
    write("Nauka/fsrs.txt", "retention = 0.9\nweights = 1, 2\n");
    const learning::WeightsFileRead damaged = learning::read_weights_file();
    EXPECT_EQ(damaged.state, learning::WeightsFileRead::State::damaged);
    EXPECT_EQ(damaged.bad_line, 2);
    EXPECT_EQ(damaged.choices, SchedulerChoices{});

    std::filesystem::remove("Nauka/fsrs.txt");
    // A folder in the file's place exists but cannot be read as a file, which tells unreadable
    // from missing. The write fails as well, since a file cannot be renamed over a folder.
    std::filesystem::create_directory("Nauka/fsrs.txt");
    EXPECT_EQ(learning::read_weights_file().state, learning::WeightsFileRead::State::unreadable);
    EXPECT_FALSE(learning::write_weights_file(fitted_choices()));
}

}  // namespace
