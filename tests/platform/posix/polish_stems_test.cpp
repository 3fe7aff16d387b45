// The base forms of Polish words read with libhunspell: from small dictionaries of either
// text that Debian's come in, and nothing at all from files that are not there or not fit to
// read, or in a build without libhunspell.
#include "platform/polish_stems.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "platform/cp852.hpp"

namespace {

namespace fs = std::filesystem;

class PolishStems : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() /
                  ("trelvik-stems-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    // A dictionary of one noun ("koń", "koniem") in the text `set` names, its letters given
    // in that text by `ń`.
    std::string dictionary(const std::string& set, const std::string& n_with_mark) {
        const std::string base = (folder_ / "pl_PL").string();
        std::ofstream(base + ".aff", std::ios::binary)
            << "SET " << set << "\n\nSFX A Y 1\nSFX A " << n_with_mark << " niem " << n_with_mark
            << "\n";
        std::ofstream(base + ".dic", std::ios::binary) << "1\nko" << n_with_mark << "/A\n";
        return base;
    }

    fs::path folder_;
};

#ifdef TRELVIK_HAVE_HUNSPELL

TEST_F(PolishStems, BaseFormsInBothTextsOfTheDictionaries) {
    const std::string utf8_n = "ń";
    const std::string latin2_n = "\xF1";  // ń in ISO 8859-2
    for (const auto& [set, n] : {std::pair{"UTF-8", utf8_n}, std::pair{"ISO8859-2", latin2_n}}) {
        SCOPED_TRACE(set);
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        const auto stems = platform::PolishStems::open(dictionary(set, n));
        ASSERT_TRUE(stems);
        EXPECT_EQ(stems->base_forms("koniem"), std::vector<std::string>{"koń"_cp852});
        EXPECT_EQ(stems->base_forms("koń"_cp852), std::vector<std::string>{"koń"_cp852});
        EXPECT_TRUE(stems->base_forms("kot").empty());
        EXPECT_TRUE(stems->base_forms("").empty());
        EXPECT_TRUE(stems->base_forms("ko\x01").empty());  // a control byte is no letter
    }
}

TEST_F(PolishStems, NothingFromFilesThatAreNotThereOrNotFitToRead) {
    const std::string base = dictionary("UTF-8", "ń");
    EXPECT_FALSE(platform::PolishStems::open((folder_ / "missing").string()));
    fs::remove(base + ".dic");
    EXPECT_FALSE(platform::PolishStems::open(base));
    fs::create_directory(base + ".dic");  // a folder
    EXPECT_FALSE(platform::PolishStems::open(base));
    fs::remove(base + ".dic");
    ASSERT_EQ(::mkfifo((base + ".dic").c_str(), 0600), 0);  // a FIFO: reading it would block
    EXPECT_FALSE(platform::PolishStems::open(base));
    fs::remove(base + ".dic");
    // A text the words could not be given in.
    EXPECT_FALSE(platform::PolishStems::open(dictionary("ISO8859-1", "n")));
}

#else

TEST_F(PolishStems, NothingWithoutLibhunspell) {
    EXPECT_FALSE(platform::PolishStems::open(dictionary("UTF-8", "ń")));
    EXPECT_FALSE(platform::PolishStems::installed());
    EXPECT_FALSE(platform::PolishStems::open_installed());
}

#endif

}  // namespace
