#include "shell/command_line.hpp"

#include <filesystem>

#include "program_version.hpp"

namespace {

// A word as it may be shown in a message: control bytes become '?', so nothing typed on the
// command line can reach the terminal as a command.
std::string shown(std::string_view word) {
    std::string text(word);
    for (char& c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) c = '?';
    }
    return "„" + text + "”";
}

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
            if (i == words.size()) return line;
        } else if (word == "-h" || word == "--help") {
            line.action = StartAction::help;
            return line;
        } else if (word == "--version") {
            line.action = StartAction::version;
            return line;
        } else if (word == "-C" || word == "--dir") {
            if (i + 1 == words.size() || words[i + 1].empty()) {
                return failure("opcja " + shown(word) + " wymaga nazwy katalogu");
            }
            add_directory(line, words[++i]);
            continue;
        } else if (word.starts_with("--dir=") || (word.starts_with("-C") && word.size() > 2)) {
            const std::string directory = word.substr(word.starts_with("-C") ? 2 : 6);
            if (directory.empty()) return failure("opcja „--dir” wymaga nazwy katalogu");
            add_directory(line, directory);
            continue;
        } else if (word.size() > 1 && word.starts_with('-')) {
            return failure("nieznana opcja " + shown(word));
        }
        // The first word that is not an option names the command; the rest is its own.
        line.action = StartAction::command;
        line.command = words[i];
        line.arguments.assign(words.begin() + static_cast<std::ptrdiff_t>(i) + 1, words.end());
        return line;
    }
    return line;
}

std::string unknown_command_message(std::string_view name) {
    return "nieznane polecenie " + shown(name);
}

std::string bad_directory_message(std::string_view directory) {
    return "nie można pracować w katalogu " + shown(directory) + ": nie istnieje lub brak dostępu";
}

std::string usage_text() {
    return R"(Użycie: trelvik [-C KATALOG]
        trelvik [-C KATALOG] POLECENIE [ARGUMENTY...]
        trelvik --help | --version

Trelvik to program do nauki słówek angielskich. Prowadzi słowniki angielskich słów
z polskimi znaczeniami: dodaje, wyszukuje, poprawia, usuwa i wypisuje wpisy, zakłada
własne słowniki i sprawdza znajomość słówek w obu kierunkach. Uruchomiony bez poleceń
otwiera menu główne w terminalu szerokim na 80 kolumn; ESC w menu głównym kończy pracę.

Pliki trzyma w katalogu, w którym go uruchomiono (albo w KATALOGU z opcji -C):
  Settings.stg   opcje
  Baza.dat       słownik główny
  Word_Base.dat  słownik najważniejszych słów
  Moje/          własne słowniki, wymienione w FileList.ini
  BAK/           kopie zapasowe słowników

Polecenia (działają bez ekranów programu i piszą tekst w UTF-8):
  export SŁOWNIK [PLIK] [--format csv|tsv]
                     wypisz wpisy słownika do PLIKU albo na standardowe wyjście
  import PLIK SŁOWNIK [--format csv|tsv|dictd] [--skip-bad]
                     dodaj do SŁOWNIKA wpisy z PLIKU ("-" to standardowe wejście)
  check [SŁOWNIK]    sprawdź słownik albo wszystkie słowniki
SŁOWNIK to A (słownik główny), B (słownik najważniejszych słów) albo nazwa
własnego słownika bez ".dat".

Opcje:
  -C, --dir KATALOG  pracuj w KATALOGU zamiast w bieżącym (KATALOG musi istnieć)
  -h, --help         pokaż ten opis i zakończ
      --version      pokaż wersję programu i zakończ

Kod wyjścia: 0, gdy program zakończył się zwykle; 1, gdy polecenie odmówiło pracy
lub się nie powiodło; 2 przy błędzie w wierszu poleceń lub gdy KATALOGU nie ma.
)";
}

std::string version_text() {
    return "trelvik " + std::string(program_version) + "\n";
}

std::string usage_hint() {
    return "Spróbuj „trelvik --help”.\n";
}
