/*
 * Turns a quiz verdict into a review log answer and reports whether saving it succeeded.
 */
#include "learning/quiz_log.hpp"

#include <algorithm>

#include "learning/log_files.hpp"
#include "platform/cp852.hpp"
#include "storage/dictionary_names.hpp"

namespace learning {

bool log_quiz_verdict(const QuizVerdict& verdict) {
    // The word is converted because the log holds UTF-8; a negative duration, which answer_line
    // refuses, becomes 0.
    const Answer answer{
        verdict.answered_ms,
        dictionary_name(verdict.dictionary),
        verdict.language == AnswerLanguage::polish ? Direction::polish : Direction::english,
        platform::utf8_from_cp852(verdict.english),
        verdict.good ? Rating::good : Rating::again,
        std::max<std::int64_t>(verdict.answered_ms - verdict.asked_ms, 0)};
    return save_answer(answer) == SaveOutcome::saved;
}

}  // namespace learning
