/*
 * cobyla_journal.hpp - the evaluation journal of cobyla::solve(): runs
 * that survive a crash and resume exactly. Part of cobyla.hpp, which
 * includes it; include cobyla.hpp, not this file.
 *
 * With solve_options::journal set to a file path, solve() appends every
 * evaluation to that file as soon as the callable returns (the point and
 * the values the method uses, bit for bit) and syncs it to the disk, so a
 * crash loses at most the evaluation in progress. A later solve() of the
 * same problem with the same journal serves each point the method asks
 * for from the journal while the point equals the next record bit for
 * bit, and calls the callable from the first point that does not, or once
 * the journal is exhausted. Because the method is deterministic, the
 * resumed run asks for the same points in the same order: it ends exactly
 * where the uninterrupted run would have ended (same x, f, exitflag,
 * evaluations), having called the callable only for the points the
 * journal did not hold. solution::from_journal and solution::computed say
 * how many evaluations came from each.
 *
 *     cobyla::solve_options opts;
 *     opts.journal = "run.journal";
 *     cobyla::solution s = cobyla::solve(p, start, simulate, opts);
 *     // killed after 300 evaluations? run the same line again: the 300
 *     // come from run.journal, the rest are computed
 *
 * What identifies the problem. The journal starts with a header holding
 * everything that decides which points the method asks for: n, the counts
 * of nonlinear constraints, the start point, rho_initial, rho_final,
 * the bounds, the linear constraints and the scale factors (from
 * typical_x or scale_by_bounds). A journal whose header differs is refused
 * with journal_error (a std::invalid_argument) naming the file and the
 * first setting that differs, before the callable is called and without
 * touching the file. Settings that only decide where the run stops or
 * what it reports (max_evals, tol_con, check_values, the progress
 * callable) are not part of it: a run resumed with a larger max_evals
 * continues the same run. The callable itself cannot be identified: after
 * changing what it computes, remove the journal (or name another one).
 *
 * Failed evaluations. An evaluation that throws, that asks to stop, or
 * whose values are non-finite under check_values, is recorded without
 * values; a resume evaluates that point again.
 *
 * Damage. Each record carries a checksum. A last record cut short or
 * damaged (a crash during its write) is dropped, and the resumed run
 * computes that evaluation again. Damage followed by more data is not the
 * trace of a crash: such a file is refused. If the method asks for a point
 * that differs from the next record (only possible when the records are
 * not this run's), the records from there on are removed from the file
 * and the run goes on computing. A journal in use by another run (an
 * exclusive lock on the file) is refused. A file that cannot be read or
 * written gives std::system_error.
 *
 * File format, version 1 (every number little-endian; a double as its
 * IEEE 754 bits):
 *
 *   header   "TAMRIJNL" (8 bytes), u32 version = 1, u32 n,
 *            u32 nonlinear, u32 nonlinear_eq, u32 rows of A,
 *            u32 rows of A_eq, u32 header bytes,
 *            f64 rho_initial, f64 rho_final, f64 start[n],
 *            f64 lower[n] (-inf: none), f64 upper[n] (+inf: none),
 *            f64 scale[n] (the scale factors; 1 when not scaled),
 *            f64 A[rows * n], f64 b[rows], f64 A_eq[rows_eq * n],
 *            f64 b_eq[rows_eq], u64 checksum of the bytes before it
 *   records  u32 kind (1: values, 2: no values), u32 evaluation number
 *            (1, 2, ...; a record without values has the number of the
 *            evaluation it failed, which a later record repeats),
 *            f64 x[n], then for kind 1: f64 f, f64 c[nonlinear],
 *            f64 c_eq[nonlinear_eq]; u64 checksum of the record's bytes
 *            before it
 *
 * The checksum is 64-bit FNV-1a. Each record is written with one write
 * and made durable with fdatasync() before the method goes on; the header
 * likewise, and the directory is synced when the file is created. POSIX
 * only.
 */
#ifndef TAMRI_COBYLA_JOURNAL_HPP
#define TAMRI_COBYLA_JOURNAL_HPP

