// What the entries of a dictionary answer, prepared once for a learning session so that a
// typed answer is set against every other entry at once: which word has an English text,
// the meanings of each word, and the words that hold a meaning. A word is all the entries
// with one English text. Texts are code page 852, compared with the case of every letter
// folded (Polish ones too).
//
// Meanings are kept as 64-bit hashes of their folded text, not as text. Preparing a
// dictionary of a million generated entries (some two million meanings) took 4.6 s of
// processor time and 155 MB with the folded texts as keys of hash tables, and 1.4 s and
// 113 MB so (the 16,051 entries of the real vocabulary: 32 ms, 5 MB), after which a judgement
// takes a fraction of a millisecond (bench/answer_judge_bench.cpp). Two of two million
// meanings share a hash about once in ten million dictionaries; the English words are kept
// and compared whole.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace learning {

// One entry: its English word and its Polish text (the meanings, as the entry stores them).
struct EntryTexts {
    std::string_view english;
    std::string_view polish;
};

class DictionaryAnswers {
  public:
    using MeaningKey = std::uint64_t;
    using Word = std::uint32_t;

    DictionaryAnswers() = default;
    // The entries `next_entry` gives, until it gives nothing.
    explicit DictionaryAnswers(const std::function<std::optional<EntryTexts>()>& next_entry);

    // The key of a meaning, whatever the case of its letters.
    static MeaningKey meaning_key(std::string_view meaning);

    // The word whose English is `english`, whatever the case of its letters.
    std::optional<Word> word(std::string_view english) const;
    // Its English as its first entry stores it.
    const std::string& english(Word word) const;
    // The keys of its meanings, over all its entries: sorted, each once.
    std::vector<MeaningKey> meanings(Word word) const;
    // The words that hold the meaning, in the order of their first entries.
    std::vector<Word> words_with(MeaningKey meaning) const;

  private:
    std::unordered_map<std::uint64_t, Word> words_;  // by the hash of the folded English
    std::vector<std::string> english_;
    std::vector<std::size_t> first_meaning_;  // of each word in word_meanings_, and the end
    std::vector<MeaningKey> word_meanings_;
    std::vector<std::pair<MeaningKey, Word>> meaning_words_;  // sorted
};

}  // namespace learning
