// tamri_minimize(), the entry for bindings: its refusals, its defaults,
// the run it makes beside cobyla()'s, its progress reports and the ends
// of the runs that cobyla() reports as a success although they are not.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tamri/cobyla.h"

namespace {

// An evaluation callback over a plain function, recording every point.
struct recorded {
    void (*fn)(const double *x, double *f, double *con) = nullptr;
    std::vector<std::vector<double>> points;
    std::vector<double> f;
};

int record(int n, int, double *x, double *f, double *con, void *data)
{
    auto *r = static_cast<recorded *>(data);
    r->points.emplace_back(x, x + n);
    r->fn(x, f, con);
    r->f.push_back(*f);
    return 0;
}

void disc_product(const double *x, double *f, double *con)
{
    *f = x[0] * x[1];
    con[0] = 1.0 - x[0] * x[0] - x[1] * x[1];
}

// f is NaN beyond x1 = 1.2: from (1, 1) the first vertex lands there.
void nan_region(const double *x, double *f, double *con)
{
    *f = x[0] > 1.2 ? std::nan("") : (x[0] - 3.0) * (x[0] - 3.0) + x[1] * x[1];
    con[0] = 4.0 - x[1];
}

void append_text(const char *text, void *to)
{
    *static_cast<std::string *>(to) += text;
}

struct progress_log {
    std::vector<tamri_progress> reports;
    std::vector<std::vector<double>> points;
    int stop_at = 0;
};

int log_progress(const tamri_progress *p, void *data)
{
    auto *log = static_cast<progress_log *>(data);
    log->reports.push_back(*p);
    log->points.emplace_back(p->x, p->x + p->n);
    return p->evaluations == log->stop_at ? 1 : 0;
}

int never_called(int, int, double *, double *, double *, void *)
{
    ADD_FAILURE() << "the callback was called";
    return 1;
}

TEST(Minimize, DefaultSettings)
{
    tamri_settings s;
    s.verbosity = 7;
    tamri_default_settings(&s);
    EXPECT_EQ(s.rho_initial, TAMRI_DEFAULT_RHO_INITIAL);
    EXPECT_EQ(s.rho_final, TAMRI_DEFAULT_RHO_FINAL);
    EXPECT_EQ(s.max_evals, TAMRI_DEFAULT_MAX_EVALS);
    EXPECT_EQ(s.verbosity, 0);
    EXPECT_EQ(s.message_fn, nullptr);
    EXPECT_EQ(s.progress_fn, nullptr);
    // cobyla()'s run: no bounds, no failed evaluations.
    EXPECT_EQ(s.lower, nullptr);
    EXPECT_EQ(s.upper, nullptr);
    EXPECT_EQ(s.failed_evaluations, 0);
    tamri_default_settings(nullptr);  // nothing to fill, no crash
}

// The default limit leaves room for the first simplex (n + 1 points) and
// for the method to move after it, whatever n.
TEST(Minimize, DefaultLimitGrowsWithN)
{
    struct limit_case {
        int n, limit;
    } cases[] = {
        {1, 2000}, {99, 2000}, {100, 2020}, {2000, 40020}, {200000000, 2147483647},
        {2147483647, 2147483647},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(tamri_default_max_evals(c.n), c.limit) << "n = " << c.n;
        EXPECT_GT(tamri_default_max_evals(c.n), c.n < 2147483647 ? c.n : c.n - 1);
    }
}

// Each rule has its code, checked in the documented order; a refusal
// evaluates nothing, leaves x alone and, at level 1, says why.
TEST(Minimize, EachBadSettingHasItsOwnCode)
{
    const double inf = INFINITY, nan = std::nan("");
    struct refusal_case {
        const char *what;
        int n, m;
        bool null_x, null_fn;
        double rho_initial, rho_final;
        int max_evals;
        double start0;
        int code;
    } cases[] = {
        {"no variables", 0, 1, false, false, 0.5, 1e-6, 0, 1.0, COBYLA_BAD_N},
        {"negative n before a null x", -1, 1, true, false, 0.5, 1e-6, 0, 1.0, COBYLA_BAD_N},
        {"negative m", 2, -1, false, false, 0.5, 1e-6, 0, 1.0, COBYLA_BAD_M},
        {"null x", 2, 1, true, false, 0.5, 1e-6, 0, 1.0, COBYLA_NULL_X},
        {"null eval_fn", 2, 1, false, true, 0.5, 1e-6, 0, 1.0, COBYLA_NULL_EVAL_FN},
        {"null eval_fn before no variables", 0, 1, false, true, 0.5, 1e-6, 0, 1.0,
         COBYLA_NULL_EVAL_FN},
        {"rho_initial 0", 2, 1, false, false, 0.0, 1e-6, 0, 1.0, COBYLA_BAD_RHO_INITIAL},
        {"rho_initial NaN", 2, 1, false, false, nan, 1e-6, 0, 1.0, COBYLA_BAD_RHO_INITIAL},
        {"rho_initial inf", 2, 1, false, false, inf, 1e-6, 0, 1.0, COBYLA_BAD_RHO_INITIAL},
        {"rho_initial below the least radius", 2, 1, false, false, 1e-151, 0.0, 0, 1.0,
         COBYLA_RHO_INITIAL_BELOW_MIN},
        {"rho_final negative", 2, 1, false, false, 0.5, -1e-6, 0, 1.0, COBYLA_BAD_RHO_FINAL},
        {"rho_final NaN", 2, 1, false, false, 0.5, nan, 0, 1.0, COBYLA_BAD_RHO_FINAL},
        {"max_evals negative", 2, 1, false, false, 0.5, 1e-6, -5, 1.0, COBYLA_BAD_MAX_EVALS},
        {"a workspace no size can hold", 2000000000, 1, false, false, 0.5, 1e-6, 0, 1.0,
         COBYLA_OUT_OF_MEMORY},
        {"a start that is not finite", 2, 1, false, false, 0.5, 1e-6, 0, nan, COBYLA_BAD_START},
        {"a radius that cannot move the start", 2, 1, false, false, 0.5, 1e-6, 0, 1e300,
         COBYLA_RHO_TOO_SMALL},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        double x[2] = {c.start0, 2.0};
        std::string said;
        tamri_settings s;
        tamri_default_settings(&s);
        s.rho_initial = c.rho_initial;
        s.rho_final = c.rho_final;
        s.max_evals = c.max_evals;
        s.verbosity = 1;
        s.message_fn = append_text;
        s.message_data = &said;
        tamri_outcome out;
        out.evaluations = 99;
        const int code = tamri_minimize(c.n, c.m, c.null_x ? nullptr : x,
                                        c.null_fn ? nullptr : never_called, nullptr, &s, &out);
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(out.evaluations, 0);
        EXPECT_TRUE(std::isnan(out.f));
        EXPECT_EQ(said, std::string("cobyla: ") + tamri_result_text(c.code) + ".\n");
        EXPECT_STREQ(tamri_result_text(c.code), cobyla_result_text(c.code));
        EXPECT_TRUE(c.start0 != c.start0 ? std::isnan(x[0]) : x[0] == c.start0);
        EXPECT_EQ(x[1], 2.0);
        // Silent at level 0.
        said.clear();
        s.verbosity = 0;
        EXPECT_EQ(tamri_minimize(c.n, c.m, c.null_x ? nullptr : x,
                                 c.null_fn ? nullptr : never_called, nullptr, &s, nullptr),
                  c.code);
        EXPECT_EQ(said, "");
    }
    double x[2] = {1.0, 2.0};
    EXPECT_EQ(tamri_minimize(2, 1, x, never_called, nullptr, nullptr, nullptr),
              COBYLA_NULL_SETTINGS);
}

// With radii the method can reach, the run is cobyla()'s: the same
// points, count, result point and messages.

// Bounds of the steps: refused when they make no box, and otherwise
// never crossed by a point given to the callback, the first simplex's
// included (the start sits on an upper bound, where +rho would leave).
TEST(Minimize, BoundsAreCheckedAndKept)
{
    const double inf = INFINITY, nan = std::nan("");
    struct bad_bounds {
        const char *what;
        double lower[2], upper[2];
    } refused[] = {
        {"lower NaN", {nan, 0.0}, {1.0, 1.0}},
        {"upper NaN", {0.0, 0.0}, {1.0, nan}},
        {"lower +inf", {inf, 0.0}, {inf, 1.0}},
        {"upper -inf", {0.0, -inf}, {1.0, -inf}},
        {"lower above upper", {0.0, 2.0}, {1.0, 1.0}},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.what);
        double x[2] = {0.5, 0.5};
        tamri_settings s;
        tamri_default_settings(&s);
        s.lower = c.lower;
        s.upper = c.upper;
        EXPECT_EQ(tamri_check_settings(2, 0, x, &s), COBYLA_BAD_BOUNDS);
        EXPECT_EQ(tamri_minimize(2, 0, x, never_called, nullptr, &s, nullptr), COBYLA_BAD_BOUNDS);
    }

