// The text buffers shared by the screens for the whole run. All code page 852, NUL-terminated.
#pragma once

// The Polish text of the current entry: at most 254 characters.
extern char cr1[256];
// The English word of the current entry: at most 31 characters.
extern char cr2[32];
// The user's answer in the quiz.
extern char odp[32];
// One further-meanings input while adding words, or the meaning list in the quiz.
extern char inne[256];
