// An import into a dictionary that another copy of the program is writing waits for it, and
// gives up with nothing imported when it holds on past the wait.
#include <sstream>
#include <string>
#include <vector>

#include "platform/lock.hpp"
#include "shell/companion_commands.hpp"
#include "support/dictionary_fixture.hpp"
#include "support/screen_test.hpp"

namespace {

class ImportLock : public test::ScreenTest {
  protected:
    static int import(std::string& err) {
        std::ostringstream out;
        std::ostringstream errors;
        const auto status = run_companion_command("import", {"w.tsv", "A"}, out, errors);
        err = errors.str();
        return status.value_or(-1);
    }
};

TEST_F(ImportLock, AnImportIntoADictionaryAnotherCopyHoldsImportsNothing) {
    const std::string before = test::dictionary({{"Kot", "Cat"}});
    write("Baza.dat", before);
    write("w.tsv", "Dog\tPies\n");
    platform::WriteLock other;
    ASSERT_EQ(platform::lock_for_writing("Baza.dat", other), platform::LockOutcome::held);
    std::string err;
    EXPECT_EQ(import(err), 1);
    EXPECT_EQ(
        err,
        "trelvik: plik Baza.dat jest zajęty przez inną kopię programu; nic nie zaimportowano\n");
    EXPECT_EQ(read("Baza.dat"), before);
    EXPECT_FALSE(exists("BAK/Baza.dat.BAK"));

    other.release();
    EXPECT_EQ(import(err), 0) << err;
    EXPECT_EQ(read("Baza.dat"), test::dictionary({{"Kot", "Cat"}, {"Pies", "Dog"}}));
}

}  // namespace
