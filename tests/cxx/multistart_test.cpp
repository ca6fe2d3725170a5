// tamri::multistart and its pieces: the Latin hypercube of start_points
// (its cells, its bits, which the Scilab and Octave commands reproduce),
// runs on threads against the same runs in turn, the best run's rule,
// failures reported as in turn, and the records of a job array gathered
// back to the bit.
#include "tamri/cobyla.hpp"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

const double inf = std::numeric_limits<double>::infinity();

bool same_bits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

void expect_same_run(const tamri::solution &a, const tamri::solution &b)
{
    ASSERT_EQ(a.x.size(), b.x.size());
    for (std::size_t j = 0; j < a.x.size(); ++j)
        EXPECT_TRUE(same_bits(a.x[j], b.x[j])) << "x[" << j << "]";
    EXPECT_TRUE(same_bits(a.f, b.f));
    EXPECT_TRUE(same_bits(a.violation, b.violation));
    EXPECT_EQ(a.exitflag, b.exitflag);
    EXPECT_EQ(a.evaluations, b.evaluations);
    EXPECT_EQ(a.iterations, b.iterations);
}

// ---- start_points -------------------------------------------------------

TEST(StartPoints, OnePointInEveryCellOfEveryVariable)
{
    const std::vector<double> lower = {-2.0, 0.0, 10.0}, upper = {2.0, 1e-3, 10.0};
    for (int k : {1, 2, 7, 64}) {
        const auto pts = tamri::start_points(lower, upper, k, 12345);
        ASSERT_EQ(pts.size(), static_cast<std::size_t>(k));
        for (std::size_t j = 0; j < lower.size(); ++j) {
            std::vector<int> hits(k, 0);
            for (const auto &p : pts) {
                ASSERT_GE(p[j], lower[j]);
                ASSERT_LE(p[j], upper[j]);
                if (upper[j] > lower[j]) {
                    int cell = static_cast<int>(std::floor((p[j] - lower[j]) / (upper[j] - lower[j]) * k));
                    ++hits[std::min(cell, k - 1)];
                }
            }
            if (upper[j] > lower[j]) {
                for (int c = 0; c < k; ++c)
                    EXPECT_EQ(hits[c], 1) << "k " << k << ", variable " << j << ", cell " << c;
            }
        }
    }
}

// The bits every front end must draw: the Scilab and Octave tests hold
// the same table.
TEST(StartPoints, DrawsTheStatedSequence)
{
    const auto pts = tamri::start_points({-1.0, 0.0}, {1.0, 10.0}, 3, 7);
    const double expected[3][2] = {
        {0.20721389502622833, 3.9468903516482361},
        {-0.91140652226504859, 7.0108310786747206},
        {0.82909707717089787, 3.160332040780689},
    };
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j)
            EXPECT_TRUE(same_bits(pts[i][j], expected[i][j]))
                << "point " << i << ", variable " << j << ": " << pts[i][j];
    // The seed decides, and only it.
    EXPECT_EQ(tamri::start_points({-1.0, 0.0}, {1.0, 10.0}, 3, 7), pts);
    EXPECT_NE(tamri::start_points({-1.0, 0.0}, {1.0, 10.0}, 3, 8), pts);
    // Seeds equal modulo 2^31 - 2 give one first state.
    EXPECT_EQ(tamri::start_points({-1.0, 0.0}, {1.0, 10.0}, 3, 7 + 2147483646ULL), pts);
}

TEST(StartPoints, RefusesWhatIsNoBox)
{
    struct bad_case {
        const char *what;
        std::vector<double> lower, upper;
        int count;
        const char *says;
    } cases[] = {
        {"no point", {0.0}, {1.0}, 0, "count must be >= 1"},
        {"empty box", {}, {}, 3, "same number"},
        {"sizes differ", {0.0, 0.0}, {1.0}, 3, "same number"},
        {"unbounded", {0.0, -inf}, {1.0, 1.0}, 3, "lower[1] = -inf"},
        {"reversed", {0.0}, {-1.0}, 3, "lower <= upper"},
        {"nan", {std::nan("")}, {1.0}, 3, "finite"},
    };
    for (const auto &c : cases) {
        try {
            tamri::start_points(c.lower, c.upper, c.count, 1);
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const std::invalid_argument &e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos)
                << c.what << ": " << e.what();
        }
    }
}

// ---- multistart ----------------------------------------------------------

// Two minima in the box [-2, 2]^2 under x1 + x2 <= 1.5: a deep one near
// x1 = -1 and a shallow one near x1 = 1.
struct two_wells {
    std::atomic<int> calls{0};
    void operator()(const double *x, double &f, double *c, double *)
    {
        ++calls;
        const double a = x[0] - 1.0, b = x[0] + 1.0;
        f = 0.5 * a * a * b * b + 0.3 * x[0] + x[1] * x[1];
        c[0] = x[0] + x[1] - 1.5;
    }
};

