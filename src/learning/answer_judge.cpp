/*
 * Judges a typed answer against a card and turns the verdict into a rating. For each answer a
 * Judging object tidies and folds the text, collects the card's meanings with their keys, and then
 * tests from the most favourable outcome down: accepted, another word of the dictionary, a small
 * slip, wrong. The order matters, since the first test that applies decides. Texts are compared in
 * code page 852, one byte a letter, so a letter's place in the folded text serves for the typed
 * one as well. Verdicts that settle nothing at once leave the rating to a second try.
 */
#include "learning/answer_judge.hpp"

#include <algorithm>
#include <map>
#include <memory>

#include "console/answers.hpp"
#include "console/letters.hpp"
#include "console/meanings.hpp"
#include "learning/grading.hpp"
#include "learning/mark_spellings.hpp"
#include "platform/cp852.hpp"
#include "platform/polish_stems.hpp"

namespace learning {
namespace {

constexpr std::string_view reflexive = "się"_cp852;
constexpr std::string_view negation = "nie";
// What an English answer may begin with besides the word.
constexpr std::string_view english_lead_ins[] = {"to ", "a ", "an ", "the "};
// The text with its blanks trimmed and each run of them made one.
std::string tidy(std::string_view text) {
    // "  to   run " becomes "to run". Later steps count on single blanks, as when form_of rebuilds
    // the text word by word.
    std::string tidied;
    for (const char c : text) {
        if (c == ' ' && (tidied.empty() || tidied.back() == ' ')) continue;
        tidied += c;
    }
    if (!tidied.empty() && tidied.back() == ' ') tidied.pop_back();
    return tidied;
}

std::vector<std::string> words_of(std::string_view text) {
    std::vector<std::string> words;
    for (std::size_t start = 0; start <= text.size();) {
        // Without another blank the end is the text's size, and the start set behind it ends the
        // loop.
        const std::size_t end = std::min(text.find(' ', start), text.size());
        if (end > start) words.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

std::string joined(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
    return text;
}

// The words of a text, "się" left out.
std::vector<std::string> words_but_reflexive(std::string_view text) {
    std::vector<std::string> words = words_of(text);
    std::erase(words, std::string(reflexive));
    return words;
}

// The letters of `typed` that differ from those of `meant`, a text of the same length.
std::vector<bool> letters_unlike(std::string_view meant, std::string_view typed) {
    // Letters typed beyond the end of `meant` stay unmarked.
    std::vector<bool> wrong(typed.size(), false);
    for (std::size_t i = 0; i < typed.size() && i < meant.size(); ++i) {
        wrong[i] = !same_letter(typed[i], meant[i]);
    }
    return wrong;
}

// A meaning of the card, as the card holds it and folded.
struct Meaning {
    std::string text;
    std::string folded;
};

std::vector<Meaning> meanings_of_card(const CardAnswers& card) {
    std::vector<Meaning> meanings;
    for (const std::string& list : card.lists) {
        // Each meaning is ended by a line feed; text behind the last one would not be taken.
        for (std::size_t start = 0, end; (end = list.find('\n', start)) != std::string::npos;
             start = end + 1) {
            Meaning meaning{list.substr(start, end - start), {}};
            meaning.folded = small_letters(meaning.text);
            const bool known = std::any_of(meanings.begin(), meanings.end(), [&](const Meaning& m) {
                return m.folded == meaning.folded;
            });
            // Meanings that differ only in case are one, in the spelling met first; an empty one
            // is dropped.
            if (!known && !meaning.folded.empty()) meanings.push_back(std::move(meaning));
        }
    }
    return meanings;
}

// The first list must be in ascending order for the binary search; the keys may come in any order.
// No keys means false.
bool shares_any(const std::vector<DictionaryAnswers::MeaningKey>& sorted,
                const std::vector<DictionaryAnswers::MeaningKey>& keys) {
    return std::any_of(keys.begin(), keys.end(), [&](DictionaryAnswers::MeaningKey key) {
        return std::binary_search(sorted.begin(), sorted.end(), key);
    });
}

// True when there are no keys at all, so a caller has to rule that case out itself.
bool holds_all(const std::vector<DictionaryAnswers::MeaningKey>& sorted,
               const std::vector<DictionaryAnswers::MeaningKey>& keys) {
    return std::all_of(keys.begin(), keys.end(), [&](DictionaryAnswers::MeaningKey key) {
        return std::binary_search(sorted.begin(), sorted.end(), key);
    });
}

Judgement verdict(Verdict kind, std::string named, const std::string& typed) {
    return {kind, Slip::none, std::move(named), typed, {}};
}

Judgement almost_so(Slip slip, std::string named, const std::string& typed,
                    std::vector<bool> wrong) {
    return {Verdict::almost, slip, std::move(named), typed, std::move(wrong)};
}

// The judgement of one card's answer.
class Judging {
  public:
    // Keeps references to the dictionary, the base-form function and the card, so it must not
    // outlive them. keys_ gets one key for each meaning, in the same order.
    Judging(const DictionaryAnswers& dictionary, bool inflection, const BaseForms& base_forms,
            const CardAnswers& card, std::string_view typed)
        : dictionary_(dictionary),
          inflection_(inflection),
          base_forms_(base_forms),
          card_(card),
          typed_(tidy(typed)),
          folded_(small_letters(typed_)),
          meanings_(meanings_of_card(card)),
          own_word_(dictionary.word(card.english)) {
        for (const Meaning& meaning : meanings_) {
            keys_.push_back(DictionaryAnswers::meaning_key(meaning.folded));
        }
    }

    Judgement judge() const {
        // A blank answer ends here, before an empty text can reach the lookups.
        if (folded_.empty()) return verdict(Verdict::wrong, {}, typed_);
        return card_.direction == Direction::english ? judge_english() : judge_polish();
    }

  private:
    // ------------------------------------------------------------ the English word asked

    Judgement judge_english() const {
        // The text as typed, and without its lead-in: (text, where it begins in typed_).
        std::vector<std::pair<std::string, std::size_t>> readings{{folded_, 0}};
        // Each lead-in is tested on the whole text, so at most one comes off: "to run" is read as
        // "to run" from place 0 and as "run" from place 3.
        for (const std::string_view lead_in : english_lead_ins) {
            if (folded_.starts_with(lead_in) && folded_.size() > lead_in.size()) {
                readings.emplace_back(folded_.substr(lead_in.size()), lead_in.size());
            }
        }
        const std::string english = small_letters(card_.english);
        // Every reading is tried for acceptance before any is looked up as another word, so a
        // right answer cannot be lost to a different entry.
        for (const auto& [reading, at] : readings) {
            if (accepts_english(reading, english)) {
                return verdict(Verdict::right, card_.english, typed_);
            }
        }
        for (const auto& [reading, at] : readings) {
            const std::optional<DictionaryAnswers::Word> other = dictionary_.word(reading);
            // The card's own word is no rival; if it was not accepted above, the spelling test
            // below still gets to see it.
            if (!other || other == own_word_) continue;
            const auto meanings = dictionary_.meanings(*other);
            // Another word passes as a synonym only when it has all the card's meanings; sharing
            // just some makes it other_word. The test for keys is needed because holds_all is true
            // of an empty list.
            if (!keys_.empty() && holds_all(meanings, keys_)) {
                return verdict(Verdict::same_meaning, card_.english, typed_);
            }
            if (shares_any(meanings, keys_)) {
                return verdict(Verdict::other_word, dictionary_.english(*other), typed_);
            }
            // A reading that is a real word of the dictionary is judged as that word, never as a
            // misspelling, even if it is one letter away. The first such reading decides.
            return verdict(Verdict::wrong, {}, typed_);
        }
        for (const auto& [reading, at] : readings) {
            if (!almost(reading, english)) continue;
            const Slip slip = marks_left_out(reading, english) ? Slip::marks : Slip::letter;
            std::vector<bool> wrong(typed_.size(), false);
            const std::vector<bool> in_word = differing_letters(card_.english, typed_.substr(at));
            // The flags cover the text behind the lead-in, so they are moved by its length: after
            // "to " the first flag lands at place 3 and the lead-in stays unmarked.
            std::copy(in_word.begin(), in_word.end(), wrong.begin() + static_cast<long>(at));
            return almost_so(slip, card_.english, typed_, std::move(wrong));
        }
        return verdict(Verdict::wrong, {}, typed_);
    }

    // ------------------------------------------------------------ a Polish meaning asked

    Judgement judge_polish() const {
        const bool accepted =
            std::any_of(card_.lists.begin(), card_.lists.end(), [&](const std::string& list) {
                return accepts_meaning(small_letters(list), folded_, false);
            });
        if (accepted) {
            const auto meant = std::find_if(meanings_.begin(), meanings_.end(),
                                            [&](const Meaning& m) { return m.folded == folded_; });
            // The list may accept an answer that equals no single meaning; then the typed text
            // itself is named.
            return verdict(Verdict::right, meant == meanings_.end() ? typed_ : meant->text, typed_);
        }
        // "się" is the one difference the learner is told of, even where the verb without it
        // is another word's answer ("powstrzymywać" for Refrain's "Powstrzymywać się").
        for (const Meaning& meaning : meanings_) {
            if (reflexive_slip(meaning)) {
                return almost_so(Slip::reflexive, meaning.text, typed_,
                                 differing_letters(meaning.text, typed_));
            }
        }
        std::vector<DictionaryAnswers::Word> others =
            dictionary_.words_with(DictionaryAnswers::meaning_key(folded_));
        // The card's own word is taken out, or it would count as a rival sharing its own meanings.
        // When the dictionary lacks the card's word, -1 stands in for it.
        std::erase(others, own_word_.value_or(static_cast<DictionaryAnswers::Word>(-1)));
        if (!others.empty()) {
            for (const DictionaryAnswers::Word other : others) {
                // One shared meaning is enough, and the first word that has it is the one named.
                if (shares_any(dictionary_.meanings(other), keys_)) {
                    return verdict(Verdict::other_word, dictionary_.english(other), typed_);
                }
            }
            // The typed text is a meaning of other words that have nothing in common with the
            // card, so it is not excused below as a slip of marks or letters.
            return verdict(Verdict::wrong, {}, typed_);
        }
        // Missing marks are looked for in all meanings before inflected forms are, so the simpler
        // explanation wins.
        for (const Meaning& meaning : meanings_) {
            if (marks_left_out(folded_, meaning.folded)) {
                return almost_so(Slip::marks, meaning.text, typed_,
                                 differing_letters(meaning.text, typed_));
            }
        }
        // The function is empty when no base forms are to be had; calling it then would throw, so
        // forms are skipped.
        if (base_forms_) {
            for (const Meaning& meaning : meanings_) {
                if (auto judged = form_of(meaning)) return *judged;
            }
        }
        const Meaning* nearest = nullptr;
        std::size_t least = 0;
        for (const Meaning& meaning : meanings_) {
            if (!slip_of_letters(folded_, meaning.folded)) continue;
            const std::size_t distance =
                edit_distance(without_marks(folded_), without_marks(meaning.folded));
            // Marks are stripped before measuring, so only real letter slips count. On a tie the
            // earlier meaning stays: distances 2, 1, 1 pick the second.
            if (!nearest || distance < least) {
                nearest = &meaning;
                least = distance;
            }
        }
        if (nearest) {
            return almost_so(Slip::letter, nearest->text, typed_,
                             differing_letters(nearest->text, typed_));
        }
        return verdict(Verdict::wrong, {}, typed_);
    }

    // "się" left out or added: the other words are those of the meaning, marks aside.
    bool reflexive_slip(const Meaning& meaning) const {
        const std::vector<std::string> typed = words_but_reflexive(folded_);
        const std::vector<std::string> meant = words_but_reflexive(meaning.folded);
        const auto reflexives = [](const std::string& text, const std::vector<std::string>& rest) {
            // The words that were left out are the "się", so this is their number; `rest` comes
            // from the same text and is never the longer.
            return words_of(text).size() - rest.size();
        };
        // An answer of nothing but "się" is no slip, nor is one with as many of them as the
        // meaning: "powstrzymywać" against "powstrzymywać się" counts 0 and 1 and goes on to the
        // comparison of the other words.
        if (typed.empty() || reflexives(folded_, typed) == reflexives(meaning.folded, meant)) {
            return false;
        }
        return marks_left_out(joined(typed), joined(meant));
    }

    // The typed text as a form of the meaning: each word the meaning's word (marks aside) or
    // an inflected form of it, at least one a form, "się" aside.
    std::optional<Judgement> form_of(const Meaning& meaning) const {
        const std::vector<std::string> typed_words = words_but_reflexive(folded_);
        const std::vector<std::string> meant_words = words_but_reflexive(meaning.folded);
        // Words are compared place by place, so both sides need the same number of them.
        if (typed_words.empty() || typed_words.size() != meant_words.size()) return std::nullopt;
        std::vector<std::string> spelt;  // each typed word with the marks it stands for
        bool any_form = false;
        for (std::size_t i = 0; i < typed_words.size(); ++i) {
            const std::string& typed = typed_words[i];
            const std::string& meant = meant_words[i];
            if (marks_left_out(typed, meant)) {
                spelt.push_back(meant);
                continue;
            }
            std::optional<std::string> form = form_spelt(typed, meant);
            // One word that is neither the meaning's nor a form of it rules out the whole meaning.
            if (!form) return std::nullopt;
            spelt.push_back(std::move(*form));
            any_form = true;
        }
        // With no inflected word there is nothing to call a form, and the answer is left to the
        // tests that follow.
        if (!any_form) return std::nullopt;
        // The typed text with each of its words (but "się") spelt so, to mark missing marks.
        std::string meant_text;
        std::size_t next = 0;
        for (const std::string& word : words_of(folded_)) {
            if (!meant_text.empty()) meant_text += ' ';
            // `spelt` has an entry for each typed word except "się", so `next` moves on only for
            // those; this keeps the two in step wherever "się" stands.
            meant_text += word == reflexive ? word : spelt[next++];
        }
        std::vector<bool> wrong = letters_unlike(meant_text, typed_);
        const bool all_marks = std::find(wrong.begin(), wrong.end(), true) == wrong.end();
        if (inflection_ && all_marks) {
            // Accepted as right, yet the slip still says that a form was given. Without
            // inflection, or with a mark missing, the same answer is only almost right.
            Judgement right = verdict(Verdict::right, meaning.text, typed_);
            right.slip = Slip::form;
            return right;
        }
        return almost_so(Slip::form, meaning.text, typed_, std::move(wrong));
    }

    // The typed word, its marks given where it stands for them, when it is an inflected form
    // of the word meant.
    std::optional<std::string> form_spelt(const std::string& typed,
                                          const std::string& meant) const {
        // Exactly one of the two words begins with "nie". A base that drops it would then make a
        // negated word pass for its opposite: if "niepisany" led back to "pisać", it would match
        // the meaning "pisać".
        const bool one_negated = typed.starts_with(negation) != meant.starts_with(negation);
        std::vector<std::string> meant_bases = bases(meant, one_negated);
        // The word meant counts as its own base, so a form is recognised even when the word has no
        // base forms listed.
        meant_bases.push_back(meant);
        std::sort(meant_bases.begin(), meant_bases.end());
        // A word the dictionary knows is taken as typed; another may stand for one whose
        // marks were left out.
        const std::vector<std::string> tries = base_forms_of(typed).empty()
                                                   ? spellings_with_marks(typed, meant)
                                                   : std::vector<std::string>{typed};
        for (const std::string& spelling : tries) {
            for (const std::string& base : bases(spelling, one_negated)) {
                if (std::binary_search(meant_bases.begin(), meant_bases.end(), base)) {
                    // The spelling found, not the typed word, is returned, so that form_of can
                    // mark the letters whose marks are missing.
                    return spelling;
                }
            }
        }
        return std::nullopt;
    }

    // The base forms of a word, folded; with `keep_negation`, not those that drop its leading
    // "nie".
    std::vector<std::string> bases(const std::string& word, bool keep_negation) const {
        std::vector<std::string> found;
        for (const std::string& base : base_forms_of(word)) {
            // Folded because the words it is compared with are folded too.
            std::string folded = small_letters(base);
            if (keep_negation && word.starts_with(negation) && !folded.starts_with(negation)) {
                continue;
            }
            found.push_back(std::move(folded));
        }
        return found;
    }

    // The base forms of a word, each word asked of the dictionary once in a judgement.
    const std::vector<std::string>& base_forms_of(const std::string& word) const {
        auto found = base_forms_seen_.find(word);
        if (found == base_forms_seen_.end()) {
            // An empty result is kept as well, so an unknown word is not asked for again. Entries
            // of a std::map stay in place as others are added, which keeps the returned references
            // valid.
            found = base_forms_seen_.emplace(word, base_forms_(word)).first;
        }
        return found->second;
    }

    const DictionaryAnswers& dictionary_;
    bool inflection_;
    const BaseForms& base_forms_;
    const CardAnswers& card_;
    // Members are initialised in the order they are declared here: folded_ is made from typed_, so
    // it has to stand after it.
    std::string typed_;   // tidied
    std::string folded_;  // and folded
    std::vector<Meaning> meanings_;
    std::vector<DictionaryAnswers::MeaningKey> keys_;  // of meanings_
    std::optional<DictionaryAnswers::Word> own_word_;
    // Mutable because judge() is const and fills it on the way.
    mutable std::map<std::string, std::vector<std::string>> base_forms_seen_;
};

}  // namespace

AnswerJudge::AnswerJudge(const DictionaryAnswers& dictionary, bool inflection, BaseForms base_forms)
    : dictionary_(dictionary), inflection_(inflection), base_forms_(std::move(base_forms)) {}

// A new Judging is made for each answer, so the base forms remembered last for one judgement only.
Judgement AnswerJudge::judge(const CardAnswers& card, std::string_view typed) const {
    return Judging(dictionary_, inflection_, base_forms_, card, typed).judge();
}

// Nothing is returned for other_word and almost: these need a second try, whose outcome goes to
// rating_after_retry.
std::optional<Rating> rating_now(Verdict verdict) {
    switch (verdict) {
        case Verdict::right:
        case Verdict::same_meaning:
            return Rating::good;
        case Verdict::wrong:
            return Rating::again;
        case Verdict::other_word:
        case Verdict::almost:
            break;
    }
    return std::nullopt;
}

// A first verdict that already has a rating keeps it, whatever the retry says. Otherwise only a
// right retry saves the answer: almost then right gives hard, other_word then right gives good,
// and almost twice gives again.
Rating rating_after_retry(Verdict first, Verdict retry) {
    if (const auto at_once = rating_now(first)) return *at_once;
    const bool right = retry == Verdict::right || retry == Verdict::same_meaning;
    if (!right) return Rating::again;
    return first == Verdict::almost ? Rating::hard : Rating::good;
}

BaseForms installed_base_forms() {
    std::shared_ptr<platform::PolishStems> stems = platform::PolishStems::open_installed();
    // An empty function tells the judge to leave inflected forms out.
    if (!stems) return {};
    // The lambda shares ownership of the stems, so they stay open as long as any copy of the
    // function lives. std::function needs a copyable callable, which a unique_ptr in the capture
    // would prevent.
    return [stems](std::string_view word) { return stems->base_forms(word); };
}

}  // namespace learning