    struct box {
        double lower[2] = {-1.0, 0.0};
        double upper[2] = {1.0, 0.3};
        int outside = 0;
    } b;
    auto eval = [](int, int, double *x, double *f, double *, void *data) {
        box &bx = *static_cast<box *>(data);
        for (int i = 0; i < 2; ++i)
            if (x[i] < bx.lower[i] || x[i] > bx.upper[i])
                ++bx.outside;
        // The unconstrained minimum (2, -1) lies outside the box.
        *f = (x[0] - 2.0) * (x[0] - 2.0) + (x[1] + 1.0) * (x[1] + 1.0);
        return 0;
    };
    double x[2] = {1.0, 0.3};
    tamri_settings s;
    tamri_default_settings(&s);
    s.lower = b.lower;
    s.upper = b.upper;
    tamri_outcome out;
    EXPECT_EQ(tamri_minimize(2, 0, x, eval, &b, &s, &out), COBYLA_NORMAL_RETURN);
    EXPECT_EQ(b.outside, 0);
    EXPECT_NEAR(x[0], 1.0, 1e-6);
    EXPECT_NEAR(x[1], 0.0, 1e-6);
}
TEST(Minimize, SameRunAsCobyla)
{
    for (int verbosity : {0, 1, 2, 3}) {
        SCOPED_TRACE(verbosity);
        recorded a, b;
        a.fn = b.fn = disc_product;
        double xa[2] = {0.7, 0.4}, xb[2] = {0.7, 0.4};
        std::string said_a, said_b;
        int evals = 300;
        const int code_a = tamri_cobyla(2, 1, xa, 0.3, 1e-6, verbosity, &evals, record, &a,
                                        append_text, &said_a);
        tamri_settings s;
        tamri_default_settings(&s);
        s.rho_initial = 0.3;
        s.max_evals = 300;
        s.verbosity = verbosity;
        s.message_fn = append_text;
        s.message_data = &said_b;
        tamri_outcome out;
        const int code_b = tamri_minimize(2, 1, xb, record, &b, &s, &out);
        EXPECT_EQ(code_a, COBYLA_NORMAL_RETURN);
        EXPECT_EQ(code_b, code_a);
        EXPECT_EQ(out.evaluations, evals);
        EXPECT_EQ(a.points, b.points);
        EXPECT_EQ(xa[0], xb[0]);
        EXPECT_EQ(xa[1], xb[1]);
        EXPECT_EQ(said_a, said_b);
        // The outcome carries the values of the returned point.
        EXPECT_EQ(out.f, xb[0] * xb[1]);
        EXPECT_EQ(out.maxcv, std::fmax(0.0, -(1.0 - xb[0] * xb[0] - xb[1] * xb[1])));
        EXPECT_EQ(out.rho, 1e-6);
        EXPECT_GT(out.iterations, 0);
    }
}

