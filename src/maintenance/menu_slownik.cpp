#include "maintenance/menu_slownik.hpp"

// The dictionary menu is not built yet: it returns at once.
void menu_slownik() {}
