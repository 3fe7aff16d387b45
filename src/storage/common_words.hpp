// How common English words are, from the word lists of Debian's scowl package: level 10 holds
// the most common words, 95 the rarest (english-, american- and british-words.LEVEL in
// /usr/share/dict/scowl). The program never needs them: without them, nothing is graded.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

// The levels scowl grades words in, most common first.
inline constexpr int common_levels[] = {10, 20, 35, 40, 50, 55, 60, 70, 80, 95};

// What to tell a user who asks for common words without the lists.
inline constexpr std::string_view common_words_missing =
    "listy częstych słów nie są zainstalowane (pakiet scowl: sudo apt install scowl)";

class CommonWords {
  public:
    // Where Debian installs the lists.
    static constexpr std::string_view installed_lists = "/usr/share/dict/scowl";

    // The words of every list in `folder` up to `most_common_level`, or nothing when the
    // lists are not there (no list up to that level can be read).
    static std::optional<CommonWords> load(int most_common_level,
                                           std::string_view folder = installed_lists);

    // The level of the most common list that holds `english` (code page 852; the case of A
    // to Z ignored), or nothing when none does.
    std::optional<int> level(std::string_view english) const;

  private:
    // Every list's words, one behind the other (UTF-8, small letters), and each word's level,
    // keyed by a view into them: no string is made for a word. (A learning session loads the
    // lists to rank its new cards, within the budget of its first card: 150 ms at 100,000
    // answers.)
    std::shared_ptr<const std::string> text_;
    std::unordered_map<std::string_view, int> levels_;
};
