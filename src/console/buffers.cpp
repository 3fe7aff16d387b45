/*
 * Defines the shared text buffers, zeroed so that each starts as an empty string.
 */
#include "console/buffers.hpp"

char cr1[256] = {};
char cr2[32] = {};
char odp[32] = {};
char inne[256] = {};
