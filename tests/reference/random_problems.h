// Seeded random problems for the differential tests, and a callback that
// records every point it is asked to evaluate. The same seed always gives
// the same problem, on any platform: the generator is our own.
#ifndef TAMRI_REFERENCE_RANDOM_PROBLEMS_H
#define TAMRI_REFERENCE_RANDOM_PROBLEMS_H

#include <cstdint>
#include <string>
#include <vector>

#include "tamri/cobyla.h"

namespace difftest {

// splitmix64: small, fast and the same everywhere.
struct rng {
    uint64_t state;
    explicit rng(uint64_t seed) : state(seed) {}
    uint64_t next();
    double unit();                       // [0, 1)
    double uniform(double lo, double hi);
    int integer(int lo, int hi);         // lo..hi inclusive
    bool chance(double p);
};

enum objective_kind {
    obj_quadratic,
    obj_product,
    obj_sines,
    obj_piecewise,
    obj_constant,
    obj_linear,
    obj_rosenbrock,
    obj_noisy,  // a linear slope under hash noise of the point's bits
    obj_kinds
};

enum constraint_kind {
    con_linear,
    con_ball,
    con_product,
    con_sine,
    con_piecewise,
    con_constant,
    con_duplicate,
    con_bound,
    con_noise,  // hash noise of the point's bits
    con_kinds
};

// Families bias the generator towards one kind of difficulty each.
enum family {
    fam_smooth,      // quadratics, products, sines, Rosenbrock
    fam_degenerate,  // piecewise-linear with ties, constants, duplicates
    fam_nonfinite,   // values that are sometimes NaN or infinite
    fam_ends,        // stop requests, tiny and exact limits, unwritten values
    fam_rough,       // noise that wears the simplex down to rounding damage
    fam_mixed        // anything
};

const int kMaxN = 12;
const int kMaxM = 12;

struct problem {
    uint64_t seed = 0;
    int n = 1;
    int m = 0;
    objective_kind objective = obj_quadratic;
    constraint_kind constraint[kMaxM] = {};
    // Row 0 belongs to the objective, row k to constraint k.
    double centre[kMaxM + 1][kMaxN] = {};
    double coef[kMaxM + 1][kMaxN] = {};
    double offset[kMaxM + 1] = {};
    int pick[kMaxM + 1] = {};  // a coordinate, or the source of a duplicate
    double start[kMaxN] = {};
    double rho_initial = 1.0;
    double rho_final = 1e-4;
    int verbosity = 0;
    int limit = 1000;
    int stop_at = 0;       // evaluation that asks to stop (0: none)
    int bad_every = 0;     // every bad_every-th evaluation gives bad_value
    int bad_slot = 0;      // 0: the objective, k: constraint k
    double bad_value = 0;  // NaN, +inf or -inf
    int silent_at = 0;     // evaluation that writes no values (0: none)
    int half_silent = 0;   // constraint left unwritten at every evaluation (0: none)
};

problem make_problem(uint64_t seed, family fam);
std::string describe(const problem &p);

// What one run did, as seen from outside the solver.
struct run_trace {
    int result = 0;
    int count = 0;
    std::vector<double> points;  // every evaluated x, concatenated
    std::vector<double> final_x;
    std::string output;
    int calls = 0;
    int wrong_arguments = 0;  // calls with n, m or x not as passed
};

typedef int (*solver_fn)(int, int, double *, double, double, int, int *,
                         cobyla_eval_fn, void *);

run_trace run(solver_fn solver, const problem &p);

// Empty when the traces agree bit for bit; otherwise what differs first.
std::string compare(const run_trace &lib, const run_trace &ref, int n);

}  // namespace difftest

#endif
