/*
 * Turns typed text into a dictionary's path by trying the two letters first and a catalogue number
 * after them.
 */
#include "storage/dictionary_choice.hpp"

#include <cstdio>

#include "storage/dictionary_file.hpp"
#include "storage/file_names.hpp"

DictionaryChoice dictionary_of_choice(const char* typed, const std::vector<CatalogueLine>& lines) {
    DictionaryChoice choice;
    if (typed[0] == 'A' || typed[0] == 'a') {
        return {DictionaryChoice::Outcome::chosen, main_dictionary};
    }
    if (typed[0] == 'B' || typed[0] == 'b') {
        return {DictionaryChoice::Outcome::chosen, important_words_dictionary};
    }
    int number = 0;
    const CatalogueLine* line =
        std::sscanf(typed, "%i", &number) == 1 ? numbered_line(lines, number) : nullptr;
    if (line == nullptr) return choice;
    if (!usable_dictionary_path(line->text)) {
        choice.outcome = DictionaryChoice::Outcome::unusable_line;
        return choice;
    }
    return {DictionaryChoice::Outcome::chosen, std::string(line->text)};
}
