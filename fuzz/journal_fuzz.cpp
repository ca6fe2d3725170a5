// libFuzzer target for the evaluation journal of tamri::solve
// (solver/journal/journal.cpp): the input is the content of a journal file, which
// a run of a fixed problem (n = 2: bounds, one nonlinear inequality, one
// nonlinear equality, so that records carry c and c_eq) then uses. The
// seeds are journals of that run: whole, cut short, with a record
// damaged, of another start.
//
// Checked beyond crashes and sanitizer reports: the run either refuses
// the file (tamri::journal_error) before any evaluation, or after the
// first alone when its values are not the first record's, and leaves it
// as it was; or it makes evaluations = from_journal + computed; after a
// run the file is a whole journal of it: the same call again computes
// only the first point (checked against its record) and returns the same
// solution bit for bit. A file that is the beginning of the genuine run's
// journal (a crash at any byte) gives exactly the run that was never
// interrupted, computing only the first point and the evaluations whose
// records it does not hold whole.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "tamri/cobyla.hpp"
#include "fuzz_check.h"

const char *const fuzz_target_name = "journal_fuzz";

namespace {

constexpr std::size_t header_bytes = 8 + 10 * 4 + 2 * 8 + 4 * 2 * 8 + 8;  // n = 2, no A
constexpr std::size_t record_bytes = 8 + 2 * 8 + 3 * 8 + 8;

std::string scratch;  // a directory of this process
std::string path;     // the journal
tamri::problem p;
const std::vector<double> start = {-1.0, 3.0};
tamri::solve_options opts;
tamri::solution reference;  // the run without a journal
std::string genuine;         // its journal

void evaluate(const double *x, double &f, double *c, double *c_eq)
{
    f = (x[0] - 1.0) * (x[0] - 1.0) + (x[1] - 2.0) * (x[1] - 2.0);
    c[0] = x[0] * x[0] + x[1] * x[1] - 4.0;
    c_eq[0] = x[0] - 2.0 * x[1] + 1.0;
}

std::string read_file()
{
    std::string bytes;
    if (FILE *f = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        std::size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0)
            bytes.append(buffer, got);
        std::fclose(f);
    }
    return bytes;
}

void write_file(const std::uint8_t *data, std::size_t size)
{
    FILE *f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        fail("cannot write the journal");
    if (size > 0 && std::fwrite(data, 1, size, f) != size)
        fail("cannot write the journal");
    std::fclose(f);
}

bool same(const tamri::solution &a, const tamri::solution &b)
{
    return a.x.size() == b.x.size() &&
           std::memcmp(a.x.data(), b.x.data(), a.x.size() * sizeof(double)) == 0 &&
           std::memcmp(&a.f, &b.f, sizeof a.f) == 0 &&
           std::memcmp(&a.violation, &b.violation, sizeof a.violation) == 0 &&
           a.exitflag == b.exitflag && a.evaluations == b.evaluations;
}

void remove_scratch()
{
    std::remove(path.c_str());
    rmdir(scratch.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // In memory where there is /dev/shm: every record is synced.
    std::string pattern = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    if (const char *tmp = std::getenv("TMPDIR"); tmp && *tmp && access("/dev/shm", W_OK) != 0)
        pattern = tmp;
    pattern += "/journal_fuzz.XXXXXX";
    if (mkdtemp(&pattern[0]) == nullptr)
        fail("cannot make a scratch directory");
    scratch = pattern;
    path = scratch + "/run.journal";
    std::atexit(remove_scratch);

    p.lower = {-2.0, -2.0};
    p.upper = {2.0, 2.0};
    p.nonlinear = 1;
    p.nonlinear_eq = 1;
    opts.rho_initial = 0.5;
    opts.rho_final = 1e-4;
    opts.max_evals = 500;
    reference = tamri::solve(p, start, evaluate, opts);
    tamri::solve_options journaled = opts;
    journaled.journal = path;
    std::remove(path.c_str());
    tamri::solve(p, start, evaluate, journaled);
    genuine = read_file();
    CHECK(genuine.size() == header_bytes + reference.evaluations * record_bytes);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    write_file(data, size);
    tamri::solve_options journaled = opts;
    journaled.journal = path;
    int calls = 0;
    auto counted = [&calls](const double *x, double &f, double *c, double *c_eq) {
        ++calls;
        evaluate(x, f, c, c_eq);
    };

    tamri::solution s;
    try {
        s = tamri::solve(p, start, counted, journaled);
    } catch (const tamri::journal_error &e) {
        const tamri::journal_field field = e.difference().field;
        const bool at_start = field == tamri::journal_field::f ||
                              field == tamri::journal_field::c ||
                              field == tamri::journal_field::c_eq;
        CHECK(calls == (at_start ? 1 : 0));
        const std::string now = read_file();
        CHECK(now.size() == size && (size == 0 || std::memcmp(now.data(), data, size) == 0));
        return 0;
    }
    CHECK(s.evaluations == s.from_journal + s.computed);
    CHECK(s.computed == calls);

    const bool prefix = size <= genuine.size() && std::memcmp(genuine.data(), data, size) == 0;
    if (prefix) {
        const int whole =
            size < header_bytes ? 0 : static_cast<int>((size - header_bytes) / record_bytes);
        CHECK(same(s, reference));
        CHECK(s.from_journal == (whole > 0 ? whole - 1 : 0));
        CHECK(read_file() == genuine);
    }

    calls = 0;
    const tamri::solution again = tamri::solve(p, start, counted, journaled);
    CHECK(calls == 1);
    CHECK(again.computed == 1);
    CHECK(same(again, s));
    return 0;
}
