// The evaluation journal of tamri::solve: a run
// interrupted in any way and resumed with the same journal computes only
// the evaluations the journal lacks and ends bit-identical to the run that
// was never interrupted; journals of another problem, corrupt ones and
// ones in use are refused before any evaluation; a damaged last record is
// dropped; a failed evaluation is computed again.
#include "tamri/cobyla.hpp"
#include "journal/journal_file.h"
#include "journal/journal_format.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#ifndef _WIN32
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

namespace {

namespace jf = tamri::detail::journal_format;
const double inf = std::numeric_limits<double>::infinity();

// Hock-Schittkowski 71 with a loose linear row: bounds, A x <= b, c and
// c_eq, so every part of a record and of the header is in use.
void hs71(const double *x, double &f, double *c, double *c_eq)
{
    f = x[0] * x[3] * (x[0] + x[1] + x[2]) + x[2];
    c[0] = 25.0 - x[0] * x[1] * x[2] * x[3];
    c_eq[0] = x[0] * x[0] + x[1] * x[1] + x[2] * x[2] + x[3] * x[3] - 40.0;
}

tamri::problem hs71_problem()
{
    tamri::problem p;
    p.lower = {1.0, 1.0, 1.0, 1.0};
    p.upper = {5.0, 5.0, 5.0, 5.0};
    p.a = {1.0, 1.0, 1.0, 1.0};
    p.b = {20.0};
    p.nonlinear = 1;
    p.nonlinear_eq = 1;
    return p;
}

const std::vector<double> hs71_start = {1.0, 5.0, 5.0, 1.0};

// Bytes of one record of HS71 (n = 4, f, c, c_eq) and of one without values.
constexpr std::size_t values_record = 8 + 8 * 4 + 8 * 3 + 8;
constexpr std::size_t failure_record = 8 + 8 * 4 + 8;

void expect_same_run(const tamri::solution &a, const tamri::solution &b)
{
    ASSERT_EQ(a.x.size(), b.x.size());
    EXPECT_EQ(std::memcmp(a.x.data(), b.x.data(), a.x.size() * sizeof(double)), 0);
    EXPECT_EQ(std::memcmp(&a.f, &b.f, sizeof a.f), 0) << a.f << " " << b.f;
    EXPECT_EQ(std::memcmp(&a.violation, &b.violation, sizeof a.violation), 0);
    EXPECT_EQ(a.exitflag, b.exitflag);
    EXPECT_EQ(a.code, b.code);
    EXPECT_EQ(a.evaluations, b.evaluations);
}

std::string read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const std::string &path, const std::string &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::size_t header_size(const std::string &bytes)
{
    return jf::get_u32(reinterpret_cast<const unsigned char *>(bytes.data()) + 32);
}

class Journal : public ::testing::Test {
protected:
    std::string dir;
    std::string path;
    tamri::problem p = hs71_problem();
    tamri::solve_options opts;
    tamri::solution reference;  // the run without a journal
    std::vector<std::vector<double>> calls;

    void SetUp() override
    {
        // A directory of its own under TMPDIR (or the system's).
        std::random_device random;
        const std::filesystem::path tmp = std::filesystem::temp_directory_path();
        for (int tries = 0; dir.empty() && tries < 100; ++tries) {
            const std::filesystem::path d = tmp / ("journal_test." + std::to_string(random()));
            if (std::filesystem::create_directory(d))
                dir = d.generic_string();
        }
        ASSERT_FALSE(dir.empty());
        path = dir + "/run.journal";
        opts.rho_final = 1e-8;
        opts.max_evals = 5000;
        reference = tamri::solve(p, hs71_start, hs71, opts);
        ASSERT_EQ(reference.exitflag, tamri::EXIT_CONVERGED);
        ASSERT_GT(reference.evaluations, 60);
    }

    void TearDown() override
    {
        std::error_code ignored;
        if (!dir.empty())
            std::filesystem::remove_all(dir, ignored);
    }

