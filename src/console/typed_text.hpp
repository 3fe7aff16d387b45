// Text as the line editor stores it when an entry is typed on the add screen, for text that
// comes from elsewhere (an imported file) and must look as if it had been typed.
#pragma once

#include <cstddef>
#include <string>

// Converts `text` (code page 852) in place as the line editor converts the keys of an English
// word or a Polish meaning: the first character becomes a capital, every later one a small
// letter. Returns the index of the first character the editor would not take (a control byte,
// DEL, a letter of the code page other than the 18 Polish ones), or std::string::npos when it
// takes them all; `text` is then converted up to that character only.
std::size_t type_as_entry_text(std::string& text);
