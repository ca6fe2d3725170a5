#include "box.h"

#include <cmath>

namespace tamri {

namespace {

double lower_of(const solver_state &s, int i)
{
    return s.lower != nullptr ? s.lower[i] : -HUGE_VAL;
}

double upper_of(const solver_state &s, int i)
{
    return s.upper != nullptr ? s.upper[i] : HUGE_VAL;
}

}  // namespace

bool held(const solver_state &s, int i)
{
    return (s.lower != nullptr || s.upper != nullptr) && lower_of(s, i) < upper_of(s, i);
}

void hold_point(const solver_state &s, double *x)
{
    if (s.lower == nullptr && s.upper == nullptr)
        return;
    for (int i = 0; i < s.n; ++i) {
        if (!held(s, i))
            continue;
        if (x[i] < lower_of(s, i))
            x[i] = lower_of(s, i);
        if (x[i] > upper_of(s, i))
            x[i] = upper_of(s, i);
    }
}

void hold_point_as_start(solver_state &s)
{
    if (s.lower == nullptr && s.upper == nullptr)
        return;
    for (int i = 0; i < s.n; ++i) {
        if (s.x[i] < lower_of(s, i))
            s.x[i] = lower_of(s, i);
        if (s.x[i] > upper_of(s, i))
            s.x[i] = upper_of(s, i);
    }
}

bool offset_in_box(const solver_state &s, const double *d)
{
    const double *pole = simplex_col(s, s.n);
    for (int i = 0; i < s.n; ++i) {
        if (!held(s, i))
            continue;
        const double v = pole[i] + d[i];
        if (v < lower_of(s, i) || v > upper_of(s, i))
            return false;
    }
    return true;
}

double initial_offset(const solver_state &s, int i, double x_i)
{
    const double rho = s.rho;
    if (!held(s, i))
        return rho;
    const double lo = lower_of(s, i), hi = upper_of(s, i);
    if (x_i + rho <= hi)
        return rho;
    if (x_i - rho >= lo)
        return -rho;
    const double up = hi - x_i, down = x_i - lo;
    return up >= down ? up : -down;
}

// Whether the pole moved by offset along axis i, held within the bounds
// as the point evaluated is, has coordinate v there.
bool lands_on(const solver_state &s, int i, double offset, double v)
{
    const double *pole = simplex_col(s, s.n);
    for (int k = 0; k < s.n; ++k)
        s.lp_work[k] = pole[k];
    s.lp_work[i] += offset;
    hold_point(s, s.lp_work);
    return s.lp_work[i] == v;
}

bool pole_on_bound_toward(const solver_state &s, int i, double d)
{
    if (!held(s, i))
        return false;
    // Within a rounding of the radius counts as on it.
    const double v = simplex_col(s, s.n)[i], near = 1e-12 * s.rho;
    return (d < 0.0 && v - lower_of(s, i) <= near) || (d > 0.0 && upper_of(s, i) - v <= near);
}

void clip_step(const solver_state &s, double *step)
{
    const double *pole = simplex_col(s, s.n);
    for (int i = 0; i < s.n; ++i) {
        if (!held(s, i))
            continue;
        const double v = pole[i] + step[i];
        if (v > upper_of(s, i))
            step[i] = upper_of(s, i) - pole[i];
        else if (v < lower_of(s, i))
            step[i] = lower_of(s, i) - pole[i];
    }
}

double box_fraction(const solver_state &s, const double *d)
{
    const double *pole = simplex_col(s, s.n);
    double t = 1.0;
    for (int i = 0; i < s.n; ++i) {
        if (!held(s, i) || d[i] == 0.0)
            continue;
        const double room = d[i] > 0.0 ? upper_of(s, i) - pole[i] : lower_of(s, i) - pole[i];
        const double r = room / d[i];
        if (r < t)
            t = r > 0.0 ? r : 0.0;
    }
    return t;
}

}  // namespace tamri
