// The base forms of Polish words, from hunspell's Polish dictionary (pl_PL.aff and pl_PL.dic)
// read with libhunspell, where the program was built with it (TRELVIK_HAVE_HUNSPELL). The
// files are where each system keeps them: Debian's hunspell-pl puts them in
// /usr/share/hunspell; on Windows they lie beside the program.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class PolishStems {
  public:
    // The dictionary of the files `base`.aff and `base`.dic (`base` as libhunspell opens a
    // file); nothing when either is not a regular file that can be read, its text is neither
    // ISO 8859-2 nor UTF-8, or the program was built without libhunspell.
    static std::unique_ptr<PolishStems> open(const std::string& base);
    // The dictionary where the system keeps it.
    static std::unique_ptr<PolishStems> open_installed();
    // Whether there is one to open: the program was built with libhunspell and both files
    // are where the system keeps them. (Opening reads them whole, which takes about a second.)
    static bool installed();

    ~PolishStems();
    PolishStems(const PolishStems&) = delete;
    PolishStems& operator=(const PolishStems&) = delete;

    // The base forms the dictionary gives for `word` (code page 852), in code page 852 (a
    // word is its own base form when the dictionary holds it so); none when the dictionary
    // does not know the word, or it holds a letter that the dictionary's text cannot.
    std::vector<std::string> base_forms(std::string_view word) const;

  private:
    struct Dictionary;
    explicit PolishStems(std::unique_ptr<Dictionary> dictionary);
    std::unique_ptr<Dictionary> dictionary_;
};

// Each system's part (platform/posix/polish_stems_files.cpp,
// platform/windows/polish_stems_files.cpp).

// The `base` of the installed dictionary; nothing when the system does not tell.
std::optional<std::string> installed_polish_stems();

// Whether `path` (as libhunspell opens a file) names a regular file, links followed, that
// this user may read: never a folder, a device or a FIFO, which a read would block on.
bool readable_regular_file(const std::string& path);

}  // namespace platform
