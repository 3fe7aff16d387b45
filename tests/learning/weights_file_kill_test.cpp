// Nauka/fsrs.txt written while the process is killed, or a step of the write fails, at each
// step in turn: the old file or the new one is left whole, and no temporary file beside it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "learning/weights_file.hpp"
#include "support/kill_trial.hpp"
#include "support/screen_test.hpp"

namespace {

namespace fs = std::filesystem;
using platform::WriteStep;

class WeightsFileKill : public test::ScreenTest {
  protected:
    // The files of Nauka/ but the weights file.
    static std::size_t others_in_folder() {
        std::size_t others = 0;
        for (const auto& entry : fs::directory_iterator("Nauka")) {
            others += entry.path().filename() != "fsrs.txt";
        }
        return others;
    }
};

learning::SchedulerChoices choices(double first_weight, std::int64_t fitted_ms,
                                   std::optional<double> retention) {
    learning::Weights w = learning::default_weights;
    w[0] = first_weight;
    return {learning::FittedWeights{w, fitted_ms, 4000}, retention};
}

const WriteStep steps[] = {WriteStep::create_temporary, WriteStep::write_temporary,
                           WriteStep::sync_temporary,   WriteStep::close_temporary,
                           WriteStep::rename,           WriteStep::sync_folder};

TEST_F(WeightsFileKill, AKillAtAnyStepLeavesTheOldFileOrTheNew) {
    fs::create_directory("Nauka");
    const learning::SchedulerChoices old_choices = choices(0.3, 1'700'000'000'000, 0.85);
    const learning::SchedulerChoices new_choices = choices(0.7, 1'760'000'000'000, 0.85);
    const std::string old_text = learning::weights_file_text(old_choices);
    const std::string new_text = learning::weights_file_text(new_choices);
    int trials = 0;
    for (const WriteStep step : steps) {
        SCOPED_TRACE(static_cast<int>(step));
        write("Nauka/fsrs.txt", old_text);
        ASSERT_TRUE(test::killed_at(step, [&] { learning::write_weights_file(new_choices); }));
        ++trials;
        // Killed before its rename, the old file stands; after it, the new one.
        EXPECT_EQ(read("Nauka/fsrs.txt"), step == WriteStep::sync_folder ? new_text : old_text);
        const learning::WeightsFileRead read = learning::read_weights_file();
        EXPECT_EQ(read.state, learning::WeightsFileRead::State::read);
        EXPECT_TRUE(read.choices == old_choices || read.choices == new_choices);
    }
    EXPECT_EQ(trials, 6);
    // The temporary file a kill left is swept by the next write, a stranger's file kept.
    ASSERT_TRUE(test::killed_at(WriteStep::sync_temporary,
                                [&] { learning::write_weights_file(old_choices); }));
    write("Nauka/.notes.txt.a1b2c3", "mine");
    EXPECT_EQ(others_in_folder(), 2u);
    ASSERT_TRUE(learning::write_weights_file(new_choices));
    EXPECT_EQ(read("Nauka/fsrs.txt"), new_text);
    EXPECT_EQ(others_in_folder(), 1u);
    EXPECT_TRUE(fs::exists("Nauka/.notes.txt.a1b2c3"));
}

TEST_F(WeightsFileKill, AFailedStepKeepsTheOldFileAndLeavesNoTemporary) {
    fs::create_directory("Nauka");
    const std::string old_text = learning::weights_file_text(choices(0.3, 1'700'000'000'000, {}));
    for (const WriteStep step : steps) {
        SCOPED_TRACE(static_cast<int>(step));
        write("Nauka/fsrs.txt", old_text);
        platform::set_write_fault_hook(
            [step](WriteStep at, std::string_view) { return at != step; });
        const bool written =
            learning::write_weights_file(choices(0.7, 1'760'000'000'000, std::nullopt));
        platform::set_write_fault_hook(nullptr);
        // Once renamed, the new file stands, whatever the folder's sync says.
        if (step != WriteStep::sync_folder) {
            EXPECT_FALSE(written);
            EXPECT_EQ(read("Nauka/fsrs.txt"), old_text);
        }
        EXPECT_EQ(others_in_folder(), 0u);
    }
}

}  // namespace