    // A run with the journal that records the points it computes; throws
    // at computed evaluation `throw_at`, asks to stop at `stop_at`
    // (counted over this run's calls, 0: never).
    tamri::solution run(const tamri::solve_options &o, int throw_at = 0, int stop_at = 0)
    {
        calls.clear();
        return tamri::solve(p, hs71_start,
                             [&](const double *x, double &f, double *c, double *c_eq) {
                                 calls.emplace_back(x, x + 4);
                                 if (static_cast<int>(calls.size()) == throw_at)
                                     throw std::runtime_error("simulation failed");
                                 hs71(x, f, c, c_eq);
                                 return static_cast<int>(calls.size()) == stop_at;
                             },
                             o);
    }

    tamri::solve_options with_journal() const
    {
        tamri::solve_options o = opts;
        o.journal = path;
        return o;
    }

    // Resumes to the end: the same run as the reference, computing the
    // `missing` evaluations the journal lacks, and the first point again
    // when the journal holds it (checked against its record, not served).
    // Returns how many computed evaluations come before the missing ones.
    int expect_resume_computes(int missing)
    {
        const int checked = missing < reference.evaluations ? 1 : 0;
        const tamri::solution s = run(with_journal());
        expect_same_run(s, reference);
        EXPECT_EQ(s.computed, missing + checked);
        EXPECT_EQ(s.from_journal, reference.evaluations - missing - checked);
        EXPECT_EQ(static_cast<int>(calls.size()), missing + checked);
        if (checked == 1 && !calls.empty()) {
            EXPECT_EQ(calls.front(), hs71_start);
        }
        return checked;
    }

    // The message of the std::invalid_argument that a run with o throws.
    std::string refusal(const tamri::solve_options &o)
    {
        try {
            run(o);
        } catch (const std::invalid_argument &e) {
            return e.what();
        }
        ADD_FAILURE() << "not refused";
        return "";
    }

