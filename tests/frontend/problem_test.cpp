// The problem as both interpreters hand it over: fun and x0, the linear
// constraints and bounds, nonlcon, fmincon's problem structure, and the
// values the user's functions return.
#include <cmath>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "call.h"
#include "tamrimin_texts.h"

namespace {

const fe::dialect &octave = fe::octave_dialect();
const fe::dialect &scilab = fe::scilab_dialect();

TEST(Problem, LinearConstraintsReachTheLayerRowAfterRow)
{
    call c;
    // A = [1 2 3; 4 5 6], column after column as the interpreters hold it.
    const fe::request r = fe::read_tamrimin(
        c.arguments(c.matrix(1, 3, {0, 0, 0}),
                    {c.matrix(2, 3, {1, 4, 2, 5, 3, 6}), c.matrix(1, 2, {7, 8}),
                     c.matrix(1, 3, {1, 1, 1}), c.number(3), c.column({-1, -2, -3}),
                     c.matrix(1, 3, {1, 2, 3})}),
        octave, false);
    EXPECT_EQ(r.problem.a, (std::vector<double>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(r.problem.b, (std::vector<double>{7, 8}));
    EXPECT_EQ(r.problem.a_eq, (std::vector<double>{1, 1, 1}));
    EXPECT_EQ(r.problem.b_eq, (std::vector<double>{3}));
    EXPECT_EQ(r.problem.lower, (std::vector<double>{-1, -2, -3}));
    EXPECT_EQ(r.problem.upper, (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(r.rows, 1u);
    EXPECT_EQ(r.cols, 3u);
    EXPECT_FALSE(r.nonlcon.given());
}

// Each refusal in each dialect: Octave names the argument, Scilab
// numbers it.
TEST(Problem, RefusalsInEachDialect)
{
    call c;
    using args = std::vector<fe::value_view>;
    const struct {
        std::function<fe::tamrimin_arguments()> make;
        const char *octave;
        const char *scilab;
    } cases[] = {
        {[&] { return c.arguments(call::text("a")); }, "X0 must be a real array",
         "Wrong type for input argument #2: A real matrix expected."},
        {[&] { return c.arguments(c.empty()); }, "X0 must not be empty",
         "Wrong size for input argument #2: A non-empty matrix expected."},
        {[&] { return c.arguments(c.matrix(1, 2, {1, HUGE_VAL})); },
         "X0 must be finite (entry 2 is Inf)",
         "Wrong value for input argument #2: Finite values expected."},
        {[&] { return c.arguments(c.column({1, 1}), args{c.matrix(1, 3, {1, 2, 3}), c.number(1)}); },
         "A must have 2 columns (one per variable), not 3",
         "Wrong size for input argument #3: A matrix of 2 columns expected (one per variable)."},
        {[&] { return c.arguments(c.column({1, 1}), args{c.matrix(2, 2, {1, 2, 3, 4}), c.number(1)}); },
         "B must be a vector of 2 entries (one per row of A)",
         "Wrong size for input argument #4: 2 entries expected (one per row of argument #3)."},
        {[&] { return c.arguments(c.column({1, 1}), args{c.matrix(1, 2, {1, NAN}), c.number(1)}); },
         "A must be finite", "Wrong value for input argument #3: Finite values expected."},
        {[&] {
             return c.arguments(c.column({1, 1}),
                                args{c.empty(), c.empty(), call::text("ab"), c.number(1)});
         },
         "AEQ must be a real matrix", "Wrong type for input argument #5: A real matrix expected."},
        {[&] {
             return c.arguments(c.column({1, 1}), args{c.empty(), c.empty(), c.empty(), c.empty(),
                                                       c.number(1)});
         },
         "LB must be [] or a vector of 2 entries (one per variable)",
         "Wrong size for input argument #7: [] or 2 entries expected (one per variable)."},
        {[&] {
             return c.arguments(c.column({1, 1}), args{c.empty(), c.empty(), c.empty(), c.empty(),
                                                       c.column({0, HUGE_VAL})});
         },
         "LB(2) must not be Inf", "Wrong value for input argument #7: entry 2 is Inf."},
        {[&] {
             return c.arguments(c.column({1, 1}), args{c.empty(), c.empty(), c.empty(), c.empty(),
                                                       c.empty(), c.column({NAN, 0})});
         },
         "UB(1) must not be NaN", "Wrong value for input argument #8: entry 1 is Nan."},
        {[&] {
             return c.arguments(c.column({1, 1}), args{c.empty(), c.empty(), c.empty(), c.empty(),
                                                       c.column({0, 3}), c.column({2, 1})});
         },
         "LB(2) = 3 exceeds UB(2) = 1",
         "Wrong value for input arguments #7 and #8: lb(2) = 3 exceeds ub(2) = 1."},
        {[&] {
             return c.arguments(c.column({1, 1}), args{c.empty(), c.empty(), c.empty(), c.empty(),
                                                       c.empty(), c.empty(), c.number(5)});
         },
         "NONLCON must be a function handle or the name of a function",
         "Wrong type for input argument #9: A function or a list starting with a function "
         "expected."},
    };
    for (const auto &k : cases) {
        EXPECT_EQ(refusal_of([&] { fe::read_tamrimin(k.make(), octave, false); }), k.octave);
        EXPECT_EQ(refusal_of([&] { fe::read_tamrimin(k.make(), scilab, false); }), k.scilab);
    }
}

TEST(Problem, FunctionsByNameInOctaveAndAsListsInScilab)
{
    call c;
    fe::tamrimin_arguments a = c.arguments(c.number(1));
    a.values[0] = call::text("sumsq");
    EXPECT_EQ(fe::read_tamrimin(a, octave, false).fun.by_name, "sumsq");
    EXPECT_EQ(refusal_of([&] { fe::read_tamrimin(a, scilab, false); }),
              "Wrong type for input argument #1: A function or a list starting with a function "
              "expected.");

    // list(fun, p1, p2): the extra arguments follow the point.
    const fe::value_view p1 = c.number(3), p2 = call::text("p");
    a.values[0] = call::cell({c.function("fun"), p1, p2});
    const fe::request r = fe::read_tamrimin(a, scilab, false);
    EXPECT_NE(r.fun.handle, nullptr);
    EXPECT_EQ(r.fun.extra.size(), 2u);
    EXPECT_EQ(refusal_of([&] { fe::read_tamrimin(a, octave, false); }),
              "FUN must be a function handle or the name of a function");
}

TEST(Problem, ConstraintsOfOneOutputAskForOne)
{
    call c;
    fe::tamrimin_arguments a = c.arguments(c.number(1));
    a.given = 9;
    a.values[8] = c.function("c_only", 1);
    EXPECT_EQ(fe::read_tamrimin(a, octave, false).nonlcon.outputs, 1);
    a.values[8] = c.function("c_and_ceq", 2);
    EXPECT_EQ(fe::read_tamrimin(a, octave, false).nonlcon.outputs, 2);
    a.values[8] = c.function("unknown");  // varargout, anonymous: both asked for
    EXPECT_EQ(fe::read_tamrimin(a, octave, false).nonlcon.outputs, 2);
}

TEST(Problem, AFunctionThatDoesNotExistIsNamed)
{
    call c;
    fe::tamrimin_arguments a = c.arguments(c.number(1));
    a.values[0].exists = false;
    try {
        fe::read_tamrimin(a, octave, false);
        FAIL() << "accepted";
    } catch (const fe::refusal &r) {
        EXPECT_EQ(r.text(),
                  "FUN is @fun, which names no function (is it spelt right, and on the load path?)");
        EXPECT_STREQ(r.identifier(octave), "Octave:undefined-function");
    }
}

TEST(Problem, ProblemStructure)
{
    call c;
    const auto read = [&](std::vector<std::pair<std::string, fe::value_view>> fields,
                          const fe::dialect &d) {
        fe::tamrimin_arguments a;
        a.values[0] = call::structure(std::move(fields));
        a.given = 1;
        return fe::read_tamrimin(a, d, false);
    };
    const fe::request r = read({{"objective", c.function("f")},
                                {"x0", c.column({1, 2})},
                                {"lb", c.column({0, 0})},
                                {"solver", call::text("fmincon")},
                                {"options", call::structure({{"TolX", c.number(1e-4)}})}},
                               octave);
    EXPECT_EQ(r.x0, (std::vector<double>{1, 2}));
    EXPECT_EQ(r.problem.lower, (std::vector<double>{0, 0}));
    EXPECT_TRUE(r.problem.upper.empty());
    EXPECT_EQ(r.opts.rho_final, 1e-4);

    EXPECT_EQ(refusal_of([&] { read({{"x0", c.number(1)}}, octave); }),
              "PROBLEM.objective is missing");
    EXPECT_EQ(refusal_of([&] { read({{"objective", c.function("f")}}, scilab); }),
              "Wrong value for input argument #1: problem.x0 is missing.");
    EXPECT_EQ(refusal_of([&] {
                  read({{"objective", c.function("f")}, {"x0", c.number(1)},
                        {"solver", call::text("fminsearch")}},
                       octave);
              }),
              "PROBLEM.solver must be \"fmincon\" or \"tamrimin\"");
    EXPECT_EQ(refusal_of([&] {
                  read({{"objective", c.function("f")}, {"x0", c.number(1)}, {"A", c.number(1)}},
                       octave);
              }),
              "PROBLEM.A is not a field of a problem structure (known: objective, x0, Aineq, "
              "bineq, Aeq, beq, lb, ub, nonlcon, solver, options)");
}

// Refused fields of a problem structure are named as its fields, not by
// the long call's argument numbers: the structure is the one argument.
TEST(Problem, ProblemStructureRefusalsNameItsFields)
{
    call c;
    using fields = std::vector<std::pair<std::string, fe::value_view>>;
    const auto refused = [&](fields more, const fe::dialect &d) {
        fields all = {{"objective", c.function("f")}, {"x0", c.column({1, 1})}};
        all.insert(all.end(), more.begin(), more.end());
        fe::tamrimin_arguments a;
        a.values[0] = call::structure(std::move(all));
        a.given = 1;
        return refusal_of([&] { fe::read_tamrimin(a, d, false); });
    };
    const struct {
        fields given;
        const char *scilab;
        const char *octave;
    } cases[] = {
        {{{"lb", c.column({0, 3})}, {"ub", c.column({2, 1})}},
         "Wrong value for input argument #1: problem.lb and problem.ub: lb(2) = 3 exceeds "
         "ub(2) = 1.",
         "LB(2) = 3 exceeds UB(2) = 1"},
        {{{"Aineq", c.matrix(2, 2, {1, 2, 3, 4})}, {"bineq", c.number(1)}},
         "Wrong size for input argument #1: problem.bineq: 2 entries expected (one per row of "
         "problem.Aineq).",
         "B must be a vector of 2 entries (one per row of A)"},
        {{{"options", call::structure({{"TolCon", c.number(-1)}})}},
         "Wrong value for input argument #1: problem.options: options.TolCon must be a finite "
         "real >= 0.",
         "options.TolCon must be a finite real >= 0"},
        {{{"nonlcon", c.number(5)}},
         "Wrong type for input argument #1: problem.nonlcon: A function or a list starting "
         "with a function expected.",
         "NONLCON must be a function handle or the name of a function"},
    };
    for (const auto &k : cases) {
        EXPECT_EQ(refused(k.given, scilab), k.scilab);
        EXPECT_EQ(refused(k.given, octave), k.octave);
    }
}

TEST(ReturnedValues, NumbersOfEveryTypeAreReadExactly)
{
    call c;
    const fe::request r = fe::read_tamrimin(c.arguments(c.number(1)), octave, false);
    fe::value_view i;
    i.kind = fe::value_kind::integer;
    i.rows = i.cols = 1;
    i.type_name = "int32";
    i.hold({-7});
    EXPECT_EQ(fe::objective_value(i, r, octave, 1), -7);
    EXPECT_EQ(fe::objective_value(call::boolean(true), r, scilab, 1), 1);

    std::vector<double> out;
    fe::constraint_values(c.column({1, 2, 3}), false, -1, r, octave, 1, out);
    EXPECT_EQ(out, (std::vector<double>{1, 2, 3}));
    fe::constraint_values(c.empty(), true, 0, r, octave, 2, out);
    EXPECT_TRUE(out.empty());
}

TEST(ReturnedValues, ComplexValuesFailTheEvaluationOrAreRefused)
{
    call c;
    fe::request r = fe::read_tamrimin(c.arguments(c.number(1)), octave, false);
    fe::value_view z;
    z.kind = fe::value_kind::complex;
    z.rows = 2;
    z.cols = 1;
    z.type_name = "double";
    z.hold({1, 2, 0, 0.5}, true);  // 1 + 0i, 2 + 0.5i
    const fe::value_view copy = z;  // the copy's own values
    std::vector<double> out;
    fe::constraint_values(copy, false, 2, r, octave, 3, out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0], 1);
    EXPECT_TRUE(std::isnan(out[1]));
    r.opts.check_values = true;
    EXPECT_EQ(refusal_of([&] { fe::constraint_values(z, false, 2, r, octave, 3, out); }),
              "NONLCON returned a complex value at evaluation 3 (FunValCheck is \"on\").");
}

TEST(ReturnedValues, WhatIsNotANumberIsSaidTheSameWayInBoth)
{
    call c;
    const fe::request r = fe::read_tamrimin(c.arguments(c.number(1)), octave, false);
    fe::value_view s = call::text("a");
    s.type_name = "char";
    EXPECT_EQ(refusal_of([&] { fe::objective_value(s, r, octave, 4); }),
              "FUN returned a value of type char at evaluation 4, a real scalar expected.");
    s.type_name = "string";
    EXPECT_EQ(refusal_of([&] { fe::objective_value(s, r, scilab, 4); }),
              "fun returned a value of type string at evaluation 4, a real number expected.");
    EXPECT_EQ(refusal_of([&] { fe::objective_value(c.column({1, 2}), r, octave, 1); }),
              "FUN returned a 2x1 double array at evaluation 1, a real scalar expected.");
    EXPECT_EQ(refusal_of([&] { fe::objective_value(c.column({1, 2}), r, scilab, 1); }),
              "fun returned a 2x1 matrix at evaluation 1, a real number expected.");
    EXPECT_EQ(refusal_of([&] {
                  std::vector<double> out;
                  fe::constraint_values(c.column({1, 2}), false, 1, r, octave, 2, out);
              }),
              "NONLCON returned 2 values of C at evaluation 2, 1 at the first evaluation.");
    EXPECT_EQ(refusal_of([&] {
                  std::vector<double> out;
                  fe::constraint_values(call::structure({}), true, 0, r, scilab, 2, out);
              }),
              "nonlcon returned a value of type struct as ceq at evaluation 2, a real vector or "
              "[] expected.");
}

TEST(ReturnedValues, StopValues)
{
    call c;
    EXPECT_TRUE(fe::stop_value(call::boolean(true), false, "f", "iter", 3, octave));
    EXPECT_FALSE(fe::stop_value(c.number(0), false, "f", "iter", 3, octave));
    EXPECT_FALSE(fe::stop_value(fe::value_view(), true, "p", "iter", 3, octave));
    EXPECT_EQ(refusal_of([&] { fe::stop_value(fe::value_view(), false, "watch", "init", 1, scilab); }),
              "OutputFcn watch returned nothing at state \"init\" (evaluation 1): a boolean or a "
              "real scalar expected, as in stop = watch(x, optimValues, state).");
}

}  // namespace