tamri::problem two_wells_problem()
{
    tamri::problem p;
    p.lower = {-2.0, -2.0};
    p.upper = {2.0, 2.0};
    p.nonlinear = 1;
    return p;
}

TEST(Multistart, ThreadsGiveEveryRunAsAlone)
{
    const tamri::problem p = two_wells_problem();
    auto starts = tamri::start_points(p.lower, p.upper, 12, 2024);
    tamri::solve_options opts;
    opts.rho_final = 1e-8;
    two_wells fn;
    const tamri::multistart_result serial = tamri::multistart(p, starts, fn, opts);
    ASSERT_EQ(serial.runs.size(), starts.size());
    for (std::size_t i = 0; i < starts.size(); ++i) {
        two_wells alone;
        SCOPED_TRACE("start " + std::to_string(i));
        expect_same_run(serial.runs[i], tamri::solve(p, starts[i], alone, opts));
    }
    for (int threads : {0, 2, 5, 40}) {
        SCOPED_TRACE("threads " + std::to_string(threads));
        tamri::multistart_options ms;
        ms.threads = threads;
        two_wells shared;
        const auto parallel = tamri::multistart(p, starts, shared, opts, ms);
        EXPECT_EQ(parallel.best, serial.best);
        for (std::size_t i = 0; i < starts.size(); ++i)
            expect_same_run(parallel.runs[i], serial.runs[i]);
    }
    // The runs found both wells, and the best is the deep one.
    ASSERT_GE(serial.best, 0);
    EXPECT_LT(serial.runs[serial.best].x[0], 0.0);
    bool shallow = false;
    for (const auto &r : serial.runs)
        shallow = shallow || (r.feasible && r.x[0] > 0.0);
    EXPECT_TRUE(shallow);
}

tamri::solution run_with(double f, double violation)
{
    tamri::solution s;
    s.f = f;
    s.violation = violation;
    return s;
}

