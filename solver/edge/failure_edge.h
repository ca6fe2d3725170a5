// The edge of the region where the functions fail (a value that is not
// finite), learned from the evaluations on either side of it: pairs of a
// point that succeeded and one that failed, each pair bracketing the edge
// along one segment and tightened as that segment is bisected. Near a
// point the edge is modelled as a half-space, a x <= b, whose normal
// points into the failure region: orthogonal to the chords between the
// nearest brackets' midpoints, and otherwise as close as possible to the
// nearest bracket's own direction. Any method that keeps its steps
// inside a linear constraint can use it; nothing here evaluates.
//
// Plain arrays, storage given by the caller (edge_doubles(n)), no
// allocation.
#ifndef TAMRI_FAILURE_EDGE_H
#define TAMRI_FAILURE_EDGE_H

#include <cstddef>

namespace tamri {

struct failure_edge {
    int n = 0;
    int capacity = 0;  // brackets kept; the oldest gives way
    int count = 0;
    int next = 0;      // the slot the next new bracket takes
    // Chords that placed the latest half-space's normal (0: the nearest
    // bracket's own direction alone, a guess).
    int chords = 0;
    double *inside = nullptr;   // capacity x n: the successful ends
    double *outside = nullptr;  // capacity x n: the failed ends
    // Per slot, 1 once two points of its segment failed: a single failure
    // may be the functions' whim rather than an edge, and only confirmed
    // brackets model the edge.
    double *confirmed = nullptr;
    double *work = nullptr;     // n * (n + 3) + 3 * capacity
};

// Doubles of storage for n variables.
std::size_t edge_doubles(int n);

void edge_init(failure_edge &e, int n, double *storage);

// Stores a new bracket and returns its slot.
int edge_add(failure_edge &e, const double *inside, const double *outside);

// Marks the bracket in slot as confirmed.
void edge_confirm(failure_edge &e, int slot);

// Moves one end of the bracket in slot to x (a point on its segment):
// the inside end when x succeeded, else the outside end.
void edge_tighten(failure_edge &e, int slot, const double *x, bool succeeded);

// The half-space a x <= b that models the edge near `at`, from the
// confirmed brackets whose midpoints lie within reach of it: a (n values, unit
// length) and b. False when no bracket is that near.
bool edge_halfspace(failure_edge &e, const double *at, double reach, double *a, double *b);

// The width of the bracket in slot and its midpoint (n values).
double edge_gap(const failure_edge &e, int slot);
void edge_midpoint(const failure_edge &e, int slot, double *mid);

// The distance from `at` to the nearest confirmed bracket's midpoint,
// HUGE_VAL when none.
double edge_nearest_distance(const failure_edge &e, const double *at);

// The width of the bracket nearest `at` (by midpoint), HUGE_VAL when none.
double edge_nearest_gap(const failure_edge &e, const double *at);

}  // namespace tamri

#endif
