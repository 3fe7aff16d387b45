#pragma once

#include "screens/entry_change.hpp"

// Finding entries to change: by English word or Polish meaning, then the chosen entry is
// modified or deleted. Returns to the dictionary menu on ESC.
void search_entries(EntryAction action);
