// Deleting or replacing one entry of a dictionary file, every other byte kept.
#pragma once

// Removes the entry whose byte range is `start` to `end` from the dictionary at `path`
// (`usun`), or asks for a new entry and puts it in the old one's place. Before a
// modification `path` is turned into its form with backslashes, in the caller's buffer, and
// the dictionary is copied to BAK. The file is replaced as a whole and atomically: it holds
// either the old content or the new; it is streamed, so memory does not grow with its size. True when the file was rewritten; false on ESC, when
// the file cannot be read or no longer holds that entry, and after the critical error screen
// when the new file cannot be written.
bool edytuj(unsigned long start, unsigned long end, char* path, bool usun);
