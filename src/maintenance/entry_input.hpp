// Typing a new dictionary entry, as the add and the modify screens ask for it.
#pragma once

// Clears the screen and reads an entry: the English word into `cr2` (at most 31 characters),
// the Polish text into `cr1` (at most 254), and, while the Polish text and then each further
// input end with a blank, one more meaning at a time, appended to `cr1` (through `inne`).
// Every input has its first letter capitalised and the rest lowercased. False when the user
// pressed ESC at any prompt.
bool type_entry();
