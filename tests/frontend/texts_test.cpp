// What a run tells its user in each interpreter: the summary Display
// prints, an interrupt, the refusals of a failed run, the output struct.
#include <cmath>
#include <new>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "call.h"
#include "tamrimin_texts.h"

namespace {

const fe::dialect &octave = fe::octave_dialect();
const fe::dialect &scilab = fe::scilab_dialect();

tamri::solution ended(tamri::exit_flag flag, double f, int nonfinite = 0)
{
    tamri::solution s;
    s.exitflag = flag;
    s.message = "How it ended.";
    s.f = f;
    s.violation = 0;
    s.evaluations = 12;
    s.computed = 12;
    s.nonfinite = nonfinite;
    return s;
}

TEST(Summary, DisplayDecidesWhenItSpeaks)
{
    fe::request r;
    const tamri::solution converged = ended(tamri::exit_flag::converged, 0.25);
    const tamri::solution limit = ended(tamri::exit_flag::eval_limit, 0.25);
    const tamri::solution stopped = ended(tamri::exit_flag::stopped, 0.25);
    r.display = fe::display_level::notify;
    EXPECT_EQ(fe::summary(r, converged, octave), "");
    EXPECT_EQ(fe::summary(r, stopped, octave), "");  // the user's own output function asked
    EXPECT_EQ(fe::summary(r, limit, octave),
              "tamrimin: How it ended.\n  f(x) = 0.25, constraint violation 0, 12 evaluations.\n");
    // Failed evaluations make notify speak, even after a good end.
    EXPECT_NE(fe::summary(r, ended(tamri::exit_flag::converged, 0.25, 2), octave), "");
    r.display = fe::display_level::off;
    EXPECT_EQ(fe::summary(r, limit, octave), "");
    r.display = fe::display_level::final;
    EXPECT_NE(fe::summary(r, converged, octave), "");
    r.display = fe::display_level::iter;
    EXPECT_EQ(fe::summary(r, converged, octave).substr(0, 11), "\ntamrimin: ");
}

// The verdicts that a point may not be a minimum make notify speak, and
// their message says what to do in the interpreter's own words (how to
// turn the noise stop off); a plain verdict is the layer's sentence alone.
TEST(Summary, VerdictsThatThePointMayNotBeAMinimumSayWhatToDo)
{
    fe::request r;
    r.display = fe::display_level::notify;
    const struct {
        tamri::exit_flag flag;
        const char *octave_says, *scilab_says;
    } cases[] = {
        {tamri::exit_flag::noise_level, "optimset (\"NoiseStop\", false)",
         "options.NoiseStop = %f"},
        {tamri::exit_flag::edge_unresolved, "(NaN, Inf", "(%nan, %inf"},
        {tamri::exit_flag::scale_unresolved, "optimset (\"TypicalX\"", "options.TypicalX"},
    };
    for (const auto &c : cases) {
        const tamri::solution s = ended(c.flag, 0.25);
        r.words = &octave;
        const std::string in_octave = fe::summary(r, s, octave);
        EXPECT_EQ(in_octave.rfind("tamrimin: How it ended. ", 0), 0u) << in_octave;
        EXPECT_NE(in_octave.find(c.octave_says), std::string::npos) << in_octave;
        r.words = &scilab;
        const std::string in_scilab = fe::verdict(r, s);
        EXPECT_EQ(in_scilab.rfind("How it ended. ", 0), 0u) << in_scilab;
        EXPECT_NE(in_scilab.find(c.scilab_says), std::string::npos) << in_scilab;
    }
    EXPECT_EQ(fe::verdict(r, ended(tamri::exit_flag::converged, 0.25)), "How it ended.");
}

TEST(Summary, EachInterpreterSpellsNaNItsWayAndCountsTheJournal)
{
    fe::request r;
    r.display = fe::display_level::final;
    r.opts.journal = "j";
    tamri::solution s = ended(tamri::exit_flag::nonfinite, NAN, 3);
    s.from_journal = 5;
    EXPECT_EQ(fe::summary(r, s, scilab),
              "tamrimin: How it ended.\n  f(x) = Nan, constraint violation 0, 12 evaluations (5 "
              "from the journal).\n  3 evaluations failed (NaN, infinite or complex values; "
              "output.nonfiniteCount), kept out of the models.\n");
    EXPECT_NE(fe::summary(r, s, octave).find("f(x) = NaN"), std::string::npos);
}

TEST(Texts, Interrupted)
{
    fe::request r;
    fe::run_progress seen;
    EXPECT_EQ(fe::interrupted(r, seen, octave), "interrupted");
    seen.evaluations = 1;
    seen.best_f = 2.5;
    seen.best_violation = 0;
    r.opts.journal = "j";
    EXPECT_EQ(fe::interrupted(r, seen, scilab),
              "interrupted after 1 evaluation (best f so far 2.5, violation 0); the same call "
              "resumes it from the journal.");
}

TEST(Texts, RunRefusals)
{
    fe::request r;
    const auto said = [&](auto e, const fe::dialect &d) {
        return fe::run_refusal(std::make_exception_ptr(e), r, d).text();
    };
    EXPECT_EQ(said(std::bad_alloc(), octave), "out of memory.");
    EXPECT_EQ(said(std::bad_alloc(), scilab), "out of memory.");
    EXPECT_EQ(said(std::invalid_argument("the layer's words"), octave), "the layer's words");
    EXPECT_EQ(said(std::domain_error("a value is NaN"), octave),
              "a value is NaN (FunValCheck is \"on\").");
    EXPECT_EQ(fe::run_refusal(std::make_exception_ptr(std::bad_alloc()), r, octave)
                  .identifier(octave),
              std::string("tamrimin:run"));
    EXPECT_THROW(said(std::logic_error("ours"), octave), std::logic_error);
    EXPECT_EQ(fe::user_error(octave, true, 7, "no mesh"), "NONLCON failed at evaluation 7: no mesh");
    EXPECT_EQ(fe::user_error(scilab, false, 7, "no mesh"), "fun failed at evaluation 7: no mesh");
}

TEST(Texts, OutputFields)
{
    fe::request r;
    tamri::solution s = ended(tamri::exit_flag::converged, 1);
    s.iterations = 9;
    s.lambda.lower = {0.5, 0};
    std::vector<std::string> names;
    for (const fe::out_field &f : fe::output_fields(r, s))
        names.push_back(f.name);
    EXPECT_EQ(names, (std::vector<std::string>{"iterations", "funcCount", "constrviolation",
                                               "message", "algorithm", "journalCount",
                                               "computedCount", "nonfiniteCount",
                                               "firstorderopt", "stepsize", "bestfeasible"}));
    const std::vector<fe::out_field> lambda = fe::lambda_fields(s);
    ASSERT_EQ(lambda.size(), 6u);
    EXPECT_STREQ(lambda[0].name, "lower");
    EXPECT_EQ(*lambda[0].column, s.lambda.lower);
    EXPECT_TRUE(lambda[5].column->empty());
}

}  // namespace