#ifndef TAMRI_COBYLA_HPP
#error "include cobyla.hpp, which includes cobyla_journal.hpp"
#endif

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cobyla {

/* Why solve() refuses a journal: of another problem, not a journal,
 * corrupt, in use. reason() says it in a sentence without the path, for a
 * caller that words its own message. */
class journal_error : public std::invalid_argument {
public:
    journal_error(const std::string &path, const std::string &reason)
        : std::invalid_argument("cobyla::solve: journal " + path + ": " + reason), path_(path),
          reason_(reason)
    {
    }
    const std::string &path() const noexcept { return path_; }
    const std::string &reason() const noexcept { return reason_; }

private:
    std::string path_;
    std::string reason_;
};

namespace detail {
namespace journal_format {

constexpr char magic[8] = {'T', 'A', 'M', 'R', 'I', 'J', 'N', 'L'};
constexpr std::uint32_t version = 1;
constexpr std::uint32_t kind_values = 1;
constexpr std::uint32_t kind_no_values = 2;

/* 64-bit FNV-1a, continued from h. */
inline std::uint64_t checksum(const unsigned char *bytes, std::size_t size,
                              std::uint64_t h = 14695981039346656037ULL) noexcept
{
    for (std::size_t i = 0; i < size; ++i) {
        h ^= bytes[i];
        h *= 1099511628211ULL;
    }
    return h;
}

inline void put_u32(unsigned char *out, std::uint32_t v) noexcept
{
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<unsigned char>(v >> (8 * i));
}

inline void put_u64(unsigned char *out, std::uint64_t v) noexcept
{
    for (int i = 0; i < 8; ++i)
        out[i] = static_cast<unsigned char>(v >> (8 * i));
}

inline void put_f64(unsigned char *out, double v) noexcept
{
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    put_u64(out, bits);
}

inline std::uint32_t get_u32(const unsigned char *in) noexcept
{
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<std::uint32_t>(in[i]) << (8 * i);
    return v;
}

inline std::uint64_t get_u64(const unsigned char *in) noexcept
{
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v |= static_cast<std::uint64_t>(in[i]) << (8 * i);
    return v;
}

inline double get_f64(const unsigned char *in) noexcept
{
    const std::uint64_t bits = get_u64(in);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

/* The bytes before the counts (magic and version), and before the first
 * value (the counts and the header size too). */
constexpr std::size_t identity_offset = sizeof magic + 4;
constexpr std::size_t counts_end = identity_offset + 6 * 4;

/* Why a file that begins with `found` is not a journal this library
 * reads; empty when its magic and version are right. */
inline std::string format_problem(const unsigned char *found, std::size_t size)
{
    if (size < sizeof magic || std::memcmp(found, magic, sizeof magic) != 0)
        return "it is not an evaluation journal";
    if (size >= identity_offset && get_u32(found + sizeof magic) != version)
        return "it has format version " + std::to_string(get_u32(found + sizeof magic)) +
               "; this library reads version " + std::to_string(version);
    return "";
}

/* One field of the header: its name for messages, and where it lies. */
struct field {
    const char *name;
    std::size_t offset;  // in bytes from the start of the file
    std::size_t count;   // of u32 or f64 values
    bool is_u32;
};

/* The header that identifies a problem, and the layout of its fields. */
struct header {
    std::vector<unsigned char> bytes;
    std::vector<field> fields;  // after the magic, in file order
};

/* The header of problem p (checked by check_problem(), layout) solved
 * from start with opts. */
inline header make_header(const problem &p, const constraint_layout &layout,
                          const std::vector<double> &start, const solve_options &opts)
{
    const std::size_t n = static_cast<std::size_t>(layout.n);
    const std::size_t rows = static_cast<std::size_t>(layout.rows);
    const std::size_t rows_eq = static_cast<std::size_t>(layout.rows_eq);
    header h;
    std::size_t at = sizeof magic;
    auto add = [&](const char *name, std::size_t count, bool is_u32) {
        h.fields.push_back({name, at, count, is_u32});
        at += count * (is_u32 ? 4 : 8);
    };
    // The counts before the header size, which follows from them: a
    // journal of another size of problem is reported by the count.
    add("format version", 1, true);
    add("n", 1, true);
    add("nonlinear", 1, true);
    add("nonlinear_eq", 1, true);
    add("rows of a", 1, true);
    add("rows of a_eq", 1, true);
    add("header size", 1, true);
    add("rho_initial", 1, false);
    add("rho_final", 1, false);
    add("the start point", n, false);
    add("lower", n, false);
    add("upper", n, false);
    add("the scale factor", n, false);
    add("a", rows * n, false);
    add("b", rows, false);
    add("a_eq", rows_eq * n, false);
    add("b_eq", rows_eq, false);
    const std::size_t size = at + 8;

    h.bytes.assign(size, 0);
    unsigned char *out = h.bytes.data();
    std::memcpy(out, magic, sizeof magic);
    const std::uint32_t counts[] = {version,
                                    static_cast<std::uint32_t>(n),
                                    static_cast<std::uint32_t>(layout.nonlinear),
                                    static_cast<std::uint32_t>(layout.nonlinear_eq),
                                    static_cast<std::uint32_t>(rows),
                                    static_cast<std::uint32_t>(rows_eq),
                                    static_cast<std::uint32_t>(size)};
    for (std::size_t k = 0; k < 7; ++k)
        put_u32(out + h.fields[k].offset, counts[k]);
    auto put_all = [&](std::size_t k, const double *v, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i)
            put_f64(out + h.fields[k].offset + 8 * i, v[i]);
    };
    put_all(7, &opts.rho_initial, 1);
    put_all(8, &opts.rho_final, 1);
    put_all(9, start.data(), n);
    // Absent bounds are written as what they mean, so that no bounds and
    // infinite ones are the same problem; likewise the scale factors that
    // typical_x or the bounds give, not the settings that give them.
    std::vector<double> filled(n);
    auto put_or = [&](std::size_t k, const std::vector<double> &v, double absent) {
        if (v.empty()) {
            std::fill(filled.begin(), filled.end(), absent);
            put_all(k, filled.data(), n);
        } else {
            put_all(k, v.data(), n);
        }
    };
    put_or(10, p.lower, -HUGE_VAL);
    put_or(11, p.upper, HUGE_VAL);
    const std::vector<double> scale = scale_factors(p, opts, n);
    put_all(12, scale.data(), n);
    put_all(13, p.a.data(), rows * n);
    put_all(14, p.b.data(), rows);
    put_all(15, p.a_eq.data(), rows_eq * n);
    put_all(16, p.b_eq.data(), rows_eq);
    put_u64(out + at, checksum(out, at));
    return h;
}

/* The directory a file path names its file in. */
inline std::string directory_of(const std::string &path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

inline std::string number_text(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

/* Why the header `found` (the first bytes of a file) is not the expected
 * one: the first field that differs, or that the header is damaged. */
inline std::string header_difference(const header &expected, const unsigned char *found,
                                     std::size_t size)
{
    const std::string wrong_format = format_problem(found, size);
    if (!wrong_format.empty())
        return wrong_format;
    for (const field &f : expected.fields) {
        const std::size_t width = f.is_u32 ? 4 : 8;
        for (std::size_t i = 0; i < f.count; ++i) {
            const std::size_t at = f.offset + width * i;
            if (at + width > size)
                return "its header is cut short";
            const unsigned char *want = expected.bytes.data() + at;
            if (std::memcmp(found + at, want, width) == 0)
                continue;
            std::string what = f.name;
            if (f.count > 1)
                what += " (entry " + std::to_string(i + 1) + ")";
            if (f.is_u32)
                return "it holds another problem: " + what + " is " +
                       std::to_string(get_u32(found + at)) + " there, " +
                       std::to_string(get_u32(want)) + " here";
            return "it holds another problem: " + what + " is " +
                   number_text(get_f64(found + at)) + " there, " + number_text(get_f64(want)) +
                   " here";
        }
    }
    return "its header is damaged";
}

}  // namespace journal_format

/* An open journal: the records read from it, and the appending of new
 * ones. Made by solve() for a run with a journal once check_problem()
 * has passed: a problem or settings refused leave no file behind. */
class journal_file {
public:
    /* Opens (or creates) the file at path, checks its header against
     * `expected`, reads its records and drops a damaged last one. */
    journal_file(std::string path, const constraint_layout &layout,
                 const journal_format::header &expected)
        : path_(std::move(path))
    {
        try {
            open(layout, expected);
        } catch (...) {
            if (fd_ >= 0)
                ::close(fd_);
            throw;
        }
    }
    journal_file(const journal_file &) = delete;
    journal_file &operator=(const journal_file &) = delete;
    ~journal_file()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }

    int from_journal() const noexcept { return from_journal_; }
    int computed() const noexcept { return computed_; }

    /* Serves x from the next record: true, with f, c and c_eq set, when x
     * is that record's point bit for bit. Otherwise false; when x differs
     * from the next record, that record and the ones after it are not this
     * run's and are removed from the file. */
    bool serve(const double *x, double &f, double *c, double *c_eq)
    {
        if (next_ == records_)
            return false;
        const double *r = read_.data() + next_ * (n_ + values());
        if (std::memcmp(r, x, n_ * sizeof(double)) != 0) {
            truncate_to(served_end_);
            records_ = next_;
            release_records();
            return false;
        }
        f = r[n_];
        std::copy(r + n_ + 1, r + n_ + 1 + nonlinear_, c);
        std::copy(r + n_ + 1 + nonlinear_, r + n_ + values(), c_eq);
        served_end_ = ends_[next_];
        ++next_;
        ++from_journal_;
        if (next_ == records_)
            release_records();
        return true;
    }

    /* Appends the evaluation of x just computed, with its values. */
    void record_values(const double *x, double f, const double *c, const double *c_eq)
    {
        namespace jf = journal_format;
        unsigned char *out = begin_record(jf::kind_values, x);
        unsigned char *v = out + 8 + 8 * n_;
        jf::put_f64(v, f);
        for (std::size_t i = 0; i < nonlinear_; ++i)
            jf::put_f64(v + 8 * (1 + i), c[i]);
        for (std::size_t i = 0; i < nonlinear_eq_; ++i)
            jf::put_f64(v + 8 * (1 + nonlinear_ + i), c_eq[i]);
        end_record(jf::kind_values);
        ++next_;
        ++records_;
        served_end_ = end_;
    }

    /* Appends the evaluation of x as failed: a resume computes it again. */
    void record_failure(const double *x)
    {
        begin_record(journal_format::kind_no_values, x);
        end_record(journal_format::kind_no_values);
    }

    void count_computed() noexcept { ++computed_; }
    std::size_t nonlinear() const noexcept { return nonlinear_; }
    std::size_t nonlinear_eq() const noexcept { return nonlinear_eq_; }

private:
    std::string path_;
    int fd_ = -1;
    std::size_t n_ = 0, nonlinear_ = 0, nonlinear_eq_ = 0;
    std::vector<double> read_;         // per record read: x, f, c, c_eq
    std::vector<std::uint64_t> ends_;  // the file offset after each of them
    std::size_t records_ = 0;          // records with values, read or written
    std::size_t next_ = 0;             // evaluations of this run with values
    std::uint64_t served_end_ = 0;     // offset after the last record of this run
    std::uint64_t end_ = 0;            // size of the file
    std::vector<unsigned char> record_;  // a record being written
    int from_journal_ = 0;
    int computed_ = 0;

    std::size_t values() const noexcept { return 1 + nonlinear_ + nonlinear_eq_; }

    void open(const constraint_layout &layout, const journal_format::header &expected)
    {
        namespace jf = journal_format;
        n_ = static_cast<std::size_t>(layout.n);
        nonlinear_ = static_cast<std::size_t>(layout.nonlinear);
        nonlinear_eq_ = static_cast<std::size_t>(layout.nonlinear_eq);
        record_.resize(record_size(jf::kind_values));
        fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd_ < 0)
            fail_system("cannot open it");
        // Two runs appending to one journal would interleave their
        // records. A file system without locks is used without one.
        if (::flock(fd_, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK)
            fail("it is in use by another run");
        const std::vector<unsigned char> bytes = read_all();
        const std::vector<unsigned char> &want = expected.bytes;

        // Shorter than the header and the beginning of it (or empty, or
        // zeros): the file was cut short while it was created. Start it
        // again.
        if (bytes.size() < want.size() &&
            (std::equal(bytes.begin(), bytes.end(), want.begin()) ||
             std::all_of(bytes.begin(), bytes.end(), [](unsigned char b) { return b == 0; }))) {
            truncate_to(0);
            append(want.data(), want.size());
            sync_directory();
            served_end_ = end_;
            return;
        }
        if (bytes.size() < want.size() || !std::equal(want.begin(), want.end(), bytes.begin()))
            fail(jf::header_difference(expected, bytes.data(), bytes.size()));
        read_records(bytes, want.size());
    }

    std::size_t record_size(std::uint32_t kind) const noexcept
    {
        return 8 + 8 * n_ + (kind == journal_format::kind_values ? 8 * values() : 0) + 8;
    }

    unsigned char *begin_record(std::uint32_t kind, const double *x)
    {
        namespace jf = journal_format;
        unsigned char *out = record_.data();
        jf::put_u32(out, kind);
        jf::put_u32(out + 4, static_cast<std::uint32_t>(next_ + 1));
        for (std::size_t i = 0; i < n_; ++i)
            jf::put_f64(out + 8 + 8 * i, x[i]);
        return out;
    }

    void end_record(std::uint32_t kind)
    {
        const std::size_t size = record_size(kind);
        unsigned char *out = record_.data();
        journal_format::put_u64(out + size - 8, journal_format::checksum(out, size - 8));
        append(out, size);
    }

    /* Once every record read has been served, their memory goes back. */
    void release_records()
    {
        std::vector<double>().swap(read_);
        std::vector<std::uint64_t>().swap(ends_);
    }

    [[noreturn]] void fail(const std::string &why) const { throw journal_error(path_, why); }

    [[noreturn]] void fail_system(const char *what) const
    {
        throw std::system_error(errno, std::generic_category(),
                                "cobyla::solve: journal " + path_ + ": " + what);
    }

    std::vector<unsigned char> read_all()
    {
        struct stat st;
        if (::fstat(fd_, &st) != 0)
            fail_system("cannot read it");
        std::vector<unsigned char> bytes(static_cast<std::size_t>(st.st_size));
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t got = ::pread(fd_, bytes.data() + done, bytes.size() - done,
                                        static_cast<off_t>(done));
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                fail_system("cannot read it");
            if (got == 0)
                break;
            done += static_cast<std::size_t>(got);
        }
        bytes.resize(done);
        return bytes;
    }

    /* The records after the header, each checked; those with values are
     * kept. A damaged tail no longer than a record was cut short by a
     * crash and is dropped. */
    void read_records(const std::vector<unsigned char> &bytes, std::size_t header_size)
    {
        namespace jf = journal_format;
        const std::size_t longest = record_size(jf::kind_values);
        read_.reserve((bytes.size() - header_size) / longest * (n_ + values()));
        std::size_t at = header_size;
        while (at < bytes.size()) {
            const std::size_t left = bytes.size() - at;
            const unsigned char *r = bytes.data() + at;
            std::size_t size = 0;
            if (left >= 8) {
                const std::uint32_t kind = jf::get_u32(r);
                if (kind == jf::kind_values || kind == jf::kind_no_values)
                    size = record_size(kind);
            }
            const bool whole = size != 0 && size <= left &&
                               jf::get_u64(r + size - 8) == jf::checksum(r, size - 8);
            if (!whole) {
                if (left > longest)
                    fail("the record at byte " + std::to_string(at) +
                         " is damaged and more data follows it: the file is corrupt");
                break;
            }
            if (jf::get_u32(r + 4) != records_ + 1)
                fail("the record at byte " + std::to_string(at) + " is out of sequence");
            if (jf::get_u32(r) == jf::kind_values) {
                for (std::size_t i = 0; i < n_ + values(); ++i)
                    read_.push_back(jf::get_f64(r + 8 + 8 * i));
                ends_.push_back(at + size);
                ++records_;
            }
            at += size;
        }
        end_ = bytes.size();
        if (at < bytes.size())
            truncate_to(at);
        served_end_ = header_size;
        if (records_ == 0)
            release_records();
    }

    void append(const unsigned char *data, std::size_t size)
    {
        std::size_t done = 0;
        while (done < size) {
            const ssize_t put =
                ::pwrite(fd_, data + done, size - done, static_cast<off_t>(end_ + done));
            if (put < 0 && errno == EINTR)
                continue;
            if (put < 0)
                fail_system("cannot write to it");
            done += static_cast<std::size_t>(put);
        }
        sync();
        end_ += size;
    }

    void truncate_to(std::uint64_t size)
    {
        if (::ftruncate(fd_, static_cast<off_t>(size)) != 0)
            fail_system("cannot truncate it");
        sync();
        end_ = size;
    }

    void sync()
    {
#if defined(_POSIX_SYNCHRONIZED_IO) && _POSIX_SYNCHRONIZED_IO > 0
        const int status = ::fdatasync(fd_);
#else
        const int status = ::fsync(fd_);
#endif
        if (status != 0)
            fail_system("cannot sync it to the disk");
    }

    /* Makes the name of a new file durable too. */
    void sync_directory() const
    {
        const std::string dir = journal_format::directory_of(path_);
        const int d = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (d >= 0) {
            ::fsync(d);
            ::close(d);
        }
    }
};

/* The user's evaluation callable seen through a journal: what solve()
 * calls in its place for a run with a journal. */
template <class Evaluate>
struct journaled_evaluate {
    Evaluate *evaluate;
    journal_file *journal;
    bool check_values;  // then non-finite values are recorded as a failure

    bool operator()(const double *x, double &f, double *c, double *c_eq)
    {
        if (journal->serve(x, f, c, c_eq))
            return false;
        journal->count_computed();
        bool stop = false;
        try {
            stop = evaluate_problem(*evaluate, x, f, c, c_eq);
        } catch (...) {
            try {
                journal->record_failure(x);
            } catch (...) {
                // The evaluation's own failure is what the caller must see;
                // without the record the point is computed again all the
                // same.
            }
            throw;
        }
        if (stop || (check_values && !finite(f, c, c_eq)))
            journal->record_failure(x);
        else
            journal->record_values(x, f, c, c_eq);
        return stop;
    }

    bool finite(double f, const double *c, const double *c_eq) const
    {
        bool all = std::isfinite(f);
        for (std::size_t k = 0; k < journal->nonlinear(); ++k)
            all = all && std::isfinite(c[k]);
        for (std::size_t k = 0; k < journal->nonlinear_eq(); ++k)
            all = all && std::isfinite(c_eq[k]);
        return all;
    }
};

/* solve() for a run with opts.journal set: the same run, through the
 * journal. */
template <class Evaluate, class Progress>
solution solve_with_journal(const problem &p, std::vector<double> start, Evaluate &evaluate,
                            Progress &progress, const solve_options &opts)
{
    const constraint_layout layout = check_problem(p, start, opts);
    journal_file journal(opts.journal, layout,
                         journal_format::make_header(p, layout, start, opts));
    journaled_evaluate<Evaluate> journaled{&evaluate, &journal, opts.check_values};
    solve_options plain = opts;
    plain.journal.clear();
    solution out = cobyla::solve(p, std::move(start), journaled, progress, plain);
    out.from_journal = journal.from_journal();
    out.computed = journal.computed();
    return out;
}

}  // namespace detail

/* The size of the problem a journal was made for, read from its header
 * without changing the file. */
struct journal_size {
    /* False when there is no such file, or it is empty or a header cut
     * short while it was created (which solve() starts again). */
    bool known = false;
    int n = 0;
    int nonlinear = 0;
    int nonlinear_eq = 0;
};

/*
 * For a caller that learns the counts of nonlinear constraints by
 * evaluating the start (an interpreter's command): with a journal that
 * knows them, it takes them from here, so that the first evaluation too
 * comes from the journal. The rest of the header is checked by solve().
 * Throws journal_error for a file that is not a journal of this format,
 * std::system_error when it cannot be read, or when there is none and its
 * directory does not allow making one.
 */
inline journal_size journal_problem_size(const std::string &path)
{
    namespace jf = detail::journal_format;
    journal_size out;
    auto fail_system = [&path](const char *what) {
        throw std::system_error(errno, std::generic_category(),
                                "cobyla::solve: journal " + path + ": " + what);
    };
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOENT)
            fail_system("cannot open it");
        // No journal yet: one that could not be made is said now, before
        // the caller evaluates anything.
        if (::access(jf::directory_of(path).c_str(), W_OK | X_OK) != 0)
            fail_system("cannot open it");
        return out;
    }
    unsigned char bytes[jf::counts_end];
    std::size_t size = 0;
    while (size < sizeof bytes) {
        const ssize_t got = ::read(fd, bytes + size, sizeof bytes - size);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {  // a directory, say
            const int error = errno;
            ::close(fd);
            errno = error;
            fail_system("cannot read it");
        }
        if (got == 0)
            break;
        size += static_cast<std::size_t>(got);
    }
    ::close(fd);
    if (size < sizeof bytes) {
        // Cut short while it was created: the beginning of a header of
        // this version, or zeros.
        unsigned char start[jf::identity_offset];
        std::memcpy(start, jf::magic, sizeof jf::magic);
        jf::put_u32(start + sizeof jf::magic, jf::version);
        const std::size_t known = std::min(size, sizeof start);
        if (std::equal(bytes, bytes + known, start) ||
            std::all_of(bytes, bytes + size, [](unsigned char b) { return b == 0; }))
            return out;
    }
    const std::string wrong_format = jf::format_problem(bytes, size);
    if (!wrong_format.empty())
        throw journal_error(path, wrong_format);
    std::uint32_t counts[3];
    for (int k = 0; k < 3; ++k) {
        counts[k] = jf::get_u32(bytes + jf::identity_offset + 4 * k);
        if (counts[k] > static_cast<std::uint32_t>(INT_MAX))
            throw journal_error(path, "its header is damaged");
    }
    out.known = true;
    out.n = static_cast<int>(counts[0]);
    out.nonlinear = static_cast<int>(counts[1]);
    out.nonlinear_eq = static_cast<int>(counts[2]);
    return out;
}

}  // namespace cobyla

#endif
