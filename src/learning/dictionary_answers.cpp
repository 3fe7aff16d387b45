#include "learning/dictionary_answers.hpp"

#include <algorithm>

#include "console/meanings.hpp"
#include "learning/grading.hpp"

namespace learning {
namespace {

std::uint64_t hash_of(std::string_view text) {
    return static_cast<std::uint64_t>(std::hash<std::string_view>{}(text));
}

}  // namespace

DictionaryAnswers::MeaningKey DictionaryAnswers::meaning_key(std::string_view meaning) {
    return hash_of(small_letters(meaning));
}

DictionaryAnswers::DictionaryAnswers(const std::function<std::optional<EntryTexts>()>& next_entry) {
    std::vector<std::pair<Word, MeaningKey>> pairs;
    while (const std::optional<EntryTexts> entry = next_entry()) {
        const auto [found, added] = words_.try_emplace(hash_of(small_letters(entry->english)),
                                                       static_cast<Word>(english_.size()));
        if (added) english_.emplace_back(entry->english);
        for (const std::string& meaning : meanings_of(entry->polish)) {
            pairs.emplace_back(found->second, meaning_key(meaning));
        }
    }
    std::sort(pairs.begin(), pairs.end());
    pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
    first_meaning_.assign(english_.size() + 1, 0);
    word_meanings_.reserve(pairs.size());
    meaning_words_.reserve(pairs.size());
    for (const auto& [word, meaning] : pairs) {
        ++first_meaning_[word + 1];
        word_meanings_.push_back(meaning);
        meaning_words_.emplace_back(meaning, word);
    }
    for (std::size_t word = 1; word < first_meaning_.size(); ++word) {
        first_meaning_[word] += first_meaning_[word - 1];
    }
    std::sort(meaning_words_.begin(), meaning_words_.end());
}

std::optional<DictionaryAnswers::Word> DictionaryAnswers::word(std::string_view english) const {
    const std::string folded = small_letters(english);
    const auto found = words_.find(hash_of(folded));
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
    const auto from = std::lower_bound(meaning_words_.begin(), meaning_words_.end(),
                                       std::pair<MeaningKey, Word>{meaning, 0});
    std::vector<Word> words;
    for (auto at = from; at != meaning_words_.end() && at->first == meaning; ++at) {
        words.push_back(at->second);
    }
    return words;
}

}  // namespace learning
