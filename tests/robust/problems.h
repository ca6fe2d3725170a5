// A fixed set of small problems and a recorder that turns one cobyla()
// run into a byte-exact text trace: every evaluated point and its values
// as raw IEEE bits, the console output, the result code, the count and the
// final point. Two runs agree to the last bit exactly when their traces
// are equal strings.
#ifndef TAMRI_ROBUST_PROBLEMS_H
#define TAMRI_ROBUST_PROBLEMS_H

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tamri/cobyla.h"
#include "console.h"

namespace robust {

struct problem {
    const char *name;
    int n;
    int m;
    std::vector<double> start;
    double rho_initial;
    double rho_final;
    int verbosity;
    int limit;
    // Objective and constraints at x; the evaluation number (1-based) lets
    // a problem misbehave at a chosen point.
    void (*values)(int evaluation, const double *x, double *f, double *con);
    int stop_at;  // evaluation that asks to stop, 0 for none
};

inline void disc_product(int, const double *x, double *f, double *con)
{
    *f = x[0] * x[1];
    con[0] = 1.0 - x[0] * x[0] - x[1] * x[1];
}

inline void rosenbrock(int, const double *x, double *f, double *)
{
    const double a = x[1] - x[0] * x[0];
    const double b = 1.0 - x[0];
    *f = 10.0 * a * a + b * b;
}

// x1 x2 x3 on the ellipsoid x1^2 + 2 x2^2 + 3 x3^2 <= 1.
inline void ellipsoid_product(int, const double *x, double *f, double *con)
{
    *f = x[0] * x[1] * x[2];
    con[0] = 1.0 - x[0] * x[0] - 2.0 * x[1] * x[1] - 3.0 * x[2] * x[2];
}

// Hock and Schittkowski problem 100: 7 variables, 4 nonlinear constraints.
inline void hs100(int, const double *x, double *f, double *con)
{
    const double x1 = x[0], x2 = x[1], x3 = x[2], x4 = x[3], x5 = x[4], x6 = x[5], x7 = x[6];
    *f = (x1 - 10.0) * (x1 - 10.0) + 5.0 * (x2 - 12.0) * (x2 - 12.0) + x3 * x3 * x3 * x3 +
         3.0 * (x4 - 11.0) * (x4 - 11.0) + 10.0 * x5 * x5 * x5 * x5 * x5 * x5 + 7.0 * x6 * x6 +
         x7 * x7 * x7 * x7 - 4.0 * x6 * x7 - 10.0 * x6 - 8.0 * x7;
    con[0] = 127.0 - 2.0 * x1 * x1 - 3.0 * x2 * x2 * x2 * x2 - x3 - 4.0 * x4 * x4 - 5.0 * x5;
    con[1] = 282.0 - 7.0 * x1 - 3.0 * x2 - 10.0 * x3 * x3 - x4 + x5;
    con[2] = 196.0 - 23.0 * x1 - x2 * x2 - 6.0 * x6 * x6 + 8.0 * x7;
    con[3] = -4.0 * x1 * x1 - x2 * x2 + 3.0 * x1 * x2 - 2.0 * x3 * x3 - 5.0 * x6 + 11.0 * x7;
}

// A linear program on the box [-1, 1]^4: minimise -(x1 + 2 x2 + 3 x3 + 4 x4).
inline void box_lp(int, const double *x, double *f, double *con)
{
    *f = 0.0;
    for (int i = 0; i < 4; ++i) {
        *f -= double(i + 1) * x[i];
        con[2 * i] = 1.0 - x[i];
        con[2 * i + 1] = x[i] + 1.0;
    }
}

// Weighted distance from (1, ..., 1) in ten variables, cut by a plane.
inline void weighted_ten(int, const double *x, double *f, double *con)
{
    double sum = 0.0;
    *f = 0.0;
    for (int i = 0; i < 10; ++i) {
        *f += double(i + 1) * (x[i] - 1.0) * (x[i] - 1.0);
        sum += x[i];
    }
    con[0] = 5.0 - sum;
}

// The disc product, except that evaluations 5 to 7 return NaN and one
// returns an infinite constraint: the run must carry on regardless.
inline void disc_product_with_holes(int evaluation, const double *x, double *f, double *con)
{
    disc_product(evaluation, x, f, con);
    if (evaluation >= 5 && evaluation <= 7)
        *f = std::nan("");
    if (evaluation == 9)
        con[0] = -INFINITY;
}

// A flat objective: every comparison of merits ties.
inline void flat(int, const double *, double *f, double *con)
{
    *f = 1.0;
    con[0] = 0.0;
}

inline std::vector<problem> problems()
{
    return {
        {"disc_product", 2, 1, {1.0, 1.0}, 0.5, 1e-7, 2, 2000, disc_product, 0},
        {"rosenbrock", 2, 0, {-1.2, 1.0}, 0.5, 1e-8, 1, 4000, rosenbrock, 0},
        {"ellipsoid_product", 3, 1, {1.0, 1.0, 1.0}, 0.5, 1e-7, 3, 2000, ellipsoid_product, 0},
        {"hs100", 7, 4, {1.0, 2.0, 0.0, 4.0, 0.0, 1.0, 1.0}, 0.5, 1e-6, 2, 3000, hs100, 0},
        {"box_lp", 4, 8, {0.0, 0.0, 0.0, 0.0}, 0.3, 1e-6, 0, 2000, box_lp, 0},
        {"weighted_ten_stopped", 10, 1, std::vector<double>(10, 0.0), 0.5, 1e-6, 1, 2000,
         weighted_ten, 150},
        {"rosenbrock_limited", 2, 0, {-1.2, 1.0}, 0.5, 1e-8, 2, 40, rosenbrock, 0},
        {"disc_product_with_holes", 2, 1, {1.0, 1.0}, 0.5, 1e-7, 3, 2000,
         disc_product_with_holes, 0},
        {"flat", 3, 1, {0.5, -0.5, 2.0}, 1.0, 1e-3, 2, 500, flat, 0},
    };
}

inline void append_hex(std::string &out, double v)
{
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    char buf[24];
    std::snprintf(buf, sizeof buf, " %016llx", static_cast<unsigned long long>(bits));
    out += buf;
}

struct trace_recorder {
    const problem *p = nullptr;
    const double *x_given = nullptr;  // the caller's x, which every call must receive
    int calls = 0;
    std::string trace;
};

inline int record(int n, int m, double *x, double *f, double *con, void *data)
{
    auto *r = static_cast<trace_recorder *>(data);
    ++r->calls;
    if (x != r->x_given || n != r->p->n || m != r->p->m)
        r->trace += "callback arguments changed\n";
    r->p->values(r->calls, x, f, con);
    const int stop = (r->p->stop_at == r->calls) ? 1 : 0;
    r->trace += "eval " + std::to_string(r->calls) + " x";
    for (int i = 0; i < n; ++i)
        append_hex(r->trace, x[i]);
    r->trace += " f";
    append_hex(r->trace, *f);
    r->trace += " c";
    for (int k = 0; k < m; ++k)
        append_hex(r->trace, con[k]);
    r->trace += stop ? " stop\n" : "\n";
    return stop;
}

// Runs p once on the calling thread and returns its trace.
inline std::string trace_of(const problem &p)
{
    std::vector<double> x = p.start;
    trace_recorder r;
    r.p = &p;
    r.x_given = x.data();
    int evals = p.limit;
    console::capture_begin();
    const int code = tamri_cobyla(p.n, p.m, x.data(), p.rho_initial, p.rho_final,
                                  p.verbosity, &evals, record, &r, console::print_text, nullptr);
    const std::string printed = console::capture_end();
    std::string out = std::string("problem ") + p.name + "\n" + r.trace;
    out += "result " + std::to_string(code) + " evals " + std::to_string(evals) + " x";
    for (double v : x)
        append_hex(out, v);
    out += "\nconsole\n" + printed + "end " + p.name + "\n";
    return out;
}

}  // namespace robust

#endif
