#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "settings/settings_file.hpp"

// The language the answers are typed in: English words asked by their meanings ("Podaj po
// angielsku"), or Polish meanings asked by their English word ("Podaj po polsku").
enum class AnswerLanguage { english, polish };

// The verdict on one answer of the quiz, as a review log keeps it.
struct QuizVerdict {
    std::string_view dictionary;  // its path, file form
    AnswerLanguage language;
    std::string_view english;  // the entry's English word, code page 852
    bool good;
    std::int64_t asked_ms;  // when the question was shown
    std::int64_t answered_ms;
};

// Keeps a verdict; false when it could not be kept.
using VerdictLog = std::function<bool(const QuizVerdict&)>;

// What the screens say of `count` answers of the quiz that could be neither kept nor counted
// (code page 852): the quiz's last screen, and the next learning session for those it counted.
std::string unsaved_quiz_answers_text(std::uint64_t count);

// One quiz session over one dictionary, until ESC or the answer limit; then the counts. Every
// verdict goes to `log`. Returns to the main menu when the session ends.
void run_quiz(const Settings& settings, AnswerLanguage language, const VerdictLog& log);