// A report after every evaluation, with the point and values just
// evaluated and the state of the method that ordered it.
TEST(Minimize, ProgressReportsCarryTheMethodsState)
{
    recorded r;
    r.fn = disc_product;
    progress_log log;
    std::string said;
    double x[2] = {1.0, 1.0};
    tamri_settings s;
    tamri_default_settings(&s);
    s.rho_initial = 0.5;
    s.rho_final = 1e-5;
    s.verbosity = 2;
    s.message_fn = append_text;
    s.message_data = &said;
    s.progress_fn = log_progress;
    s.progress_data = &log;
    tamri_outcome out;
    ASSERT_EQ(tamri_minimize(2, 1, x, record, &r, &s, &out), COBYLA_NORMAL_RETURN);
    ASSERT_EQ(log.reports.size(), r.points.size());
    ASSERT_EQ(static_cast<int>(log.reports.size()), out.evaluations);

    // The radii announced by the reductions, in order.
    std::vector<double> reductions;
    for (size_t at = said.find("reduction in RHO to "); at != std::string::npos;
         at = said.find("reduction in RHO to ", at + 1))
        reductions.push_back(std::stod(said.substr(at + 20, 12)));

    int kinds[3] = {0, 0, 0};
    double last_rho = s.rho_initial;
    size_t reductions_seen = 0;
    int last_iteration = 0;
    for (size_t k = 0; k < log.reports.size(); ++k) {
        const tamri_progress &p = log.reports[k];
        SCOPED_TRACE(k + 1);
        EXPECT_EQ(p.n, 2);
        EXPECT_EQ(p.evaluations, static_cast<int>(k) + 1);
        EXPECT_EQ(log.points[k], r.points[k]);
        EXPECT_EQ(p.f, r.f[k]);
        EXPECT_EQ(p.maxcv, std::fmax(0.0, -(1.0 - r.points[k][0] * r.points[k][0] -
                                            r.points[k][1] * r.points[k][1])));
        ASSERT_TRUE(p.step_kind >= TAMRI_STEP_INITIAL && p.step_kind <= TAMRI_STEP_GEOMETRY);
        ++kinds[p.step_kind];
        EXPECT_EQ(p.step_kind == TAMRI_STEP_INITIAL, k < 3);
        // Each point after the first simplex is one step of the method,
        // one iteration, however often the models were built between.
        EXPECT_EQ(p.iteration, k < 3 ? 0 : last_iteration + 1);
        last_iteration = p.iteration;
        // rho only comes down, each time to the radius announced next.
        if (p.rho != last_rho) {
            ASSERT_LT(reductions_seen, reductions.size());
            while (reductions_seen < reductions.size() &&
                   std::fabs(reductions[reductions_seen] - p.rho) > 1e-6 * p.rho)
                ++reductions_seen;
            EXPECT_LT(reductions_seen, reductions.size()) << "rho " << p.rho;
            EXPECT_LT(p.rho, last_rho);
            last_rho = p.rho;
        }
        EXPECT_GE(p.parmu, 0.0);
        // A geometry point lies rho/2 from the pole, an earlier point.
        if (p.step_kind == TAMRI_STEP_GEOMETRY) {
            bool found = false;
            for (size_t j = 0; j < k && !found; ++j) {
                const double d = std::hypot(r.points[k][0] - r.points[j][0],
                                            r.points[k][1] - r.points[j][1]);
                found = std::fabs(d - 0.5 * p.rho) <= 1e-9 * p.rho;
            }
            EXPECT_TRUE(found);
        }
    }
    EXPECT_EQ(kinds[TAMRI_STEP_INITIAL], 3);
    EXPECT_GT(kinds[TAMRI_STEP_TRUST_REGION], kinds[TAMRI_STEP_GEOMETRY]);
    EXPECT_GT(kinds[TAMRI_STEP_GEOMETRY], 0);
    EXPECT_EQ(last_rho, 1e-5);
    EXPECT_EQ(out.iterations, last_iteration);
    EXPECT_EQ(out.iterations, out.evaluations - 3);
    // The penalty of the last report is the one the run ended with, or an
    // earlier one that a later reduction lowered.
    EXPECT_GE(log.reports.back().parmu, out.parmu);
}

