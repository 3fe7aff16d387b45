/*
 * Searches the help text for required phrases and checks how the version text begins and ends.
 */
#include "shell/usage.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Usage, HelpSaysWhatTheProgramDoesWhereItsFilesAreAndItsOptions) {
    const std::string help = usage_text();
    // Phrases are looked up separately, so their order may change; a failure prints the phrase
    // that was not found.
    for (const char* part :
         {"Użycie: trelvik", "nauki słówek angielskich", "Settings.stg", "Moje/", "BAK/",
          "-C, --dir KATALOG", "--help", "--version", "export SŁOWNIK", "import PLIK SŁOWNIK",
          "check [SŁOWNIK]", "optimize [SŁOWNIK]", "say TEKST", "Kod wyjścia"}) {
        EXPECT_NE(help.find(part), std::string::npos) << part;
    }
    const std::string version = version_text();
    EXPECT_TRUE(version.starts_with("trelvik ") && version.ends_with("\n")) << version;
}

}  // namespace
