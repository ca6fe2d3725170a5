// The multi-start's rules of the front end (frontend/multistart_*), which
// the Scilab and Octave commands both call: one rule, each interpreter's
// wording; the starts the library's; the outcome of a folder's records
// (the best run, the runs' feasibility, the solutions grouped best first).
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "multistart_outcome.h"
#include "multistart_plan.h"

namespace {

using tamri_frontend::value_kind;
using tamri_frontend::value_view;
using ms_field = std::pair<std::string, value_view>;

const double nan = std::numeric_limits<double>::quiet_NaN();

value_view real(std::vector<double> v, std::size_t rows = 1)
{
    value_view out;
    out.kind = value_kind::real;
    out.rows = v.empty() ? 0 : rows;
    out.cols = v.empty() ? 0 : v.size() / rows;
    out.hold(std::move(v));
    return out;
}

value_view logical(bool b)
{
    value_view out = real({b ? 1.0 : 0.0});
    out.kind = value_kind::logical;
    return out;
}

value_view text(const std::string &t)
{
    return tamri_frontend::string_view(t);
}

value_view fields(std::vector<ms_field> f)
{
    value_view out;
    out.kind = value_kind::structure;
    out.rows = out.cols = out.numel = 1;
    out.fields = std::move(f);
    return out;
}

const tamri_command::multistart_dialect &scilab = tamri_command::scilab_multistart_words();
const tamri_command::multistart_dialect &octave = tamri_command::octave_multistart_words();

std::string refusal(const std::vector<ms_field> &ms, const tamri_command::multistart_dialect &w,
                    const value_view &x0 = real({0, 0}), const value_view &lb = real({-1, -1}),
                    const value_view &ub = real({1, 1}))
{
    try {
        tamri_command::plan_multistart(x0, lb, ub, real({}), fields(ms), w);
    } catch (const tamri_command::multistart_refusal &e) {
        return e.what();
    }
    return "accepted";
}

TEST(MultistartPlan, OneRuleInEachInterpretersWords)
{
    struct refusal_case {
        std::vector<ms_field> ms;
        const char *scilab, *octave;
    } cases[] = {
        {{{"Seed", real({1})}},
         "tamrimultistart: Wrong value for input argument #11: ms.NumStarts or ms.StartPoints "
         "expected.",
         "tamrimultistart: ms.NumStarts or ms.StartPoints expected"},
        {{{"NumStarts", real({2.5})}},
         "tamrimultistart: Wrong value for input argument #11: ms.NumStarts must be an integer "
         ">= 1.",
         "tamrimultistart: ms.NumStarts must be an integer >= 1"},
        // Our own limit, not an interpreter's index error nor a crash.
        {{{"NumStarts", real({1e12})}},
         "tamrimultistart: Wrong value for input argument #11: ms.NumStarts must be at most "
         "2147483647.",
         "tamrimultistart: ms.NumStarts must be at most 2147483647"},
        {{{"NumStarts", real({2})}, {"UseParallel", real({1})}},
         "tamrimultistart: Wrong value for input argument #11: ms.UseParallel must be %t or %f.",
         "accepted"},
        {{{"NumStarts", real({2})}, {"UseParallel", text("yes")}},
         "tamrimultistart: Wrong value for input argument #11: ms.UseParallel must be %t or %f.",
         "tamrimultistart: ms.UseParallel must be true or false"},
        {{{"NumStart", real({2})}},
         "tamrimultistart: Wrong value for input argument #11: unknown setting \"NumStart\" "
         "(known: NumStarts, StartPoints, Seed, StartBox, UseParallel, NumWorkers, Display, "
         "Folder, Task, Journal, XTolerance, FunctionTolerance).",
         "tamrimultistart: unknown setting ms.NumStart (known: NumStarts, StartPoints, Seed, "
         "StartBox, UseParallel, NumWorkers, Display, Folder, Task, Journal, XTolerance, "
         "FunctionTolerance)"},
        {{{"NumStarts", real({2})}, {"StartBox", real({0, 0})}},
         "tamrimultistart: Wrong value for input argument #11: ms.StartBox must be [lower; "
         "upper], 2 rows of 2 finite reals.",
         "tamrimultistart: ms.StartBox must be [lower; upper], 2 rows of 2 finite reals"},
        {{{"NumStarts", real({2})}, {"StartBox", real({0, 1, 1, 0}, 2)}},
         "tamrimultistart: Wrong value for input argument #11: ms.StartBox must be [lower; "
         "upper], 2 rows of 2 finite reals, lower <= upper.",
         "tamrimultistart: ms.StartBox must be [lower; upper], 2 rows of 2 finite reals, lower "
         "<= upper"},
        {{{"NumStarts", real({2})}, {"Task", real({3})}, {"Folder", text("/tmp/t")}},
         "tamrimultistart: Wrong value for input argument #11: ms.Task must be start numbers "
         "from 1 to 2 (the starts).",
         "tamrimultistart: ms.Task must be start numbers from 1 to 2 (the starts)"},
        {{{"NumStarts", real({2})}, {"Folder", text("it's")}},
         "tamrimultistart: Wrong value for input argument #11: ms.Folder must be a path without "
         "quotes, $ or `.",
         "tamrimultistart: ms.Folder must be a path without quotes, $ or `"},
        {{{"StartPoints", real({0, 0, 0})}},
         "tamrimultistart: Wrong value for input argument #11: ms.StartPoints must be a real "
         "matrix of 2 columns (a start a row).",
         "tamrimultistart: ms.StartPoints must be a real matrix of 2 columns (a start a row)"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(refusal(c.ms, scilab), c.scilab);
        EXPECT_EQ(refusal(c.ms, octave), c.octave);
    }
    // Where the starts are drawn from the bounds.
    const std::vector<ms_field> three = {{"NumStarts", real({3})}};
    EXPECT_EQ(refusal(three, scilab, real({0, 0}), real({-1, -1}), real({1, nan})),
              "tamrimultistart: Wrong value for input argument #11: variable 2 has no finite "
              "bounds to spread starts within: give ms.StartBox = [lower; upper] or "
              "ms.StartPoints.");
    EXPECT_EQ(refusal(three, octave, real({0, 0}), real({2, -1}), real({1, 1})),
              "tamrimultistart: LB(1) = 2 exceeds UB(1) = 1");
    EXPECT_EQ(refusal(three, scilab, real({0, 0}), real({0, 0.5}), real({1, -1})),
              "tamrimultistart: Wrong value for input arguments #7 and #8: lb(2) = 0.5 exceeds "
              "ub(2) = -1.");
    // Starts that no memory holds, in the same sentence for both.
    const value_view wide = real(std::vector<double>(1000, 0.0));
    const std::vector<ms_field> many = {{"NumStarts", real({2e9})}, {"StartBox", real({})}};
    for (const auto *w : {&scilab, &octave})
        EXPECT_EQ(refusal(many, *w, wide, real({}), real({})), "tamrimultistart: out of memory.");
}

TEST(MultistartPlan, TheLibrarysStartsAndTheRunsTolerance)
{
    const value_view x0 = real({0.5, 0.25}), lb = real({-1, 0}), ub = real({1, 10});
    const value_view ms = fields({{"NumStarts", real({4})}, {"Seed", real({7})},
                                  {"UseParallel", logical(true)}, {"Display", text("off")}});
    const value_view options = fields({{"ConstraintTolerance", real({0.25})}});
    const auto a = tamri_command::plan_multistart(x0, lb, ub, options, ms, scilab);
    const auto b = tamri_command::plan_multistart(x0, lb, ub, options, ms, octave);
    const auto drawn = tamri::start_points({-1, 0}, {1, 10}, 3, 7);
    ASSERT_EQ(a.starts.size(), 4u);
    EXPECT_EQ(a.starts[0], (std::vector<double>{0.5, 0.25}));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(a.starts[i + 1], drawn[i]);
    EXPECT_EQ(a.starts, b.starts);
    EXPECT_EQ(a.todo, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(a.tol_con, 0.25);
    EXPECT_EQ(a.seed, 7);
    EXPECT_TRUE(a.use_parallel && b.use_parallel);
    // Octave takes option names in any case, as optimset does; Scilab's
    // are as written.
    const value_view lower_case = fields({{"tolcon", real({0.5})}});
    EXPECT_EQ(tamri_command::plan_multistart(x0, lb, ub, lower_case, ms, octave).tol_con, 0.5);
    EXPECT_EQ(tamri_command::plan_multistart(x0, lb, ub, lower_case, ms, scilab).tol_con, 1e-6);
    const value_view journal = fields({{"Journal", text("j")}});
    EXPECT_THROW(tamri_command::plan_multistart(x0, lb, ub, journal, ms, scilab),
                 tamri_command::multistart_refusal);
    // options and ms must be what they are, in the words of each.
    for (const auto *w : {&scilab, &octave}) {
        try {
            tamri_command::plan_multistart(x0, lb, ub, text("quiet"), ms, *w);
            ADD_FAILURE() << "options accepted";
        } catch (const tamri_command::multistart_refusal &e) {
            EXPECT_EQ(std::string(e.what()), std::string("tamrimultistart: ") + w->options_type);
        }
        try {
            tamri_command::plan_multistart(x0, lb, ub, real({}), real({3}), *w);
            ADD_FAILURE() << "ms accepted";
        } catch (const tamri_command::multistart_refusal &e) {
            EXPECT_EQ(std::string(e.what()), std::string("tamrimultistart: ") + w->settings_type);
        }
    }
}

struct scratch_folder {
    std::filesystem::path path;
    scratch_folder()
        : path(std::filesystem::temp_directory_path() /
               ("tamri-multistart-frontend-" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())))
    {
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~scratch_folder() { std::filesystem::remove_all(path); }
};

// A folder of 5 runs of one variable, as an interpreter recorded them.
struct five_runs {
    scratch_folder dir;
    std::string folder = dir.path.string();
    five_runs()
    {
        const std::vector<std::vector<double>> starts = {{0}, {1}, {2}, {3}, {4}};
        tamri::write_multistart_starts(folder, starts, 1e-6);
        // (x, f, violation, exitflag): two ends near 1, one at 3, a NaN
        // objective at a point of violation 0, an infeasible one.
        const double ends[5][4] = {{1.0, 2.0, 0, 1}, {3.0, 0.5, 0, 1}, {1.0 + 1e-9, 2.0, 0, 1},
                                   {2.0, nan, 0, -3}, {9.0, -7.0, 0.5, -2}};
        for (int i = 0; i < 5; ++i) {
            const value_view output = fields({{"iterations", real({3})},
                                              {"funcCount", real({10})},
                                              {"constrviolation", real({ends[i][2]})},
                                              {"message", text("a run")}});
            tamri_command::write_run(folder, i + 1, real({static_cast<double>(i)}),
                                     real({ends[i][0]}), ends[i][1],
                                     static_cast<int>(ends[i][3]), output, scilab);
        }
    }
};

TEST(MultistartOutcome, SolutionsBestFirstWithTheirStarts)
{
    five_runs f;
    const auto o = tamri_command::gather_outcome(f.folder, value_view(), {}, 1e-6, 1e-6, scilab);
    ASSERT_EQ(o.runs.size(), 5u);
    // Feasible asks for finite values: the NaN run (violation 0) is not.
    EXPECT_EQ(o.feasible, (std::vector<bool>{true, true, true, false, false}));
    EXPECT_EQ(o.best, 1);
    EXPECT_EQ(o.best_start, 2);
    EXPECT_EQ(o.exitflag, 2);
    ASSERT_EQ(o.solutions.size(), 3u);
    EXPECT_EQ(o.solutions[0].members, (std::vector<int>{1}));
    EXPECT_EQ(o.solutions[1].members, (std::vector<int>{0, 2}));
    EXPECT_EQ(o.solutions[2].members, (std::vector<int>{4}));
    EXPECT_EQ(o.message, "5 runs, 3 converged; the best, f(x) = 0.5 (feasible), from start 2.");
    // Loose tolerances join the two feasible ends too.
    const auto loose = tamri_command::gather_outcome(f.folder, value_view(), {}, 1, 2, scilab);
    EXPECT_EQ(loose.solutions.size(), 2u);
    // The output fields come back as they were written, in their order.
    ASSERT_EQ(o.runs[0].output.size(), 4u);
    EXPECT_EQ(o.runs[0].output[3].name, "message");
    EXPECT_EQ(o.runs[0].output[3].text, "a run");
}

TEST(MultistartOutcome, StartsToGatherAreTheFoldersOwn)
{
    five_runs f;
    for (double w : {0.0, 6.0, 2.5}) {
        const std::string shown = w == 2.5 ? "2.5" : std::to_string(static_cast<int>(w));
        for (const auto *words : {&scilab, &octave}) {
            try {
                tamri_command::gather_outcome(f.folder, value_view(), {1, w}, 1e-6, 1e-6, *words);
                ADD_FAILURE() << w << ": gathered";
            } catch (const tamri_command::multistart_refusal &e) {
                EXPECT_EQ(std::string(e.what()),
                          std::string("tamrimultistart_gather: ") +
                              (words == &scilab ? "Wrong value for input argument #3: " : "") +
                              "start " + shown + " is not one of the 5 starts" +
                              (words == &scilab ? "." : ""));
            }
        }
    }
    // A start not finished is named, not refused.
    std::filesystem::remove(f.dir.path / "start-4.result");
    const auto o = tamri_command::gather_outcome(f.folder, value_view(), {4, 5}, 1e-6, 1e-6, octave);
    EXPECT_EQ(o.unfinished, (std::vector<int>{4}));
    EXPECT_EQ(o.message, "1 of 2 runs finished, 0 converged; the best, f(x) = -7 (not feasible), "
                         "from start 5. Not finished: start 4.");
}

}  // namespace
