// Prints the trace of every problem of problems.h, twice over when asked
// ("trace_dump 2"). Built several times from the solver's sources with
// different optimisation flags; the determinism test compares the outputs
// byte for byte.
#include <cstdio>
#include <cstdlib>

#include "problems.h"

int main(int argc, char **argv)
{
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 1;
    for (int round = 0; round < rounds; ++round)
        for (const robust::problem &p : robust::problems())
            std::fputs(robust::trace_of(p).c_str(), stdout);
    return 0;
}
