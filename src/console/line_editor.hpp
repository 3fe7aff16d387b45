// The line editor through which every line of text is typed.
#pragma once

#include <functional>

// The pair of search prompts that TAB switches between while a search text is typed.
enum class SearchPrompt {
    none,       // TAB is an ordinary key, and is dropped
    deleting,   // "Podaj wpis do skasowania (ANG): " and "(POL): "
    modifying,  // "Podaj wpis do edycji (ANG): " and "(POL): "
};

// The text of a search prompt: the "(POL)" one when `polish`, else the "(ANG)" one.
const char* search_prompt_text(SearchPrompt prompt, bool polish);

// How one line is typed. Kept are printable ASCII and the 18 Polish letters.
struct LineOptions {
    bool keep_first = false;  // the first character stays as typed, else it becomes a capital
    SearchPrompt search_prompt = SearchPrompt::none;  // TAB reprints it for the other language
    bool digits_only = false;                         // only "0" to "9" are kept
    bool help_key = false;    // the backtick shows how to make the window's buffer taller
    bool lower_rest = false;  // every later character becomes a small letter
    // Given each function or cursor key typed on this line (its prefix and second byte),
    // which is then dropped as ever; nothing: they are dropped unseen.
    std::function<void(unsigned char prefix, unsigned char code)> extended_key = {};
};

// How a line ended.
enum class LineEnd {
    cancelled,       // ESC
    entered,         // ENTER, with the "(ANG)" search prompt showing or none
    entered_polish,  // ENTER with the "(POL)" search prompt showing
};

// Reads one line into `str` key by key, echoing what it keeps. The buffer holds at least
// `len` bytes (1 or more); its old text is blanked at entry and it always holds the text
// typed so far, at most `len` - 1 characters, NUL-terminated.
//
// A full buffer beeps at every key but ESC, ENTER, BACKSPACE and the keys below. Function and
// cursor keys are dropped (shown to options.extended_key first); so is "Ó", which is the same
// byte as the cursor-key prefix.
//
// A null buffer gives LineEnd::cancelled at once.
LineEnd edit_line(char* str, unsigned len, const LineOptions& options);

// Waits for a key between two lines (the key that leads to the next question) and returns
// it. The prefix of a function or cursor key stays pending for the line editor, so that the
// key's second byte is not typed into the next line.
unsigned char read_key_before_line();
