/*
 * Turns the words after the program's name into a decision, or into a Polish message when they
 * make no sense. The loop takes options from the left until a word that is not one, then hands the
 * rest over unparsed. The builders for an unknown option and a missing value also serve the
 * companion commands' parser; they leave out the program's name, which report_usage_error puts in
 * front.
 */
#include "shell/command_line.hpp"

#include <filesystem>

#include "console/command_text.hpp"

namespace {

// Starts from a fresh CommandLine, so folders gathered before the mistake are dropped.
CommandLine failure(std::string message) {
    CommandLine line;
    line.action = StartAction::error;
    line.error = std::move(message);
    return line;
}

// -C and --dir accumulate as in make and git: "-C a -C b" runs in a/b.
// The names are UTF-8 on every system, and '/' joins them.
void add_directory(CommandLine& line, const std::string& directory) {
    const auto path_of = [](const std::string& utf8) {
        return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
    };
    // The path operator lets an absolute name replace what came before: "-C a -C /b" runs in /b.
    const std::u8string joined = (path_of(line.directory) / path_of(directory)).generic_u8string();
    line.directory.assign(joined.begin(), joined.end());
}

}  // namespace

CommandLine parse_command_line(const std::vector<std::string>& words) {
    CommandLine line;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (word == "--") {
            ++i;
            // With nothing after "--" the action stays interactive. Otherwise control drops to the
            // command code below, so the next word is the command even if it begins with a dash.
            if (i == words.size()) return line;
        } else if (word == "-h" || word == "--help") {
            line.action = StartAction::help;
            return line;
        } else if (word == "--version") {
            line.action = StartAction::version;
            return line;
        } else if (word == "-C" || word == "--dir") {
            // The next word is the value whatever it looks like, so "-C --help" names a folder.
            if (i + 1 == words.size() || words[i + 1].empty()) {
                return failure(missing_value_message(word, "nazwy katalogu"));
            }
            add_directory(line, words[++i]);
            continue;
        } else if (word.starts_with("--dir=") || (word.starts_with("-C") && word.size() > 2)) {
            const std::string_view joined = word.starts_with("-C") ? "-C" : "--dir=";
            const std::string directory = word.substr(joined.size());
            if (directory.empty()) return failure(missing_value_message("--dir", "nazwy katalogu"));
            add_directory(line, directory);
            continue;
        } else if (word.size() > 1 && word.starts_with('-')) {
            // A lone "-" does not get here and is taken as the command's name.
            return failure(unknown_option_message(word));
        }
        // The first word that is not an option names the command; the rest is its own.
        line.action = StartAction::command;
        // Reads words[i] and not word, because after "--" the index has moved on while word still
        // refers to "--".
        line.command = words[i];
        line.arguments.assign(words.begin() + static_cast<std::ptrdiff_t>(i) + 1, words.end());
        return line;
    }
    return line;
}

int report_usage_error(std::ostream& err, std::string_view message) {
    err << "trelvik: " << message << "\nSpróbuj „trelvik --help”.\n";
    return exit_usage_error;
}

std::string unknown_command_message(std::string_view name) {
    return "nieznane polecenie " + quoted_word(name);
}

std::string bad_directory_message(std::string_view directory) {
    return "nie można pracować w katalogu " + quoted_word(directory) +
           ": nie istnieje lub brak dostępu";
}

std::string unknown_option_message(std::string_view word) {
    return "nieznana opcja " + quoted_word(word);
}

std::string missing_value_message(std::string_view option, std::string_view what) {
    return "opcja " + quoted_word(option) + " wymaga " + std::string(what);
}
