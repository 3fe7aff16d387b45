/*
 * Builds an index between English words and their meanings in one pass over the entries, and then
 * answers lookups in both directions. Words are numbered in the order they first appear, and
 * meanings are kept only as hashes of their text in small letters. word_meanings_ holds the
 * meanings of all words end to end, first_meaning_ where each word's share begins, and
 * meaning_words_ the same pairs sorted by meaning. The lookups change nothing.
 */
#include "learning/dictionary_answers.hpp"

#include <algorithm>

#include "console/letters.hpp"
#include "console/meanings.hpp"
#include "learning/grading.hpp"

namespace learning {
namespace {

// std::hash promises equal results only within one run of the program, so these keys must not be
// stored.
std::uint64_t hash_of(std::string_view text) {
    return static_cast<std::uint64_t>(std::hash<std::string_view>{}(text));
}

}  // namespace

// Must fold letters just as key_of does in the constructor, or keys made here would miss those in
// the index.
DictionaryAnswers::MeaningKey DictionaryAnswers::meaning_key(std::string_view meaning) {
    return hash_of(small_letters(meaning));
}

DictionaryAnswers::DictionaryAnswers(const std::function<std::optional<EntryTexts>()>& next_entry) {
    // Each entry's word and meanings, in file order; then the meanings of each word, placed
    // by counting them, and the words of each meaning, sorted by meaning.
    std::vector<std::pair<Word, MeaningKey>> pairs;
    std::string folded;  // one text folded, kept for the next so that it seldom allocates
    const auto key_of = [&](std::string_view text) {
        folded.assign(text);
        for (char& letter : folded) letter = small_letter(letter);
        return hash_of(folded);
    };
    while (const std::optional<EntryTexts> entry = next_entry()) {
        // A word met again in another case keeps its number and first spelling: "Bank" and then
        // "bank" are one word, shown as "Bank".
        const auto [found, added] =
            words_.try_emplace(key_of(entry->english), static_cast<Word>(english_.size()));
        if (added) english_.emplace_back(entry->english);
        const std::string list = meaning_list(entry->polish);
        // Each meaning is what stands before a line break, so "kot\nkocur\n" gives two; text after
        // the last break would not count.
        for (std::size_t start = 0, end; (end = list.find('\n', start)) != std::string::npos;
             start = end + 1) {
            pairs.emplace_back(found->second,
                               key_of(std::string_view(list).substr(start, end - start)));
        }
    }
    first_meaning_.assign(english_.size() + 1, 0);
    // Each count goes one place up so that the running sum below turns counts into starts: 2, 0
    // and 3 meanings give 0, 2, 0, 3 and then 0, 2, 2, 5. A word without meanings has equal start
    // and end.
    for (const auto& pair : pairs) ++first_meaning_[pair.first + 1];
    for (std::size_t word = 1; word < first_meaning_.size(); ++word) {
        first_meaning_[word] += first_meaning_[word - 1];
    }
    word_meanings_.resize(pairs.size());
    // The next free place of each word, in a copy because first_meaning_ must keep the starts.
    std::vector<std::size_t> placed(first_meaning_.begin(), first_meaning_.end() - 1);
    for (const auto& [word, meaning] : pairs) word_meanings_[placed[word]++] = meaning;
    pairs = {};
    // Each word's meanings sorted and each once; the words left behind them close up.
    std::size_t kept = 0;
    meaning_words_.reserve(word_meanings_.size());
    for (std::size_t word = 0; word + 1 < first_meaning_.size(); ++word) {
        const auto begin =
            word_meanings_.begin() + static_cast<std::ptrdiff_t>(first_meaning_[word]);
        const auto end =
            word_meanings_.begin() + static_cast<std::ptrdiff_t>(first_meaning_[word + 1]);
        std::sort(begin, end);
        // Overwritten only now that begin and end are known; the next word's old start is still
        // untouched.
        first_meaning_[word] = kept;
        for (auto at = begin; at != end; ++at) {
            // Writing never overtakes reading, so the element before still holds its sorted value:
            // 5, 5, 7 becomes 5, 7.
            if (at != begin && *at == *(at - 1)) continue;
            meaning_words_.emplace_back(*at, static_cast<Word>(word));
            word_meanings_[kept++] = *at;
        }
    }
    // The last element is the end of the last word, which the loop still had to read in its old
    // form.
    first_meaning_.back() = kept;
    word_meanings_.resize(kept);
    word_meanings_.shrink_to_fit();
    std::sort(meaning_words_.begin(), meaning_words_.end());
}

std::optional<DictionaryAnswers::Word> DictionaryAnswers::word(std::string_view english) const {
    const std::string folded = small_letters(english);
    const auto found = words_.find(hash_of(folded));
    // The map knows words by hash alone, so the text is compared as well, and a word that merely
    // shares a hash is not found.
    if (found == words_.end() || small_letters(english_[found->second]) != folded) {
        return std::nullopt;
    }
    return found->second;
}

const std::string& DictionaryAnswers::english(Word word) const {
    return english_[word];
}

std::vector<DictionaryAnswers::MeaningKey> DictionaryAnswers::meanings(Word word) const {
    return {word_meanings_.begin() + static_cast<std::ptrdiff_t>(first_meaning_[word]),
            word_meanings_.begin() + static_cast<std::ptrdiff_t>(first_meaning_[word + 1])};
}

std::vector<DictionaryAnswers::Word> DictionaryAnswers::words_with(MeaningKey meaning) const {
    // Word numbers begin at 0, so this pair sorts no later than any with the same meaning and the
    // search lands on the first. It relies on the constructor's final sort.
    const auto from = std::lower_bound(meaning_words_.begin(), meaning_words_.end(),
                                       std::pair<MeaningKey, Word>{meaning, 0});
    std::vector<Word> words;
    for (auto at = from; at != meaning_words_.end() && at->first == meaning; ++at) {
        words.push_back(at->second);
    }
    return words;
}

}  // namespace learning
