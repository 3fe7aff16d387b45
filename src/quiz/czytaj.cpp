#include "quiz/czytaj.hpp"

// The quiz is not built yet: it returns at once.
void Czytaj(bool) {}
