// The quiz's verdicts in the review log, beside the answers of learning sessions.
#pragma once

#include "screens/quiz.hpp"

namespace learning {

// Appends the verdict to this device's log as learning sessions' answers are: DOBRZE as Good,
// ŹLE as Again, in the direction of the quiz. False when it could not be saved.
bool log_quiz_verdict(const QuizVerdict& verdict);

}  // namespace learning