    std::vector<std::string> files() const
    {
        std::vector<std::string> names;
        for (const auto &e : std::filesystem::directory_iterator(dir))
            names.push_back(e.path().filename().generic_string());
        return names;
    }
};

// A journal changes nothing in the run; a complete one serves every
// evaluation; without one no file appears.
TEST_F(Journal, RecordsAndReplaysAWholeRun)
{
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    const tamri::solution plain = run(opts);
    EXPECT_TRUE(files().empty());
    EXPECT_EQ(plain.computed, plain.evaluations);
    EXPECT_EQ(plain.from_journal, 0);
    ASSERT_EQ(chdir(cwd), 0);

    const tamri::solution first = run(with_journal());
    expect_same_run(first, reference);
    EXPECT_EQ(first.computed, reference.evaluations);
    EXPECT_EQ(first.from_journal, 0);
    const std::string bytes = read_file(path);
    EXPECT_EQ(bytes.size(), header_size(bytes) +
                                static_cast<std::size_t>(reference.evaluations) * values_record);

    expect_resume_computes(0);
    EXPECT_EQ(read_file(path), bytes);  // nothing appended, nothing removed
}

// Interrupted at evaluation k by an exception, by a stop request of the
// evaluation or of the progress callable, or by the evaluation limit;
// then resumed. A failed or stopping evaluation is computed again, at the
// same point.
TEST_F(Journal, ResumesExactlyAfterAnInterruption)
{
    const int total = reference.evaluations;
    struct row {
        const char *how;
        int k;
    };
    const row rows[] = {{"throw", 1},    {"throw", 2},       {"throw", 40},   {"throw", total},
                        {"stop", 1},     {"stop", 33},       {"progress", 1}, {"progress", 25},
                        {"limit", 1},    {"limit", total - 1}};
    for (const row &w : rows) {
        SCOPED_TRACE(std::string(w.how) + " at " + std::to_string(w.k));
        std::remove(path.c_str());
        const std::string how = w.how;
        tamri::solve_options o = with_journal();
        int served;  // evaluations the resume takes from the journal
        if (how == "throw") {
            EXPECT_THROW(run(o, w.k), std::runtime_error);
            served = w.k - 1;
        } else if (how == "stop") {
            const tamri::solution s = run(o, 0, w.k);
            EXPECT_EQ(s.exitflag, tamri::EXIT_STOPPED);
            served = w.k - 1;
        } else if (how == "progress") {
            const tamri::solution s =
                tamri::solve(p, hs71_start, hs71,
                              [&](const tamri::progress_report &q) { return q.evaluations == w.k; },
                              o);
            EXPECT_EQ(s.exitflag, tamri::EXIT_STOPPED);
            EXPECT_EQ(s.computed, w.k);
            served = w.k;
        } else {
            o.max_evals = w.k;  // not part of the problem: the resume continues this run
            const tamri::solution s = run(o);
            EXPECT_EQ(s.exitflag, tamri::EXIT_EVAL_LIMIT);
            served = w.k;
        }
        const std::string bytes = read_file(path);
        const bool failed = how == "throw" || how == "stop";
        EXPECT_EQ(bytes.size(), header_size(bytes) + static_cast<std::size_t>(served) * values_record +
                                    (failed ? failure_record : 0));
        std::vector<double> failed_point;
        if (failed)
            failed_point = calls.back();

        const int checked = expect_resume_computes(total - served);
        if (failed && static_cast<int>(calls.size()) > checked) {
            EXPECT_EQ(calls[checked], failed_point);  // computed again, first
        }
        expect_resume_computes(0);  // and now the journal is complete
    }
}

#ifndef _WIN32
// The process killed with SIGKILL, at a known evaluation and at whatever
// moment the signal lands (perhaps in the middle of writing a record).
// Needs fork(): POSIX only.
TEST_F(Journal, ResumesExactlyAfterSigkill)
{
    const int total = reference.evaluations;
    for (int k : {1, 50, 0}) {  // 0: killed from outside
        SCOPED_TRACE(k);
        std::remove(path.c_str());
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int made = 0;
            tamri::solve(p, hs71_start,
                          [&](const double *x, double &f, double *c, double *c_eq) {
                              if (++made == k)
                                  raise(SIGKILL);
                              if (k == 0)
                                  usleep(2000);
                              hs71(x, f, c, c_eq);
                          },
                          with_journal());
            _exit(0);
        }
        if (k == 0) {
            // Killed once about half the records are written (bounded
            // wait: the run ends by itself otherwise).
            struct stat st;
            const off_t half = 300 + static_cast<off_t>(values_record) * total / 2;
            for (int tries = 0; tries < 20000; ++tries) {
                if (stat(path.c_str(), &st) == 0 && st.st_size >= half)
                    break;
                usleep(1000);
            }
            kill(child, SIGKILL);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended before it was killed";
        EXPECT_EQ(WTERMSIG(status), SIGKILL);

        const tamri::solution s = run(with_journal());
        expect_same_run(s, reference);
        EXPECT_EQ(s.computed + s.from_journal, total);
        EXPECT_EQ(static_cast<int>(calls.size()), s.computed);
        if (k > 0) {
            // The start too, when the journal holds it: checked, not served.
            EXPECT_EQ(s.computed, total - (k - 1) + (k > 1 ? 1 : 0));
        } else {
            EXPECT_GT(s.from_journal, 0);
            EXPECT_LT(s.from_journal, total);
        }
    }
}
#endif

// A journal of another problem is refused before any evaluation, naming
// the file and what differs, and is left as it was. Settings that do not
// change the points asked for (max_evals, tol_con, check_values), an
// absent bound written as an infinite one, and a typical_x that gives the
// same scale factors, are the same problem.
TEST_F(Journal, AnotherProblemIsRefused)
{
    tamri::solve_options o = with_journal();
    o.max_evals = 30;
    // Nothing scaled there, so that each scaling here differs.
    o.scale_by_bounds = false;
    o.scale_values = false;
    run(o);
    const std::string bytes = read_file(path);

    struct row {
        const char *what;  // in the message
        void (*change)(tamri::problem &, std::vector<double> &, tamri::solve_options &);
    };
    const row rows[] = {
        {"the start point (entry 2) is 5 there, 4.5 here",
         [](tamri::problem &, std::vector<double> &x, tamri::solve_options &) { x[1] = 4.5; }},
        {"n is 4 there, 5 here",
         [](tamri::problem &q, std::vector<double> &x, tamri::solve_options &) {
             x.push_back(0.0);
             q.lower.push_back(0.0);
             q.upper.push_back(1.0);
             q.a.push_back(0.0);
         }},
        {"rho_initial is 0.5 there, 0.25 here",
         [](tamri::problem &, std::vector<double> &, tamri::solve_options &s) {
             s.rho_initial = 0.25;
         }},
        {"rho_final is",
         [](tamri::problem &, std::vector<double> &, tamri::solve_options &s) {
             s.rho_final = 1e-6;
         }},
        {"the scale factor (entry 1) is 1 there, 2 here",
         [](tamri::problem &, std::vector<double> &, tamri::solve_options &s) {
             s.typical_x = {2.0, 1.0, 1.0, 1.0};
         }},
        {"the scaling is 0 there, 1 here",
         [](tamri::problem &, std::vector<double> &, tamri::solve_options &s) {
             s.scale_by_bounds = true;
         }},
        {"the scaling is 0 there, 2 here",
         [](tamri::problem &, std::vector<double> &, tamri::solve_options &s) {
             s.scale_values = true;
         }},
        {"honor_bounds is 1 there, 0 here",
         [](tamri::problem &, std::vector<double> &, tamri::solve_options &s) {
             s.honor_bounds = false;
         }},
        {"lower (entry 3) is 1 there, -inf here",
         [](tamri::problem &q, std::vector<double> &, tamri::solve_options &) {
             q.lower[2] = -inf;
         }},
        {"upper (entry 4) is 5 there, 6 here",
         [](tamri::problem &q, std::vector<double> &, tamri::solve_options &) {
             q.upper[3] = 6.0;
         }},
        {"nonlinear is 1 there, 2 here",
         [](tamri::problem &q, std::vector<double> &, tamri::solve_options &) {
             q.nonlinear = 2;
         }},
        {"rows of a is 1 there, 0 here",
         [](tamri::problem &q, std::vector<double> &, tamri::solve_options &) {
             q.a.clear();
             q.b.clear();
         }},
        {"b (entry 1) is 20 there, 21 here",
         [](tamri::problem &q, std::vector<double> &, tamri::solve_options &) {
             q.b[0] = 21.0;
         }},
    };
    for (const row &w : rows) {
        SCOPED_TRACE(w.what);
        tamri::problem q = p;
        std::vector<double> x = hs71_start;
        tamri::solve_options s = o;
        w.change(q, x, s);
        int made = 0;
        try {
            tamri::solve(q, x, [&](const double *, double &f, double *, double *) {
                ++made;
                f = 0.0;
            }, s);
            ADD_FAILURE() << "not refused";
        } catch (const std::invalid_argument &e) {
            const std::string message = e.what();
            EXPECT_NE(message.find(path), std::string::npos) << message;
            EXPECT_NE(message.find(std::string("another problem: ") + w.what), std::string::npos)
                << message;
        }
        EXPECT_EQ(made, 0);
        EXPECT_EQ(read_file(path), bytes);
    }

    // The same problem: it goes on, to the end of the run without a
    // journal.
    tamri::solve_options unscaled = opts;
    unscaled.scale_by_bounds = false;
    unscaled.scale_values = false;
    const tamri::solution whole = tamri::solve(p, hs71_start, hs71, unscaled);
    o.max_evals = 5000;
    o.tol_con = 1e-3;
    o.check_values = true;
    const tamri::solution s = run(o);
    EXPECT_EQ(s.from_journal, 29);  // and the start, computed to check it
    EXPECT_EQ(s.evaluations, whole.evaluations);
    // No lower bounds, written as infinite ones or left empty: one problem.
    tamri::problem no_lower = hs71_problem();
    no_lower.lower = {-inf, -inf, -inf, -inf};
    tamri::problem empty_lower = hs71_problem();
    empty_lower.lower.clear();
    std::remove(path.c_str());
    tamri::solve(no_lower, hs71_start, hs71, with_journal());
    const tamri::solution t = tamri::solve(empty_lower, hs71_start, hs71, with_journal());
    EXPECT_EQ(t.computed, 1);
    tamri::solve_options near_one = with_journal();
    near_one.typical_x = {1.2, 0.9, 1.0, 1.0};  // scale factors of 1 all the same
    EXPECT_EQ(tamri::solve(empty_lower, hs71_start, hs71, near_one).computed, 1);
}

// The method is part of what a journal records: a resume with the other
// one is refused before anything is evaluated, both ways. A journal of
// format version 2 (before the method was recorded, so the linear one's)
// is still resumed by the linear method, and refused by the quadratic.
TEST_F(Journal, AnotherMethodIsRefused)
{
    tamri::solve_options linear = with_journal();
    linear.max_evals = 30;
    tamri::solve_options quadratic = linear;
    quadratic.algorithm = tamri::solver_algorithm::quadratic;
    const auto refused_by = [&](const tamri::solve_options &o, double there, double here) {
        try {
            run(o);
            ADD_FAILURE() << "not refused";
        } catch (const tamri::journal_error &e) {
            EXPECT_EQ(e.difference().field, tamri::journal_field::algorithm);
            EXPECT_EQ(e.difference().there, there);
            EXPECT_EQ(e.difference().here, here);
            EXPECT_EQ(e.reason(), std::string("it was written by another method: the algorithm is ") +
                                      (there == 0 ? "linear" : "quadratic") + " there, " +
                                      (here == 0 ? "linear" : "quadratic") + " here");
            EXPECT_THROW(tamri::check_journal(path, p, hs71_start, o), tamri::journal_error);
        }
        EXPECT_TRUE(calls.empty());
    };

    run(quadratic);
    const std::string written = read_file(path);
    refused_by(linear, 1, 0);
    EXPECT_EQ(read_file(path), written);
    std::remove(path.c_str());
    run(linear);
    refused_by(quadratic, 0, 1);

    // The same journal as version 2 wrote it: no algorithm field.
    std::string bytes = read_file(path);
    const std::size_t algorithm_at = jf::counts_end + 8;
    const std::size_t header = header_size(bytes) - 4;
    bytes.erase(algorithm_at, 4);
    auto *b = reinterpret_cast<unsigned char *>(&bytes[0]);
    jf::put_u32(b + 8, 2);
    jf::put_u32(b + jf::counts_end - 4, static_cast<std::uint32_t>(header));
    jf::put_u64(b + header - 8, jf::checksum(b, header - 8));
    write_file(path, bytes);
    refused_by(quadratic, 0, 1);
    const tamri::journal_size size = tamri::journal_problem_size(path);
    EXPECT_TRUE(size.known && size.n == 4 && size.nonlinear == 1 && size.nonlinear_eq == 1);
    tamri::check_journal(path, p, hs71_start, linear);
    const tamri::solution resumed = run(linear);
    EXPECT_EQ(resumed.from_journal, 29);  // the first point is computed again
    EXPECT_EQ(read_file(path), bytes);
}

// A journal written with another callable: its values at the first point
// differ from the first record's (by a single bit, say), and it is refused
// before any record is served, naming the value, with the file left as it
// was (a torn last record included, which a run drops only when it first
// writes). A callable that changed only away from the first point cannot
// be told apart: it is served the journal's values there.
TEST_F(Journal, AnotherCallableIsRefusedAtTheStart)
{
    tamri::solve_options o = with_journal();
    o.max_evals = 30;
    run(o);
    write_file(path, read_file(path) + std::string(20, '\x01'));
    const std::string bytes = read_file(path);

    using field = tamri::journal_field;
    struct row {
        const char *what;  // in the reason
        field which;
        std::size_t entry;
        double here;
        void (*change)(double &f, double *c, double *c_eq);
    };
    // At the start (1, 5, 5, 1): f = 16, c = 0, c_eq = 12.
    const row rows[] = {
        {"the objective is 25 at the first point, the journal holds 16", field::f, 0, 25.0,
         [](double &f, double *, double *) { f = 25.0; }},
        {"c (entry 1) is 4.9406564584124654e-324 at the first point, the journal holds 0",
         field::c, 1, std::nextafter(0.0, 1.0),
         [](double &, double *c, double *) { c[0] = std::nextafter(c[0], 1.0); }},
        {"c (entry 1) is -0 at the first point", field::c, 1, -0.0,
         [](double &, double *c, double *) { c[0] = -c[0]; }},
        {"c_eq (entry 1) is 24 at the first point, the journal holds 12", field::c_eq, 1, 24.0,
         [](double &, double *, double *c_eq) { c_eq[0] *= 2.0; }},
    };
    for (const row &w : rows) {
        SCOPED_TRACE(w.what);
        int made = 0;
        try {
            tamri::solve(p, hs71_start, [&](const double *x, double &f, double *c, double *c_eq) {
                ++made;
                hs71(x, f, c, c_eq);
                w.change(f, c, c_eq);
            }, with_journal());
            ADD_FAILURE() << "not refused";
        } catch (const tamri::journal_error &e) {
            EXPECT_EQ(e.path(), path);
            EXPECT_NE(e.reason().find("it was written with another callable: " + std::string(w.what)),
                      std::string::npos)
                << e.reason();
            EXPECT_EQ(e.difference().field, w.which);
            EXPECT_EQ(e.difference().entry, w.entry);
            EXPECT_EQ(std::memcmp(&e.difference().here, &w.here, sizeof w.here), 0);
        }
        EXPECT_EQ(made, 1);  // the first point alone
        EXPECT_EQ(read_file(path), bytes);
    }

    const tamri::solution s =
        tamri::solve(p, hs71_start, [&](const double *x, double &f, double *c, double *c_eq) {
            hs71(x, f, c, c_eq);
            if (!std::equal(x, x + 4, hs71_start.begin()))
                f += 1.0;
        }, with_journal());
    EXPECT_EQ(s.from_journal, 29);
}

// A last record cut short or damaged is dropped and computed again;
// damage followed by more data is refused as corruption.
TEST_F(Journal, DamagedLastRecordIsDropped)
{
    tamri::solve_options o = with_journal();
    o.max_evals = 20;
    run(o);
    const std::string pristine = read_file(path);
    const std::size_t last = pristine.size() - values_record;
    const int total = reference.evaluations;

    struct row {
        const char *damage;
        std::string bytes;
        int computed;  // by the resume
    };
    std::string flipped = pristine;
    flipped[last + 20] = static_cast<char>(flipped[last + 20] ^ 0x10);
    std::string zeroed = pristine;
    std::fill(zeroed.begin() + static_cast<std::ptrdiff_t>(last), zeroed.end(), '\0');
    const row rows[] = {
        {"cut by one byte", pristine.substr(0, pristine.size() - 1), total - 19},
        {"cut to its kind", pristine.substr(0, last + 4), total - 19},
        {"cut to half", pristine.substr(0, last + values_record / 2), total - 19},
        {"a bit flipped", flipped, total - 19},
        {"zeros (the file grew, the data never came)", zeroed, total - 19},
        {"a next record begun", pristine + std::string("\x01\x00\x00", 3), total - 20},
    };
    for (const row &w : rows) {
        SCOPED_TRACE(w.damage);
        write_file(path, w.bytes);
        expect_resume_computes(w.computed);
        expect_resume_computes(0);
    }

    std::string corrupt = pristine;
    const std::size_t fifth = header_size(pristine) + 4 * values_record;
    corrupt[fifth + 30] = static_cast<char>(corrupt[fifth + 30] ^ 0x01);
    write_file(path, corrupt);
    EXPECT_NE(refusal(with_journal())
                  .find("the record at byte " + std::to_string(fifth) +
                        " is damaged and more data follows it"),
              std::string::npos);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(read_file(path), corrupt);
}

// Records that are not this run's (here a point altered, its checksum
// made good): the run computes from the first point that differs and
// replaces the records from there on.
TEST_F(Journal, RecordsOfAnotherTraceAreReplaced)
{
    run(with_journal());
    std::string bytes = read_file(path);
    const std::size_t fifth = header_size(bytes) + 4 * values_record;
    auto *r = reinterpret_cast<unsigned char *>(&bytes[fifth]);
    jf::put_f64(r + 8, jf::get_f64(r + 8) + 1.0);
    jf::put_u64(r + values_record - 8, jf::checksum(r, values_record - 8));
    write_file(path, bytes);

    expect_resume_computes(reference.evaluations - 4);
    expect_resume_computes(0);
    EXPECT_EQ(read_file(path).size(),
              bytes.size());  // the altered record and those after it replaced
}

// Files that are not a journal, a header cut short while the journal was
// created, a journal in use, a path that cannot be opened.
TEST_F(Journal, FilesThatAreNotAUsableJournal)
{
    EXPECT_FALSE(tamri::journal_problem_size(path).known);
    write_file(path, "x1,x2,f\n1,2,3\n");
    EXPECT_NE(refusal(with_journal()).find(path + ": it is not an evaluation journal"),
              std::string::npos);
    EXPECT_TRUE(calls.empty());
    try {
        tamri::journal_problem_size(path);
        ADD_FAILURE() << "not refused";
    } catch (const tamri::journal_error &e) {
        EXPECT_EQ(e.path(), path);
        EXPECT_EQ(e.reason(), "it is not an evaluation journal");
    }

    std::remove(path.c_str());
    tamri::solve_options three = with_journal();
    three.max_evals = 3;
    run(three);
    std::string bytes = read_file(path);
    jf::put_u32(reinterpret_cast<unsigned char *>(&bytes[8]), jf::version + 1);
    write_file(path, bytes);
    EXPECT_NE(refusal(with_journal()).find("it has format version " +
                                           std::to_string(jf::version + 1) +
                                           "; this library reads versions 2 to " +
                                           std::to_string(jf::version)),
              std::string::npos);

    for (std::size_t cut : {std::size_t(0), std::size_t(5), std::size_t(20), header_size(bytes) - 1}) {
        SCOPED_TRACE(cut);
        std::remove(path.c_str());
        run(three);
        const tamri::journal_size whole = tamri::journal_problem_size(path);
        EXPECT_TRUE(whole.known);
        EXPECT_EQ(whole.n, 4);
        EXPECT_EQ(whole.nonlinear, 1);
        EXPECT_EQ(whole.nonlinear_eq, 1);
        write_file(path, read_file(path).substr(0, cut));
        // The counts are there from byte 36 on.
        EXPECT_EQ(tamri::journal_problem_size(path).known, cut >= 36);
        expect_resume_computes(reference.evaluations);
    }

    // A byte of the header changed: damage, not another problem, both
    // where the counts are and where the settings are.
    for (std::size_t at : {std::size_t(13), std::size_t(45), header_size(bytes) - 3}) {
        SCOPED_TRACE(at);
        std::remove(path.c_str());
        run(three);
        std::string damaged = read_file(path);
        damaged[at] = static_cast<char>(damaged[at] ^ 0x04);
        write_file(path, damaged);
        EXPECT_NE(refusal(with_journal()).find(path + ": its header is damaged"), std::string::npos);
        if (at < 36) {
            try {
                tamri::journal_problem_size(path);
                ADD_FAILURE() << "not refused";
            } catch (const tamri::journal_error &e) {
                EXPECT_EQ(e.reason(), "its header is damaged");
            }
        }
        EXPECT_EQ(read_file(path), damaged);
    }
    EXPECT_TRUE(calls.empty());

    // Another run holds the journal's lock.
    tamri::journal_file::handle *held = nullptr;
    ASSERT_FALSE(tamri::journal_file::open_read_write(path, held));
    bool in_use = true;
    ASSERT_FALSE(tamri::journal_file::lock(held, in_use));
    ASSERT_FALSE(in_use);
    EXPECT_NE(refusal(with_journal()).find("it is in use by another run"), std::string::npos);
    tamri::journal_file::close(held);
    EXPECT_TRUE(calls.empty());

    tamri::solve_options o = with_journal();
    o.journal = dir + "/no such directory/run.journal";
    EXPECT_THROW(run(o), std::system_error);
    EXPECT_THROW(tamri::journal_problem_size(o.journal), std::system_error);
    o.journal = dir;  // a directory
    EXPECT_THROW(run(o), std::system_error);
    EXPECT_THROW(tamri::journal_problem_size(o.journal), std::system_error);
    EXPECT_TRUE(calls.empty());
}

// A value the run refuses under check_values is not kept: the resume
// computes that point again.
TEST_F(Journal, RefusedValuesAreComputedAgain)
{
    tamri::solve_options o = with_journal();
    o.check_values = true;
    int made = 0;
    auto nan_at_7 = [&](const double *x, double &f, double *c, double *c_eq) {
        hs71(x, f, c, c_eq);
        if (++made == 7)
            c_eq[0] = std::numeric_limits<double>::quiet_NaN();
    };
    EXPECT_THROW(tamri::solve(p, hs71_start, nan_at_7, o), std::domain_error);
    const std::string bytes = read_file(path);
    EXPECT_EQ(bytes.size(), header_size(bytes) + 6 * values_record + failure_record);
    expect_resume_computes(reference.evaluations - 6);
}

}  // namespace
