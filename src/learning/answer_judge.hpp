// The verdict on an answer typed in a learning session, and the rating each verdict leads to.
// All texts are code page 852.
//
// The typed text is compared with the case of every letter folded (Polish ones too), its
// blanks trimmed and each run of them taken as one. Then, in this order:
//
//   right         It is an accepted answer of the card. In an English answer a leading "to ",
//                 "a ", "an " or "the " is left out. Rated Good.
//   same meaning  The Polish meanings were shown and the typed word is another English word
//                 of the dictionary whose meanings hold every meaning shown: the learner
//                 cannot tell the two apart. Rated Good; the card's own word is named.
//   almost        "się" left out of a Polish answer or added to it, whatever else answers so.
//   other word    The typed text is the answer of another word that shares a meaning with the
//                 card, but not every one: a synonym, right for that word, which is named.
//                 One retry: right, Good; wrong, Again.
//   wrong         The typed text is the answer of another word that shares no meaning with
//                 the card: the learner knows a word, just not this one.
//   almost        A Polish answer with the marks of its letters left out, whatever its
//                 length; an inflected form of an accepted answer, where Polish base forms are
//                 at hand (with the inflection setting on, a form with every mark in place is
//                 right); a slip of a letter (two from 10 letters on) in an answer of 4
//                 letters or more. For every near miss the accepted answer is named (a form's
//                 base form), and the wrong letters of the typed text are marked. One retry:
//                 right, Hard; wrong, Again.
//   wrong         Anything else. Rated Again.
//
// A form never bridges a negation or another word: only base forms that the typed word and
// the answer share count, and where one of the two begins with "nie" and the other does not,
// no base form that drops that "nie" is taken (Polish dictionaries make "niespokojny" of
// "spokojny" by that prefix, so that both have the base form "spokojny").
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "learning/dictionary_answers.hpp"
#include "learning/fsrs.hpp"
#include "learning/review_log.hpp"

namespace learning {

// What a card accepts: its direction, its English word as its first entry stores it, and
// each of its entries' meaning lists (meaning_list).
struct CardAnswers {
    Direction direction = Direction::english;
    std::string english;
    std::vector<std::string> lists;
};

enum class Verdict { right, same_meaning, other_word, almost, wrong };

// What came near an accepted answer: the kind of slip.
enum class Slip { none, marks, letter, reflexive, form };

struct Judgement {
    Verdict verdict = Verdict::wrong;
    Slip slip = Slip::none;  // almost: its kind; right: a form when a form was taken as right
    // right: the accepted answer typed; same meaning: the card's word; other word: the other
    // word; almost: the accepted answer come near (a form's base form); wrong: nothing.
    std::string named;
    std::string typed;                // the typed text as judged: trimmed, one blank each
    std::vector<bool> wrong_letters;  // almost: the letters of `typed` that are wrong
};

// The base forms of a Polish word (code page 852); none when it is not known.
using BaseForms = std::function<std::vector<std::string>(std::string_view word)>;

class AnswerJudge {
  public:
    // Judges against `dictionary` (which must outlive the judge), with the inflection setting,
    // and with the base forms of Polish words where they are at hand.
    AnswerJudge(const DictionaryAnswers& dictionary, bool inflection, BaseForms base_forms = {});

    Judgement judge(const CardAnswers& card, std::string_view typed) const;

  private:
    const DictionaryAnswers& dictionary_;
    bool inflection_;
    BaseForms base_forms_;
};

// The rating a verdict earns at once; nothing when a retry decides it.
std::optional<Rating> rating_now(Verdict verdict);
// The rating after the retry `first` asked for, judged `retry`.
Rating rating_after_retry(Verdict first, Verdict retry);

// The base forms of the Polish dictionary installed for libhunspell, which is read now (about
// half a second); nothing when there is none.
BaseForms installed_base_forms();

}  // namespace learning
