// The line editor through which every line of text is typed.
#pragma once

// An extended-key prefix byte (0 or 224) has been read and its second byte has not come yet.
// It lives for the whole run: a prefix left pending by one line still counts in the next.
extern bool q;

// Reads one line into `str` key by key, echoing what it keeps. The buffer holds at least
// `len` bytes (1 or more); its old text is blanked at entry and it always holds the text
// typed so far, at most `len` - 1 characters, NUL-terminated.
//
// Kept are printable ASCII and the 18 Polish letters (only digits with `digits_only`). The
// first character becomes a capital unless `keep_first`; later ones become small letters
// with `lower_rest`. A full buffer beeps at every key but ESC, ENTER, BACKSPACE and the keys
// below. Function and cursor keys are dropped; so is "Ó", which is the same byte as the
// cursor-key prefix.
//
// `prompt_mode` 1 (deleting) or 2 (modifying): TAB reprints the search prompt for the other
// language. `help_key`: the backtick shows how to make the window's buffer taller.
//
// Returns 0 on ESC, 5 on ENTER with the "(ANG)" prompt showing, 6 with the "(POL)" prompt;
// 0 for a null buffer.
unsigned short Duza_litera(char* str, unsigned len, bool keep_first, unsigned short prompt_mode,
                           bool digits_only, bool help_key, bool lower_rest);
