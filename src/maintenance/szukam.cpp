#include "maintenance/szukam.hpp"

// The search is not built yet: it returns at once.
void szukam(bool) {}
