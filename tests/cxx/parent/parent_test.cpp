#include <cmath>
#include <cstdio>

#include "parent.h"

int main()
{
    const double f = smallest_square_sum();
    std::printf("parent: f = %.8f\n", f);
    return std::fabs(f - 0.5) < 1e-6 ? 0 : 1;
}
