// A C++ exception thrown by a callback passes out of each C entry to its
// caller, with the run's workspace freed on the way. Its own program, so
// that LeakSanitizer's check at exit (the sanitizer build) judges these
// runs alone: a block of the workspace left behind fails it.
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tamri/cobyla.h"

namespace {

struct callback_failed {
    int at_call;
};

struct counting {
    int calls = 0;
    int throw_at = 0;
};

int throwing_eval(int n, int m, double *x, double *f, double *con, void *data)
{
    counting &c = *static_cast<counting *>(data);
    if (++c.calls == c.throw_at)
        throw callback_failed{c.calls};
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
        sum += (x[i] - 1.0) * (x[i] - 1.0);
    *f = sum;
    for (int k = 0; k < m; ++k)
        con[k] = 2.0 - x[0] - x[k % n];
    return 0;
}

int evaluate_only(int n, int m, double *x, double *f, double *con, void *data)
{
    counting &c = *static_cast<counting *>(data);
    ++c.calls;
    *f = x[0] * x[0];
    for (int k = 0; k < m; ++k)
        con[k] = 1.0 - x[k % n];
    return 0;
}

int throwing_progress(const tamri_progress *p, void *data)
{
    const counting &c = *static_cast<const counting *>(data);
    if (p->evaluations == c.throw_at)
        throw std::runtime_error("progress " + std::to_string(p->evaluations));
    return 0;
}

enum class entry { classic, with_sink, minimize, minimize_progress };

struct throw_case {
    const char *name;
    entry through;
    int n, m;
    int throw_at;  // the call that throws: first, last of the first simplex, later
};

void PrintTo(const throw_case &c, std::ostream *os) { *os << c.name; }

void discard(const char *, void *) {}

class ThrowingCallback : public ::testing::TestWithParam<throw_case> {};

TEST_P(ThrowingCallback, PassesOutWithNothingHeld)
{
    const throw_case &c = GetParam();
    std::vector<double> x(static_cast<std::size_t>(c.n), 0.0);
    counting count;
    count.throw_at = c.throw_at;
    int evals = 500;
    tamri_settings s;
    tamri_default_settings(&s);
    s.max_evals = 500;
    s.verbosity = 3;  // messages on the way, to the sink
    s.message_fn = discard;
    try {
        switch (c.through) {
        case entry::classic:
            cobyla(c.n, c.m, x.data(), 0.5, 1e-6, 0, &evals, throwing_eval, &count);
            break;
        case entry::with_sink:
            tamri_cobyla(c.n, c.m, x.data(), 0.5, 1e-6, 3, &evals, throwing_eval, &count,
                         discard, nullptr);
            break;
        case entry::minimize:
            tamri_minimize(c.n, c.m, x.data(), throwing_eval, &count, &s, nullptr);
            break;
        case entry::minimize_progress: {
            s.progress_fn = throwing_progress;
            s.progress_data = &count;
            tamri_outcome out;
            tamri_minimize(c.n, c.m, x.data(), evaluate_only, &count, &s, &out);
            break;
        }
        }
        ADD_FAILURE() << "no exception";
    } catch (const callback_failed &e) {
        EXPECT_EQ(e.at_call, c.throw_at);
    } catch (const std::runtime_error &e) {
        EXPECT_EQ(e.what(), "progress " + std::to_string(c.throw_at));
    }
    // The run ended at the call that threw.
    EXPECT_EQ(count.calls, c.throw_at);
}

INSTANTIATE_TEST_SUITE_P(
    EachEntry, ThrowingCallback,
    ::testing::Values(throw_case{"cobyla_first", entry::classic, 2, 1, 1},
                      throw_case{"cobyla_later", entry::classic, 3, 2, 12},
                      throw_case{"tamri_cobyla_simplex", entry::with_sink, 2, 1, 3},
                      throw_case{"tamri_cobyla_later", entry::with_sink, 2, 3, 9},
                      throw_case{"tamri_minimize_first", entry::minimize, 2, 1, 1},
                      throw_case{"tamri_minimize_later", entry::minimize, 4, 2, 15},
                      throw_case{"progress_first", entry::minimize_progress, 2, 1, 1},
                      throw_case{"progress_later", entry::minimize_progress, 3, 1, 10}),
    [](const ::testing::TestParamInfo<throw_case> &info) { return info.param.name; });

}  // namespace
