#include "settings/opcje.hpp"

// The options screen is not built yet: it returns at once.
bool Opcje() { return true; }
