#include "maintenance/lista.hpp"

// The entry listing is not built yet: it returns at once.
void lista() {}
