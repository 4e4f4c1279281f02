/*
 * Forwards to the C library's generator; two constructions within one second restart the same
 * sequence.
 */
#include "RNG.h"

#include <cstdlib>
#include <ctime>

RNG::RNG() { std::srand(static_cast<unsigned>(std::time(nullptr))); }

int RNG::roll() { return std::rand(); }