TEST(Multistart, BestRunIsFeasibleFirstThenLeastObjective)
{
    const double nan = std::nan("");
    struct best_case {
        const char *what;
        std::vector<tamri::solution> runs;
        int best;
    } cases[] = {
        {"least f among feasible", {run_with(3, 0), run_with(1, 1e-7), run_with(2, 0)}, 1},
        {"feasible beats lower f", {run_with(-5, 1e-3), run_with(4, 0)}, 1},
        {"none feasible: least violation", {run_with(1, 0.3), run_with(9, 0.1), run_with(0, 0.2)}, 1},
        {"ties: the first", {run_with(2, 0), run_with(2, 0)}, 0},
        {"NaN never best", {run_with(nan, 0), run_with(7, 0.5)}, 1},
        {"no finite run", {run_with(nan, nan), run_with(inf, 0)}, -1},
        {"no run", {}, -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(tamri::best_run(c.runs, 1e-6), c.best) << c.what;
}

// A failing start is reported as a run in turn meets it: the lowest one.
TEST(Multistart, FailureOfTheLowestFailingStartComesOut)
{
    const tamri::problem p = two_wells_problem();
    std::vector<std::vector<double>> starts(10, {0.5, 0.5});
    starts[3] = {-1.5, 1.0};
    starts[7] = {-1.25, 1.0};
    auto fails = [](const double *x, double &f, double *c, double *) {
        if (x[0] == -1.5)
            throw std::runtime_error("start three");
        if (x[0] == -1.25)
            throw std::runtime_error("start seven");
        f = x[0] * x[0] + x[1] * x[1];
        c[0] = -1.0;
    };
    for (int threads : {1, 4}) {
        tamri::multistart_options ms;
        ms.threads = threads;
        try {
            tamri::multistart(p, starts, fails, tamri::solve_options(), ms);
            ADD_FAILURE() << "threads " << threads << ": no failure";
        } catch (const std::runtime_error &e) {
            EXPECT_STREQ(e.what(), "start three") << "threads " << threads;
        }
    }
}

TEST(Multistart, RefusesBeforeAnyRun)
{
    const tamri::problem p = two_wells_problem();
    tamri::solve_options with_journal;
    with_journal.journal = "one.journal";
    tamri::multistart_options two_journals;
    two_journals.journals = {"a", "b"};
    tamri::multistart_options negative;
    negative.threads = -1;
    struct bad_case {
        const char *what;
        std::vector<std::vector<double>> starts;
        tamri::solve_options opts;
        tamri::multistart_options ms;
        const char *says;
    } cases[] = {
        {"no start", {}, {}, {}, "at least one start"},
        {"one journal for all", {{0, 0}}, with_journal, {}, "shared by every run"},
        {"journals per start", {{0, 0}}, {}, two_journals, "one path per start (1, got 2)"},
        {"threads", {{0, 0}}, {}, negative, "threads must be >= 0"},
        // Named as a start of the wrong size, not as a bound of another size.
        {"a start of another size", {{0, 0}, {0, 0, 0}}, {}, {},
         "starts[1] has 3 entries, 2 expected (the lower bounds' size)"},
        {"the first start of another size", {{0, 0, 0}, {0, 0}}, {}, {},
         "starts[0] has 3 entries, 2 expected (the lower bounds' size)"},
        // An infinite entry would be held within the bounds: NaN stays.
        {"a start not finite", {{0, 0}, {0, 0}, {std::nan(""), 0}}, {}, {}, "starts[2]: "},
    };
    for (const auto &c : cases) {
        two_wells fn;
        try {
            tamri::multistart(p, c.starts, fn, c.opts, c.ms);
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const std::invalid_argument &e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos)
                << c.what << ": " << e.what();
        }
        EXPECT_EQ(fn.calls.load(), 0) << c.what;
    }
}

// With threads the method's messages of several runs arrive at once: the
// sink gets whole lines, each naming its start, and every line of a run
// alone comes, in its order, under that start's name.
TEST(Multistart, MessagesArriveAsWholeLinesNamingTheirStart)
{
    const tamri::problem p = two_wells_problem();
    const auto starts = tamri::start_points(p.lower, p.upper, 8, 11);
    tamri::solve_options opts;
    opts.verbosity = 3;
    std::vector<std::vector<std::string>> alone(starts.size());
    for (std::size_t i = 0; i < starts.size(); ++i) {
        std::string text;
        tamri::solve_options one = opts;
        one.messages = [&](const char *piece) { text += piece; };
        two_wells fn;
        tamri::solve(p, starts[i], fn, one);
        std::size_t from = 0;
        for (std::size_t end; (end = text.find('\n', from)) != std::string::npos; from = end + 1)
            alone[i].push_back(text.substr(from, end + 1 - from));
        ASSERT_FALSE(alone[i].empty());
    }
    for (int threads : {1, 4}) {
        SCOPED_TRACE("threads " + std::to_string(threads));
        std::mutex lock;
        std::vector<std::string> pieces;
        opts.messages = [&](const char *piece) {
            const std::lock_guard<std::mutex> hold(lock);
            pieces.emplace_back(piece);
        };
        tamri::multistart_options ms;
        ms.threads = threads;
        two_wells fn;
        tamri::multistart(p, starts, fn, opts, ms);
        std::vector<std::size_t> next(starts.size(), 0);
        for (const std::string &line : pieces) {
            ASSERT_FALSE(line.empty());
            ASSERT_EQ(line.back(), '\n') << line;
            ASSERT_EQ(line.find('\n'), line.size() - 1) << line;
            const std::size_t colon = line.find(": ");
            ASSERT_EQ(line.compare(0, 6, "start "), 0) << line;
            ASSERT_NE(colon, std::string::npos) << line;
            const std::size_t i = std::stoul(line.substr(6, colon - 6)) - 1;
            ASSERT_LT(i, starts.size()) << line;
            ASSERT_LT(next[i], alone[i].size()) << line;
            EXPECT_EQ(line.substr(colon + 2), alone[i][next[i]]) << "start " << i + 1;
            ++next[i];
        }
        for (std::size_t i = 0; i < starts.size(); ++i)
            EXPECT_EQ(next[i], alone[i].size()) << "start " << i + 1;
    }
}

// ---- the records of a job array ----------------------------------------

struct scratch_folder {
    std::filesystem::path path;
    scratch_folder()
        : path(std::filesystem::temp_directory_path() /
               ("tamri-multistart-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name()))
    {
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~scratch_folder() { std::filesystem::remove_all(path); }
};

// Each task runs its start with its own journal and records it; a task
// stopped part-way resumes from its journal; gathering gives what the
// multi-start on one machine gives, naming the starts not finished.
TEST(MultistartRecords, GatheredRunsAreTheRunsOnOneMachine)
{
    scratch_folder dir;
    const std::string folder = dir.path.string();
    const tamri::problem p = two_wells_problem();
    const auto starts = tamri::start_points(p.lower, p.upper, 6, 99);
    tamri::solve_options opts;
    two_wells fn;
    const auto here = tamri::multistart(p, starts, fn, opts);

    tamri::write_multistart_starts(folder, starts, opts.tol_con);
    for (int i = 1; i <= 6; ++i) {
        if (i == 2 || i == 5)
            continue;  // not finished
        tamri::solve_options task = opts;
        task.journal = (dir.path / ("start-" + std::to_string(i) + ".journal")).string();
        if (i == 3) {
            // Stopped after 10 evaluations (preempted), then run again.
            int seen = 0;
            auto stopped = [&](const double *x, double &f, double *c, double *ceq) {
                if (++seen > 10)
                    throw std::runtime_error("preempted");
                fn(x, f, c, ceq);
            };
            EXPECT_THROW(tamri::solve(p, starts[i - 1], stopped, task), std::runtime_error);
        }
        const tamri::solution s = tamri::solve(p, starts[i - 1], fn, task);
        if (i == 3) {
            EXPECT_EQ(s.from_journal, 9);  // and the start, computed to check it
        }
        tamri::write_multistart_run(folder, i, starts[i - 1], s);
    }
    // A record being written is not yet a result.
    std::ofstream(dir.path / "start-2.result.part") << "tamri-multistart-run 1\n";

    const tamri::gathered_multistart g = tamri::gather_multistart(folder);
    EXPECT_EQ(g.count, 6);
    EXPECT_EQ(g.starts, starts);
    EXPECT_EQ(g.unfinished, (std::vector<int>{2, 5}));
    ASSERT_EQ(g.runs.size(), 4u);
    for (const auto &r : g.runs) {
        SCOPED_TRACE("start " + std::to_string(r.start));
        const tamri::solution &mine = here.runs[static_cast<std::size_t>(r.start - 1)];
        expect_same_run(r.run, mine);
        EXPECT_EQ(r.text, mine.message);
        EXPECT_EQ(r.run.feasible, mine.feasible);
    }
    // With every start finished the best is the one-machine best.
    for (int i : {2, 5})
        tamri::write_multistart_run(folder, i, starts[i - 1], here.runs[i - 1]);
    const auto all = tamri::gather_multistart(folder);
    EXPECT_TRUE(all.unfinished.empty());
    ASSERT_GE(all.best, 0);
    EXPECT_EQ(all.runs[all.best].start, here.best + 1);
}

TEST(MultistartRecords, RefusesWhatIsNotAWholeRecord)
{
    scratch_folder dir;
    const std::string folder = dir.path.string();
    try {
        tamri::gather_multistart(folder);
        ADD_FAILURE() << "a folder without starts.txt";
    } catch (const std::runtime_error &e) {
        EXPECT_NE(std::string(e.what()).find("starts.txt"), std::string::npos) << e.what();
    }
    tamri::write_multistart_starts(folder, {{0.0, 1.0}, {2.0, 3.0}}, 1e-6);
    tamri::solution s;
    s.x = {0.0, 1.0};
    s.f = 1.0;
    s.violation = 0.0;
    // Starts are numbered from 1: a 0-based task index is refused, not
    // written where gather never looks.
    for (int start : {0, -1}) {
        EXPECT_THROW(tamri::write_multistart_run(folder, start, {0.0, 1.0}, s),
                     std::invalid_argument)
            << start;
        EXPECT_FALSE(std::filesystem::exists(dir.path / ("start-" + std::to_string(start) +
                                                         ".result")))
            << start;
    }
    tamri::write_multistart_run(folder, 1, {0.0, 1.0}, s);
    std::string whole;
    {
        std::ifstream in(dir.path / "start-1.result");
        whole.assign(std::istreambuf_iterator<char>(in), {});
    }
    struct bad_case {
        const char *what;
        std::string text;
        const char *says;
    } cases[] = {
        {"cut short", whole.substr(0, whole.size() / 2), "not a whole record"},
        {"another start", [&] { std::string t = whole; t.replace(t.find("start 1"), 7, "start 2"); return t; }(), "not the record of start 1"},
        {"another x0", [&] { std::string t = whole; t.replace(t.find("x0 0 1"), 6, "x0 0 2"); return t; }(), "its x0"},
        {"a word for a number", [&] { std::string t = whole; t.replace(t.find("fval 1"), 6, "fval one"); return t; }(), "not a number"},
        {"a field missing", [&] { std::string t = whole; t.erase(t.find("output.funcCount"), 19); return t; }(), "missing output.funcCount"},
    };
    for (const auto &c : cases) {
        std::ofstream(dir.path / "start-1.result", std::ios::trunc) << c.text;
        try {
            tamri::gather_multistart(folder);
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const std::runtime_error &e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << c.what << ": " << e.what();
            EXPECT_NE(std::string(e.what()).find("start-1.result"), std::string::npos) << c.what;
        }
    }
}

}  // namespace