// A nonzero return of the progress callback ends the run there, as a stop
// request of the evaluation callback does.
TEST(Minimize, ProgressCanStopTheRun)
{
    for (int stop_at : {1, 3, 4, 25}) {
        SCOPED_TRACE(stop_at);
        recorded r;
        r.fn = disc_product;
        progress_log log;
        log.stop_at = stop_at;
        double x[2] = {1.0, 1.0};
        tamri_settings s;
        tamri_default_settings(&s);
        s.progress_fn = log_progress;
        s.progress_data = &log;
        tamri_outcome out;
        EXPECT_EQ(tamri_minimize(2, 1, x, record, &r, &s, &out), COBYLA_USER_STOP);
        EXPECT_EQ(out.evaluations, stop_at);
        EXPECT_EQ(static_cast<int>(r.points.size()), stop_at);
        EXPECT_EQ(static_cast<int>(log.reports.size()), stop_at);
        EXPECT_TRUE(std::isfinite(out.f));
    }
}

// A final radius of 0 (or one below what the method can reach) ends the
// run as reaching rho_final does, in both entries: the optimum of the disc
// problem with a normal return, not "non-finite values" after the radius
// underflowed, and both entries evaluate the same points.
TEST(Minimize, ZeroFinalRadiusEndsNormally)
{
    for (double rho_final : {0.0, 1e-200, TAMRI_MIN_RADIUS}) {
        SCOPED_TRACE(rho_final);
        recorded r, classic_run;
        r.fn = classic_run.fn = disc_product;
        double x[2] = {1.0, 1.0};
        tamri_settings s;
        tamri_default_settings(&s);
        s.rho_final = rho_final;
        tamri_outcome out;
        EXPECT_EQ(tamri_minimize(2, 1, x, record, &r, &s, &out), COBYLA_NORMAL_RETURN);
        EXPECT_EQ(out.rho, TAMRI_MIN_RADIUS);
        EXPECT_NEAR(out.f, -0.5, 1e-12);
        EXPECT_NEAR(std::fabs(x[0]), std::sqrt(0.5), 1e-8);
        EXPECT_EQ(out.evaluations, static_cast<int>(r.points.size()));

        double xc[2] = {1.0, 1.0};
        int evals = s.max_evals == 0 ? tamri_default_max_evals(2) : s.max_evals;
        EXPECT_EQ(cobyla(2, 1, xc, s.rho_initial, rho_final, 0, &evals, record, &classic_run),
                  COBYLA_NORMAL_RETURN);
        EXPECT_EQ(classic_run.points, r.points);
        EXPECT_EQ(xc[0], x[0]);
        EXPECT_EQ(xc[1], x[1]);
    }
}

