// The program's options: the settings in force for the whole run, and the screens' side of
// their file Settings.stg (its layout and the silent reading and writing: settings_file.hpp).
#pragma once

#include "settings/settings_file.hpp"

// The nine stored settings in force. The globals below name its fields one by one.
extern Settings current_settings;

// false: after a wrong answer the quiz shows the correct one.
extern bool& Do_show_if;
// false: the quiz picks entries at random; true: in file order.
extern bool& Losownie_po_kolei;
// true: the counts of good and bad answers are shown when a quiz session ends.
extern bool& DobreZle;
// true: a quiz session ends after `sesja` questions.
extern bool& Limit;
// true: leaving the options screen with ESC also clears `gwiazdka`.
extern bool& AutoZapis;
// true: adding words to a dictionary makes a backup copy of it.
extern bool& Kopie;
// true: the quiz accepts inflected forms of a Polish meaning.
extern bool& Odmiana;
// The number of questions in a quiz session while `Limit` is on.
extern unsigned& sesja;
// The answer limit as the user typed it (digits), shown by the options screen.
extern char (&slownie)[32];

// A setting was changed on the options screen since the last save that cleared this mark.
extern bool gwiazdka;
// Good and bad answers of the running quiz session.
extern unsigned dobreOdp;
extern unsigned ZleOdp;

// Loads Settings.stg into `settings`. When the file does not open: shows that it is damaged
// or missing, waits for a key, deletes it, clears the screen and returns false. A short file
// leaves the settings it does not reach as they were.
bool Wczytaj_ustawienia(Settings& settings);

// Writes `settings` to Settings.stg, replacing the file atomically. When it cannot be
// written: shows that, waits for a key and returns false; the old file stays as it was.
bool Zapisz_ustawienia(const Settings& settings);

// The same, with the nine settings one by one in file order, the limit's text by its first
// stored_limit_text bytes.
bool Wczytaj_ustawienia(bool& do_show_if, bool& losowo_po_kolei, bool& dobre_zle, bool& limit,
                        unsigned& sesja_, char* slownie_, bool& auto_zapis, bool& kopie,
                        bool& odmiana);
bool Zapisz_ustawienia(bool do_show_if, bool losowo_po_kolei, bool dobre_zle, bool limit,
                       unsigned sesja_, char* slownie_, bool& auto_zapis, bool& kopie,
                       bool& odmiana);
