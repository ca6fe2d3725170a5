#include "failure_edge.h"

#include <cmath>

namespace tamri {

namespace {

double *row(double *base, int n, int k)
{
    return base + static_cast<std::ptrdiff_t>(k) * n;
}

double gap_of(const failure_edge &e, int k)
{
    const double *in = row(e.inside, e.n, k), *out = row(e.outside, e.n, k);
    double sum = 0.0;
    for (int i = 0; i < e.n; ++i)
        sum += (out[i] - in[i]) * (out[i] - in[i]);
    return std::sqrt(sum);
}

double midpoint_distance(const failure_edge &e, int k, const double *at)
{
    const double *in = row(e.inside, e.n, k), *out = row(e.outside, e.n, k);
    double sum = 0.0;
    for (int i = 0; i < e.n; ++i) {
        const double d = 0.5 * (in[i] + out[i]) - at[i];
        sum += d * d;
    }
    return std::sqrt(sum);
}

}  // namespace

std::size_t edge_doubles(int n)
{
    const std::size_t nz = static_cast<std::size_t>(n);
    const std::size_t capacity = 2 * nz + 4;
    return 2 * capacity * nz + capacity + nz * (nz + 2) + 3 * capacity + nz;
}

void edge_init(failure_edge &e, int n, double *storage)
{
    e.n = n;
    e.capacity = 2 * n + 4;
    e.count = 0;
    e.next = 0;
    e.inside = storage;
    e.outside = storage + static_cast<std::ptrdiff_t>(e.capacity) * n;
    e.confirmed = e.outside + static_cast<std::ptrdiff_t>(e.capacity) * n;
    e.work = e.confirmed + e.capacity;
}

int edge_add(failure_edge &e, const double *inside, const double *outside)
{
    const int slot = e.next;
    e.next = (e.next + 1) % e.capacity;
    if (e.count < e.capacity)
        ++e.count;
    double *in = row(e.inside, e.n, slot), *out = row(e.outside, e.n, slot);
    for (int i = 0; i < e.n; ++i) {
        in[i] = inside[i];
        out[i] = outside[i];
    }
    e.confirmed[slot] = 0.0;
    return slot;
}

void edge_confirm(failure_edge &e, int slot)
{
    e.confirmed[slot] = 1.0;
}

void edge_tighten(failure_edge &e, int slot, const double *x, bool succeeded)
{
    double *end = row(succeeded ? e.inside : e.outside, e.n, slot);
    for (int i = 0; i < e.n; ++i)
        end[i] = x[i];
}

double edge_gap(const failure_edge &e, int slot)
{
    return gap_of(e, slot);
}

void edge_midpoint(const failure_edge &e, int slot, double *mid)
{
    const double *in = row(e.inside, e.n, slot), *out = row(e.outside, e.n, slot);
    for (int i = 0; i < e.n; ++i)
        mid[i] = 0.5 * (in[i] + out[i]);
}

double edge_nearest_distance(const failure_edge &e, const double *at)
{
    double nearest = HUGE_VAL;
    for (int k = 0; k < e.count; ++k)
        if (e.confirmed[k] != 0.0)
            nearest = std::fmin(nearest, midpoint_distance(e, k, at));
    return nearest;
}

double edge_nearest_gap(const failure_edge &e, const double *at)
{
    double nearest = HUGE_VAL, gap = HUGE_VAL;
    for (int k = 0; k < e.count; ++k) {
        const double d = midpoint_distance(e, k, at);
        if (d < nearest) {
            nearest = d;
            gap = gap_of(e, k);
        }
    }
    return gap;
}

namespace {

// A chord this many times longer than its brackets' widths gives the
// edge's direction to a twentieth of a radian.
constexpr double kSureChord = 20.0;

// v without its components along the first `kept` rows of an
// orthonormal basis, one row after another (Gram-Schmidt's order).
void remove_components(double *basis, int kept, int n, double *v)
{
    for (int q = 0; q < kept; ++q) {
        const double *u = row(basis, n, q);
        double t = 0.0;
        for (int i = 0; i < n; ++i)
            t += u[i] * v[i];
        for (int i = 0; i < n; ++i)
            v[i] -= t * u[i];
    }
}

// A bracket's width across the edge: along `across` (unit) when given,
// else its whole length. A bracket that grazes the edge is long but
// narrow across it, and its midpoint is as sure as a short one's.
double width_of(const failure_edge &e, int k, const double *across)
{
    if (across == nullptr)
        return gap_of(e, k);
    const double *in = row(e.inside, e.n, k), *out = row(e.outside, e.n, k);
    double w = 0.0;
    for (int i = 0; i < e.n; ++i)
        w += across[i] * (out[i] - in[i]);
    return std::fabs(w);
}

bool estimate_halfspace(failure_edge &e, const double *at, double reach, const double *across,
                        double *a, double *b)
{
    const int n = e.n;
    double *basis = e.work;                  // up to n - 1 orthonormal chords
    double *chord = basis + static_cast<std::ptrdiff_t>(n) * n;
    double *mid0 = chord + n;
    double *dist = mid0 + n;                 // per slot: its midpoint's distance
    double *used = dist + e.capacity;        // per slot: taken already
    // The anchor is the tightest bracket within reach: its midpoint is
    // the surest point of the edge.
    int nearest = -1;
    double nearest_gap = HUGE_VAL;
    for (int k = 0; k < e.count; ++k) {
        dist[k] = midpoint_distance(e, k, at);
        used[k] = e.confirmed[k] != 0.0 ? 0.0 : 1.0;
        if (!(dist[k] <= reach) || used[k] != 0.0)
            continue;
        const double g = width_of(e, k, across);
        if (nearest < 0 || g < nearest_gap) {
            nearest = k;
            nearest_gap = g;
        }
    }
    if (nearest < 0)
        return false;
    used[nearest] = 1.0;
    const double gap0 = width_of(e, nearest, across);
    const double *in0 = row(e.inside, n, nearest), *out0 = row(e.outside, n, nearest);
    for (int i = 0; i < n; ++i) {
        mid0[i] = 0.5 * (in0[i] + out0[i]);
        a[i] = (out0[i] - in0[i]) / gap_of(e, nearest);
    }
    // The chords to the other brackets, each kept when it is not nearly
    // in the span of those kept before. Per slot, its chord's length over
    // both brackets' widths (their midpoints' error): the chord's angle is
    // sure to about the inverse.
    double *quality = used + e.capacity;
    for (int j = 0; j < e.count; ++j) {
        if (used[j] != 0.0)
            continue;
        const double *in = row(e.inside, n, j), *out = row(e.outside, n, j);
        double length_sq = 0.0;
        for (int i = 0; i < n; ++i) {
            const double d = 0.5 * (in[i] + out[i]) - mid0[i];
            length_sq += d * d;
        }
        quality[j] = std::sqrt(length_sq) / (gap0 + width_of(e, j, across));
    }
    // The chords within reach that place the edge's direction to a
    // twentieth, surest first; then, while the direction is still short
    // of them, those beyond the reach, nearest first (a pole held at the
    // edge while the radius comes down leaves its surest brackets behind,
    // and a chord a few radii long on a curved edge tilts less than a
    // short one); last, any chord within reach longer than twice the
    // widths.
    int kept = 0;
    while (kept < n - 1) {
        int k = -1;
        for (int j = 0; j < e.count; ++j)
            if (used[j] == 0.0 && dist[j] <= reach && quality[j] >= kSureChord &&
                (k < 0 || quality[j] > quality[k]))
                k = j;
        if (k < 0)
            for (int j = 0; j < e.count; ++j)
                if (used[j] == 0.0 && quality[j] >= kSureChord && (k < 0 || dist[j] < dist[k]))
                    k = j;
        if (k < 0)
            for (int j = 0; j < e.count; ++j)
                if (used[j] == 0.0 && dist[j] <= reach && quality[j] > 2.0 &&
                    (k < 0 || quality[j] > quality[k]))
                    k = j;
        if (k < 0)
            break;
        used[k] = 1.0;
        const double *in = row(e.inside, n, k), *out = row(e.outside, n, k);
        double length_sq = 0.0;
        for (int i = 0; i < n; ++i) {
            chord[i] = 0.5 * (in[i] + out[i]) - mid0[i];
            length_sq += chord[i] * chord[i];
        }
        const double length = std::sqrt(length_sq);
        remove_components(basis, kept, n, chord);
        double left_sq = 0.0;
        for (int i = 0; i < n; ++i)
            left_sq += chord[i] * chord[i];
        const double left = std::sqrt(left_sq);
        if (!(left > 0.2 * length))
            continue;
        double *v = row(basis, n, kept++);
        for (int i = 0; i < n; ++i)
            v[i] = chord[i] / left;
    }
    // The normal: the nearest bracket's direction without its components
    // along the chords. A bracket that runs almost along the edge (a step
    // that grazed it) leaves little, but what it leaves is the direction
    // across the edge; only a direction within the chords' span to
    // rounding is no direction, and the bracket's own is kept then.
    for (int i = 0; i < n; ++i)
        chord[i] = a[i];
    remove_components(basis, kept, n, chord);
    double norm_sq = 0.0;
    for (int i = 0; i < n; ++i)
        norm_sq += chord[i] * chord[i];
    const double norm = std::sqrt(norm_sq);
    if (norm > 1e-8)
        for (int i = 0; i < n; ++i)
            a[i] = chord[i] / norm;
    double offset = 0.0;
    for (int i = 0; i < n; ++i)
        offset += a[i] * mid0[i];
    *b = offset;
    e.chords = kept;
    return gap_of(e, nearest) > 0.0;
}

}  // namespace

bool edge_halfspace(failure_edge &e, const double *at, double reach, double *a, double *b)
{
    // Once with the brackets' lengths as their widths, then again with
    // their widths across the edge that the first estimate found.
    if (!estimate_halfspace(e, at, reach, nullptr, a, b))
        return false;
    double *across = e.work + static_cast<std::ptrdiff_t>(e.n) * (e.n + 2) + 3 * e.capacity;
    for (int i = 0; i < e.n; ++i)
        across[i] = a[i];
    return estimate_halfspace(e, at, reach, across, a, b);
}

}  // namespace tamri