// A run whose point has a NaN objective is no success, in either entry:
// its own code, the same points evaluated, where the method makes the NaN
// vertex the pole.
TEST(Minimize, NonFiniteValuesAtTheEndAreNoNormalReturn)
{
    recorded a, b;
    a.fn = b.fn = nan_region;
    double xa[2] = {1.0, 1.0}, xb[2] = {1.0, 1.0};
    int evals = 2000;
    const int classic = cobyla(2, 1, xa, 0.5, 1e-6, 0, &evals, record, &a);
    tamri_settings s;
    tamri_default_settings(&s);
    s.max_evals = 2000;
    std::string said;
    s.verbosity = 1;
    s.message_fn = append_text;
    s.message_data = &said;
    tamri_outcome out;
    const int code = tamri_minimize(2, 1, xb, record, &b, &s, &out);
    EXPECT_EQ(classic, COBYLA_NONFINITE_RESULT);
    EXPECT_EQ(code, COBYLA_NONFINITE_RESULT);
    EXPECT_EQ(a.points, b.points);
    EXPECT_EQ(xa[0], xb[0]);
    EXPECT_EQ(xa[1], xb[1]);
    EXPECT_TRUE(std::isnan(out.f));
    EXPECT_EQ(said.rfind("cobyla: the returned point's objective or violation is not finite.\n",
                         0),
              0u)
        << said;
}

// With the default limit, a problem of 2000 variables gets its whole
// first simplex (2001 evaluations), which a fixed limit of 2000 cut short.
TEST(Minimize, DefaultLimitCompletesALargeFirstSimplex)
{
    const int n = 2000;
    std::vector<double> x(n, 0.0);
    auto rising = [](int n, int, double *x, double *f, double *, void *) {
        double sum = 0.0;
        for (int i = 0; i < n; ++i)
            sum += x[i];
        *f = sum;  // every new vertex is worse: the pole stays
        return 0;
    };
    progress_log log;
    log.stop_at = n + 1;
    tamri_settings s;
    tamri_default_settings(&s);
    s.progress_fn = [](const tamri_progress *p, void *data) {
        auto *stop_at = &static_cast<progress_log *>(data)->stop_at;
        return p->evaluations == *stop_at ? 1 : 0;
    };
    s.progress_data = &log;
    tamri_outcome out;
    EXPECT_EQ(tamri_minimize(n, 0, x.data(), rising, nullptr, &s, &out), COBYLA_USER_STOP);
    EXPECT_EQ(out.evaluations, n + 1);
}

}  // namespace
