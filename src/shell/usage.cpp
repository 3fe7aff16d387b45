/*
 * Builds the texts that describe the program on the command line. Both functions return a finished
 * string and print nothing, so the choice of stream and exit status stays with the caller. They
 * share no state and read neither files nor settings, so they can be called at any point, even
 * before a working folder is chosen. Each text ends with its own line feed, and a caller need not
 * add one.
 */
#include "shell/usage.hpp"

#include "program_version.hpp"

// The text does not carry the `_cp852` suffix that the main menu puts on its own, so it must be
// converted before it is shown the way the menu is.
std::string usage_text() {
    // In this raw literal line breaks, indentation and quotes come out as typed, and the text
    // starts right behind the opening bracket so that no blank line comes first. A closing bracket
    // directly followed by a double quote would end it early. The defaults and limits (20 new
    // words a day, 30 days, retention 0.70 to 0.97) and the file names are plain text tied to no
    // constant, so a change to them elsewhere must be repeated here by hand.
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
  Nauka/         dzienniki powtórek, po jednym na urządzenie, i fsrs.txt z wagami

Polecenia (piszą tekst w UTF-8; tylko learn ma ekrany programu):
  export SŁOWNIK [PLIK] [--format csv|tsv|ssv|excel]
                     wypisz wpisy słownika do PLIKU albo na standardowe wyjście;
                     excel to plik dla arkusza z polskimi ustawieniami (średniki)
  import PLIK SŁOWNIK [--format csv|tsv|ssv|excel|dictd] [--skip-bad]
         [--common POZIOM]
                     dodaj do SŁOWNIKA wpisy z PLIKU ("-" to standardowe wejście);
                     bez --format separator (tabulator, średnik, przecinek) wynika
                     z pierwszego wiersza; z --common tylko częste słowa, z list
                     pakietu scowl do POZIOMU
  check [SŁOWNIK]    sprawdź słownik albo wszystkie słowniki
  learn [SŁOWNIK] [--new N] [--direction en|pl|both] [--order common|file|random]
        [--sound on|off] [--voice en-gb|en-us] [--retention R]
                     ucz się z powtórkami: karty, na które przyszła pora, potem do N
                     nowych dziennie (20): najczęstsze słowa najpierw, gdy są listy
                     pakietu scowl, słowa jednego poziomu (bez list: wszystkie)
                     w kolejności losowej, tej samej na każdym urządzeniu; --order file
                     to kolejność słownika; bez SŁOWNIKA wybór jak w teście; drugi kierunek słowa czeka do jutra; po ocenie
                     F8 - miałem rację, F9 - cofnij odpowiedź; angielskie słowa
                     wymawia syntezator mowy (F2 powtarza, F3 czyta polskie
                     znaczenia), --sound i --voice zapamiętuje się na tym komputerze;
                     --retention od 0.70 do 0.97 (zamiast 0.90) zostaje
                     w Nauka/fsrs.txt
  cards [SŁOWNIK]    wypisz stan każdej powtarzanej karty (TSV)
  stats [SŁOWNIK] [--days N] [--format tsv]
                     pokaż postępy: karty i poznane karty każdego słownika, powtórki
                     na dziś i w prognozie na N dni (30), skuteczność, serię dni nauki,
                     dzisiejszy czas nauki, najtrudniejsze słowa, pijawki i wagi FSRS-6
  optimize [SŁOWNIK] dopasuj wagi FSRS-6 do odpowiedzi z dzienników powtórek
                     (wszystkich słowników albo SŁOWNIKA) i zapisz je w Nauka/fsrs.txt,
                     skąd biorą je learn, cards i stats; pokaż, jak przewidują
                     odpowiedzi, i ile powtórek dziennie daje każda retencja
  say TEKST [--lang en|en-gb|en-us|pl] [--wav PLIK]
                     powiedz TEKST głosem syntezatora mowy, jak mówi learn
                     (en to en-gb), albo zapisz go do PLIKU WAV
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
    // Converting the constant to std::string first makes both plus signs join text, whichever
    // string type it has.
    return "trelvik " + std::string(program_version) + "\n";
}
