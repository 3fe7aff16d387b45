#pragma once

// The dictionary menu: adding words, user dictionaries, finding entries to change, the
// entry listing. Returns to the main menu on ESC.
void menu_slownik();
