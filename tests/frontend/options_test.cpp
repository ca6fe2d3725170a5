// The option table as both interpreters read it: the spellings, the
// names ignored, the nearest name, each option's values and the wording
// of each refusal in each dialect.
#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "call.h"
#include "tamrimin_texts.h"

namespace {

const fe::dialect &octave = fe::octave_dialect();
const fe::dialect &scilab = fe::scilab_dialect();

fe::request read(call &c, std::vector<std::pair<std::string, fe::value_view>> fields,
                 const fe::dialect &d)
{
    return fe::read_tamrimin(c.with_options(call::structure(std::move(fields))), d, false);
}

TEST(Options, DefaultsWhenNoneAreGiven)
{
    call c;
    const fe::request r = fe::read_tamrimin(c.with_options(c.empty()), octave, false);
    EXPECT_EQ(r.display, fe::display_level::notify);
    EXPECT_EQ(r.opts.max_evals, 2000);
    EXPECT_EQ(r.opts.max_iterations, INT_MAX);
    EXPECT_EQ(r.opts.rho_final, 1e-8);
    EXPECT_EQ(r.opts.rho_initial, 0.5);
    EXPECT_FALSE(r.radius_given);
    EXPECT_EQ(r.opts.tol_con, 1e-6);
    EXPECT_TRUE(std::isinf(r.opts.target_f) && r.opts.target_f < 0);
    EXPECT_TRUE(r.opts.scale_by_bounds && r.opts.scale_values && r.opts.honor_bounds);
    EXPECT_FALSE(r.opts.check_values);
    EXPECT_TRUE(r.opts.journal.empty());
    EXPECT_TRUE(r.opts.noise_stop);
    EXPECT_EQ(r.opts.algorithm, tamri::solver_algorithm::linear);
}

// Algorithm picks the method; fmincon's own algorithms need derivatives,
// so a setting written for fmincon runs the default, without a notice.
TEST(Options, AlgorithmPicksTheMethod)
{
    const auto linear = tamri::solver_algorithm::linear;
    const auto quadratic = tamri::solver_algorithm::quadratic;
    const struct {
        const char *value;
        const fe::dialect *d;
        tamri::solver_algorithm method;
    } cases[] = {
        {"cobyla", &octave, linear},
        {"quadratic", &octave, quadratic},
        {"quadratic", &scilab, quadratic},
        {"Quadratic", &octave, quadratic},  // Octave's words in any case
        {"interior-point", &octave, linear},
        {"sqp", &scilab, linear},
        {"sqp-legacy", &octave, linear},
        {"active-set", &scilab, linear},
        {"trust-region-reflective", &octave, linear},
    };
    for (const auto &k : cases) {
        call c;
        const fe::request r =
            read(c, {{"Algorithm", c.text(k.value)}, {"Display", c.text("iter")}}, *k.d);
        EXPECT_EQ(r.opts.algorithm, k.method) << k.value;
        EXPECT_TRUE(r.ignored.empty()) << k.value;
    }
    call c;
    EXPECT_EQ(refusal_of([&] { read(c, {{"Algorithm", c.text("Quadratic")}}, scilab); }),
              "Wrong value for input argument #10: options.Algorithm must be \"cobyla\" or "
              "\"quadratic\" (or fmincon's \"interior-point\", \"sqp\", \"sqp-legacy\", "
              "\"active-set\", \"trust-region-reflective\", which mean \"cobyla\").");
    EXPECT_EQ(refusal_of([&] { read(c, {{"Algorithm", c.number(1)}}, octave); }),
              "options.Algorithm must be \"cobyla\", \"quadratic\" (or fmincon's "
              "\"interior-point\", \"sqp\", \"sqp-legacy\", \"active-set\", "
              "\"trust-region-reflective\", which mean \"cobyla\")");
}

TEST(Options, ValuesReachTheSolverSettings)
{
    call c;
    const fe::request r =
        read(c,
             {{"Display", c.text("iter-detailed")},
              {"MaxFunctionEvaluations", c.text(" 30 * numberOfVariables ")},
              {"MaxIterations", c.number(7)},
              {"StepTolerance", c.number(1e-6)},
              {"InitTrustRegionRadius", c.number(2)},
              {"ConstraintTolerance", c.number(0)},
              {"ObjectiveLimit", c.number(-5)},
              {"TypicalX", c.column({4, 8})},
              {"ScaleProblem", call::boolean(false)},
              {"HonorBounds", call::boolean(false)},
              {"FunValCheck", c.text("on")},
              {"Journal", c.text("run.journal")},
              {"NoiseStop", call::boolean(false)},
              {"OutputFcn", call::cell({c.function("a"), c.function("b")})},
              {"PlotFcn", c.function("p")},
              {"TolX", c.empty()}},  // [] is not set, so no clash with StepTolerance
             octave);
    EXPECT_EQ(r.display, fe::display_level::iter);
    EXPECT_EQ(r.opts.max_evals, 60);
    EXPECT_EQ(r.opts.max_iterations, 7);
    EXPECT_EQ(r.opts.rho_final, 1e-6);
    EXPECT_EQ(r.opts.rho_initial, 2);
    EXPECT_TRUE(r.radius_given);
    EXPECT_EQ(r.opts.tol_con, 0);
    EXPECT_EQ(r.opts.target_f, -5);
    EXPECT_EQ(r.opts.typical_x, (std::vector<double>{4, 8}));
    EXPECT_FALSE(r.opts.scale_by_bounds || r.opts.scale_values || r.opts.honor_bounds);
    EXPECT_TRUE(r.opts.check_values);
    EXPECT_EQ(r.opts.journal, "run.journal");
    EXPECT_FALSE(r.opts.noise_stop);
    EXPECT_EQ(r.output_fcns.size(), 2u);
    EXPECT_EQ(r.plot_fcns.size(), 1u);
}

TEST(Options, LimitsBeyondThirtyTwoBitsMeanNoLimit)
{
    call c;
    EXPECT_EQ(read(c, {{"MaxFunEvals", c.number(HUGE_VAL)}}, octave).opts.max_evals, INT_MAX);
    EXPECT_EQ(read(c, {{"MaxFunEvals", c.number(1e12)}}, scilab).opts.max_evals, INT_MAX);
    EXPECT_EQ(read(c, {{"MaxIter", c.number(HUGE_VAL)}}, scilab).opts.max_iterations, INT_MAX);
    EXPECT_EQ(read(c, {{"MaxIterations", c.number(1e12)}}, octave).opts.max_iterations, INT_MAX);
    // optimset("fminsearch") writes MaxIter as fminsearch's string.
    EXPECT_EQ(read(c, {{"MaxIter", c.text("200*numberofvariables")}}, scilab).opts.max_iterations,
              400);
}

// The limit as read reaches the layer: Hock and Schittkowski's problem 71
// stopped after its fifth iteration, without evaluating the sixth's point.
TEST(Options, MaxIterEndsTheRunAtThatIteration)
{
    call c;
    const fe::request r = fe::read_tamrimin(
        c.arguments(c.column({1, 5, 5, 1}),
                    {c.empty(), c.empty(), c.empty(), c.empty(), c.column({1, 1, 1, 1}),
                     c.column({5, 5, 5, 5}), c.function("nonlcon"),
                     call::structure({{"MaxIter", c.number(5)}})}),
        octave, true);
    tamri::problem p = r.problem;
    p.nonlinear = 1;
    p.nonlinear_eq = 1;
    const tamri::solution s =
        tamri::solve(p, r.x0, [](const double *x, double &f, double *g, double *g_eq) {
            f = x[0] * x[3] * (x[0] + x[1] + x[2]) + x[2];
            g[0] = 25 - x[0] * x[1] * x[2] * x[3];
            g_eq[0] = x[0] * x[0] + x[1] * x[1] + x[2] * x[2] + x[3] * x[3] - 40;
        }, r.opts);
    EXPECT_EQ(s.exitflag, tamri::EXIT_EVAL_LIMIT);
    EXPECT_EQ(s.code, tamri::COBYLA_ITERATION_LIMIT);
    EXPECT_EQ(s.iterations, 5);
    EXPECT_STREQ(s.message, tamri::iteration_limit_message());
}

TEST(Options, NamesInAnyCaseInOctaveOnly)
{
    call c;
    EXPECT_EQ(read(c, {{"tolx", c.number(1e-3)}}, octave).opts.rho_final, 1e-3);
    EXPECT_EQ(read(c, {{"display", c.text("OFF")}}, octave).display, fe::display_level::off);
    EXPECT_EQ(refusal_of([&] { read(c, {{"tolx", c.number(1e-3)}}, scilab); }).substr(0, 64),
              "Wrong value for input argument #10: unknown option \"tolx\": did y");
    EXPECT_NE(refusal_of([&] { read(c, {{"Display", c.text("OFF")}}, scilab); }), "");
}

TEST(Options, IgnoredNamesAreRecordedAndNamedByDisplayIter)
{
    call c;
    const fe::request r = read(
        c, {{"TolFun", c.number(1e-9)}, {"GradObj", c.text("on")}, {"Display", c.text("iter")}},
        octave);
    EXPECT_EQ(r.ignored, (std::vector<std::string>{"TolFun", "GradObj"}));
    EXPECT_EQ(fe::ignored_notice(r, octave),
              "tamrimin: options this method does not use, ignored: TolFun, GradObj.\n");
    fe::request quiet = r;
    quiet.display = fe::display_level::final;
    EXPECT_EQ(fe::ignored_notice(quiet, octave), "");
}

TEST(Options, NearestName)
{
    const struct {
        const char *given;
        const char *nearest;  // "" for none
    } cases[] = {
        {"StepTolerence", "StepTolerance"},
        {"maxfuneval", "MaxFunEvals"},
        {"TOLCON", "TolCon"},  // the case is free in the search, in both dialects
        {"ConstrTol", ""},
        {"X", ""},  // a third of one letter: nothing is near
    };
    for (const auto &k : cases) {
        const std::string expected =
            *k.nearest ? std::string(": did you mean ") + k.nearest + "?" : "";
        EXPECT_EQ(fe::nearest_option(k.given, octave), expected) << k.given;
        const std::string quoted =
            *k.nearest ? std::string(": did you mean \"") + k.nearest + "\"?" : "";
        EXPECT_EQ(fe::nearest_option(k.given, scilab), quoted) << k.given;
    }
}

// Each refusal in Octave's words and in Scilab's.
TEST(Options, RefusalsInEachDialect)
{
    call c;
    const struct {
        const char *name;
        std::function<fe::value_view()> value;
        const char *octave;
        const char *scilab;
    } cases[] = {
        {"Display", [] { return call::text("loud"); },
         "options.Display must be \"off\", \"none\", \"notify\", \"final\" or \"iter\" (or "
         "\"notify-detailed\", \"final-detailed\", \"iter-detailed\")",
         "Wrong value for input argument #10: options.Display must be \"off\", \"none\", "
         "\"notify\", \"final\" or \"iter\" (or \"notify-detailed\", \"final-detailed\", "
         "\"iter-detailed\")."},
        {"FunValCheck", [&] { return c.number(1); }, "options.FunValCheck must be \"off\", \"on\"",
         "Wrong value for input argument #10: options.FunValCheck must be \"on\" or \"off\"."},
        {"MaxFunEvals", [&] { return c.number(2.5); },
         "options.MaxFunEvals must be a positive integer, Inf or \"N*numberOfVariables\"",
         "Wrong value for input argument #10: options.MaxFunEvals must be a positive integer, "
         "%inf or \"N*numberofvariables\"."},
        {"MaxFunEvals", [] { return call::text("lots"); },
         "options.MaxFunEvals must be a positive integer, Inf or \"N*numberOfVariables\"",
         nullptr},
        {"MaxIter", [&] { return c.number(0); },
         "options.MaxIter must be a positive integer or Inf",
         "Wrong value for input argument #10: options.MaxIter must be a positive integer or "
         "%inf."},
        {"MaxIterations", [] { return call::text("10"); },
         "options.MaxIterations must be a positive integer or Inf", nullptr},
        {"StepTolerance", [&] { return c.number(0); },
         "options.StepTolerance must be a finite real >= 1e-150 (no smaller trust-region radius "
         "can be reached)",
         nullptr},
        {"InitTrustRegionRadius", [&] { return c.number(NAN); },
         "options.InitTrustRegionRadius must be a finite real >= 1e-150 (no smaller trust-region "
         "radius can be reached)",
         nullptr},
        {"TolCon", [&] { return c.number(-1); }, "options.TolCon must be a finite real >= 0",
         "Wrong value for input argument #10: options.TolCon must be a finite real >= 0."},
        {"ObjectiveLimit", [&] { return c.number(HUGE_VAL); },
         "options.ObjectiveLimit must be a real or -Inf",
         "Wrong value for input argument #10: options.ObjectiveLimit must be a real or -%inf."},
        {"TypicalX", [&] { return c.column({1, 0}); },
         "options.TypicalX must be [] or 2 finite nonzero reals", nullptr},
        {"TypicalX", [&] { return c.number(1); },
         "options.TypicalX must be [] or 2 finite nonzero reals", nullptr},
        {"ScaleProblem", [] { return call::text("all"); },
         "options.ScaleProblem must be \"none\", \"bounds\", \"obj-and-constr\"",
         "Wrong value for input argument #10: options.ScaleProblem must be \"none\", \"bounds\" "
         "or \"obj-and-constr\"."},
        {"AlwaysHonorConstraints", [] { return call::text("all"); },
         "options.AlwaysHonorConstraints must be \"none\", \"bounds\"",
         "Wrong value for input argument #10: options.AlwaysHonorConstraints must be \"bounds\" "
         "or \"none\"."},
        {"HonorBounds", [] { return call::text("bounds"); },
         "options.HonorBounds must be true or false",
         "Wrong value for input argument #10: options.HonorBounds must be %t or %f."},
        {"NoiseStop", [] { return call::text("off"); },
         "options.NoiseStop must be true or false",
         "Wrong value for input argument #10: options.NoiseStop must be %t or %f."},
        {"Journal", [] { return call::text(""); },
         "options.Journal must be the path of a file (a string that is not empty)", nullptr},
        {"OutputFcn", [&] { return call::cell({c.function("f"), c.number(1)}); },
         "options.OutputFcn must be a function handle or a cell array of function handles",
         "Wrong value for input argument #10: options.OutputFcn must be a function or a list of "
         "functions."},
        {"OutputFcn", [&] { return c.function("silent", 0); },
         "options.OutputFcn silent returns nothing: a stop value expected, as in stop = f (x, "
         "optimValues, state)",
         nullptr},
    };
    for (const auto &k : cases) {
        EXPECT_EQ(refusal_of([&] { read(c, {{k.name, k.value()}}, octave); }), k.octave) << k.name;
        if (k.scilab != nullptr) {
            EXPECT_EQ(refusal_of([&] { read(c, {{k.name, k.value()}}, scilab); }), k.scilab)
                << k.name;
        }
    }
}

TEST(Options, BothNamesOfOneOptionAreAContradiction)
{
    call c;
    EXPECT_EQ(refusal_of([&] {
                  read(c, {{"TolX", c.number(1e-8)}, {"StepTolerance", c.number(1e-8)}}, octave);
              }),
              "options.TolX and options.StepTolerance are the same option, set twice");
    // In either order, naming the older first.
    EXPECT_EQ(refusal_of([&] {
                  read(c, {{"PlotFcn", c.function("p")}, {"PlotFcns", c.function("q")}}, scilab);
              }),
              "Wrong value for input argument #10: options.PlotFcns and options.PlotFcn are the "
              "same option, set twice.");
    // Octave reads names in any case: one name set twice is named as set.
    EXPECT_EQ(refusal_of([&] {
                  read(c, {{"TolX", c.number(1e-3)}, {"Tolx", c.number(1e-6)}}, octave);
              }),
              "options.TolX and options.Tolx are the same option, set twice");
}

TEST(Options, UnknownNameListsTheKnownOnes)
{
    call c;
    const std::string said = refusal_of([&] { read(c, {{"Bogus", c.number(1)}}, octave); });
    EXPECT_EQ(said.rfind("options.Bogus is not an option of tamrimin (known: Display, FunValCheck", 0),
              0u);
    EXPECT_NE(said.find("Journal, NoiseStop, Algorithm, MaxFunctionEvaluations"), std::string::npos);
    EXPECT_NE(said.find("ProjectionCGAbsTolerance)"), std::string::npos);
}

// MaxTime is Python's alone: the other dialects refuse it as unknown, and
// name it among the known options only where it is one.
TEST(Options, ADialectsOwnOptionsAreItsAlone)
{
    call c;
    const fe::dialect &python = fe::python_dialect();
    EXPECT_EQ(read(c, {{"MaxTime", c.number(2.5)}}, python).opts.max_seconds, 2.5);
    EXPECT_TRUE(std::isinf(read(c, {}, python).opts.max_seconds));
    EXPECT_EQ(refusal_of([&] { read(c, {{"MaxTime", c.number(0)}}, python); }),
              "options[\"MaxTime\"] must be a real > 0, or math.inf for no limit");
    for (const fe::dialect *d : {&octave, &scilab})
        EXPECT_NE(refusal_of([&] { read(c, {{"MaxTime", c.number(1)}}, *d); }).find("MaxTime"),
                  std::string::npos);
    EXPECT_EQ(refusal_of([&] { read(c, {{"MaxTime", c.number(1)}}, octave); }).rfind(
                  "options.MaxTime is not an option of tamrimin", 0),
              0u);
    const std::string known = refusal_of([&] { read(c, {{"Bogus", c.number(1)}}, python); });
    EXPECT_NE(known.find("ProjectionCGAbsTolerance, MaxTime)"), std::string::npos);
    EXPECT_EQ(refusal_of([&] { read(c, {{"Bogus", c.number(1)}}, octave); }).find("MaxTime"),
              std::string::npos);
}

TEST(Options, OptionsThatAreNotOneStructAreRefused)
{
    call c;
    EXPECT_EQ(refusal_of([&] { fe::read_tamrimin(c.with_options(c.number(5)), octave, false); }),
              "OPTIONS must be a struct from optimset, or []");
    EXPECT_EQ(refusal_of([&] { fe::read_tamrimin(c.with_options(c.number(5)), scilab, false); }),
              "Wrong type for input argument #10: A struct (from optimset) expected.");
}

TEST(Options, DefaultsForOptimsetAvoidNamesThatExtendAnother)
{
    std::vector<std::string> names;
    for (const fe::option_default &o : fe::option_defaults(true))
        names.push_back(o.name);
    const auto has = [&](const char *n) {
        return std::find(names.begin(), names.end(), n) != names.end();
    };
    EXPECT_TRUE(has("Display") && has("StepTolerance") && has("MaxIter") && has("Algorithm"));
    // PlotFcn is the beginning of PlotFcns, TolCon of TolConSQP, MaxIter
    // of MaxIterations: optimset could not tell them apart.
    EXPECT_FALSE(has("PlotFcn") || has("TolConSQP") || has("MaxIterations"));
    EXPECT_EQ(fe::option_defaults(false).size(), 16u);
}

}  // namespace
