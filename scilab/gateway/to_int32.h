// Conversion of an interpreter number to a 32-bit count or flag.
#ifndef TAMRI_TO_INT32_H
#define TAMRI_TO_INT32_H

#include <climits>

namespace gateway {

// Truncates toward zero; a NaN, an infinity or a value whose truncation
// leaves the 32-bit range gives INT_MIN.
inline int to_int32(double v)
{
    if (v > -2147483649.0 && v < 2147483648.0)
        return static_cast<int>(v);
    return INT_MIN;
}

}  // namespace gateway

#endif
