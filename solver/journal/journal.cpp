// The evaluation journal of tamri::solve(): runs that survive a crash
// and resume exactly (tamri/solve.hpp and tamri/journal.hpp say what a user sees).
//
// Each record is written with one write and made durable before the
// method goes on; the header likewise, and the directory's entry when the
// file is created. A resumed run serves each point the method asks for
// from the journal while the point equals the next record bit for bit:
// the method is deterministic, so it asks for the same points in the same
// order. A last record cut short or damaged (a crash during its write) is
// dropped; damage followed by more data is not the trace of a crash and
// is refused. Records from a point that differs from the one the method
// asks for on are not this run's and are removed. The first point is
// computed again rather than served, and its values must be the first
// record's bit for bit: the header cannot identify the callable, but a
// callable that changed gives other values at the start (one that changed
// only away from it cannot be told apart). An evaluation that
// throws, asks to stop, or has non-finite values under check_values is
// recorded without values, so a resume evaluates that point again.
#include "journal_format.h"
#include "journal_file.h"

#include <chrono>
#include <climits>
#include <thread>
#include <vector>
#include <system_error>

TAMRI_NAMESPACE_BEGIN

journal_error::journal_error(const std::string &path, const std::string &reason,
                             const journal_difference &difference)
    : std::invalid_argument("tamri::solve: journal " + path + ": " + reason), path_(path),
      reason_(reason), difference_(difference)
{
}

journal_error::~journal_error() = default;

namespace detail {
namespace {

/* An open journal: the records read from it, and the appending of new
 * ones. Made by solve() for a run with a journal once check_problem()
 * has passed: a problem or settings refused leave no file behind. */
class journal {
public:
    /* Opens (or creates) the file at path, checks its header against
     * the one of problem p from start with opts, reads its records and
     * drops a damaged last one. */
    journal(std::string path, const problem &p, const constraint_layout &layout,
            const std::vector<double> &start, const solve_options &opts)
        : path_(std::move(path))
    {
        try {
            open(p, layout, start, opts);
        } catch (...) {
            journal_file::close(file_);
            throw;
        }
    }
    journal(const journal &) = delete;
    journal &operator=(const journal &) = delete;
    ~journal() { journal_file::close(file_); }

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

    /* Whether x is the first point of a run whose journal holds a record
     * of it, which is then checked rather than served. */
    bool holds_first(const double *x) const noexcept
    {
        return next_ == 0 && records_ > 0 && std::memcmp(read_.data(), x, n_ * sizeof(double)) == 0;
    }

    /* The values just computed at the first point against its record:
     * journal_error naming the first that differs, bit for bit;
     * otherwise the record is this run's, as if served, and none is
     * added. */
    void confirm_first(double f, const double *c, const double *c_eq)
    {
        const double *r = read_.data() + n_;
        auto differs = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) != 0; };
        auto refuse = [&](journal_field field, std::size_t entry, double there, double here) {
            journal_difference d;
            d.field = field;
            d.entry = entry;
            d.there = there;
            d.here = here;
            const char *what = field == journal_field::f ? "the objective"
                               : field == journal_field::c ? "c"
                                                           : "c_eq";
            fail("it was written with another callable: " + std::string(what) +
                     (entry > 0 ? " (entry " + std::to_string(entry) + ")" : std::string()) +
                     " is " + journal_format::number_text(here) +
                     " at the first point, the journal holds " + journal_format::number_text(there),
                 d);
        };
        if (differs(r[0], f))
            refuse(journal_field::f, 0, r[0], f);
        for (std::size_t k = 0; k < nonlinear_; ++k)
            if (differs(r[1 + k], c[k]))
                refuse(journal_field::c, k + 1, r[1 + k], c[k]);
        for (std::size_t k = 0; k < nonlinear_eq_; ++k)
            if (differs(r[1 + nonlinear_ + k], c_eq[k]))
                refuse(journal_field::c_eq, k + 1, r[1 + nonlinear_ + k], c_eq[k]);
        served_end_ = ends_[0];
        next_ = 1;
        if (next_ == records_)
            release_records();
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
    journal_file::handle *file_ = nullptr;
    std::size_t n_ = 0, nonlinear_ = 0, nonlinear_eq_ = 0;
    std::vector<double> read_;         // per record read: x, f, c, c_eq
    std::vector<std::uint64_t> ends_;  // the file offset after each of them
    std::size_t records_ = 0;          // records with values, read or written
    std::size_t next_ = 0;             // evaluations of this run with values
    std::uint64_t served_end_ = 0;     // offset after the last record of this run
    std::uint64_t end_ = 0;            // size of the file
    std::uint64_t torn_from_ = UINT64_MAX;  // where a torn last record begins
    std::vector<unsigned char> record_;  // a record being written
    int from_journal_ = 0;
    int computed_ = 0;

    std::size_t values() const noexcept { return 1 + nonlinear_ + nonlinear_eq_; }

    void open(const problem &p, const constraint_layout &layout, const std::vector<double> &start,
              const solve_options &opts)
    {
        namespace jf = journal_format;
        n_ = static_cast<std::size_t>(layout.n);
        nonlinear_ = static_cast<std::size_t>(layout.nonlinear);
        nonlinear_eq_ = static_cast<std::size_t>(layout.nonlinear_eq);
        record_.resize(record_size(jf::kind_values));
        check(journal_file::open_read_write(path_, file_), "cannot open it");
        // Two runs appending to one journal would interleave their
        // records. A file system without locks is used without one.
        bool in_use = false;
        check(journal_file::lock(file_, in_use), "cannot lock it");
        if (in_use)
            fail("it is in use by another run");
        const std::vector<unsigned char> bytes = read_all();
        // A new journal has this library's format; one written in the
        // older format goes on in it.
        const jf::header expected = jf::make_header(p, layout, start, opts);
        const std::vector<unsigned char> &want = expected.bytes;

        // Shorter than the header and the beginning of it (or empty, or
        // zeros): the file was cut short while it was created. Start it
        // again.
        if (bytes.size() < want.size() &&
            (std::equal(bytes.begin(), bytes.end(), want.begin()) ||
             std::all_of(bytes.begin(), bytes.end(), [](unsigned char b) { return b == 0; }))) {
            truncate_to(0);
            append(want.data(), want.size());
            journal_file::sync_directory(path_);
            served_end_ = end_;
            return;
        }
        const jf::header found =
            jf::expected_header(p, layout, start, opts, bytes.data(), bytes.size());
        const std::vector<unsigned char> &its = found.bytes;
        if (bytes.size() < its.size() || !std::equal(its.begin(), its.end(), bytes.begin())) {
            const jf::refusal why = jf::header_difference(found, bytes.data(), bytes.size());
            throw journal_error(path_, why.reason, why.difference);
        }
        read_records(bytes, its.size());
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

    [[noreturn]] void fail(const std::string &why,
                           const journal_difference &difference = journal_difference()) const
    {
        throw journal_error(path_, why, difference);
    }

    void check(std::error_code error, const char *what) const
    {
        if (error)
            throw std::system_error(error, "tamri::solve: journal " + path_ + ": " + what);
    }

    std::vector<unsigned char> read_all()
    {
        std::uint64_t size = 0;
        check(journal_file::size(file_, size), "cannot read it");
        std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
        std::size_t got = 0;
        check(journal_file::read_at(file_, 0, bytes.data(), bytes.size(), got), "cannot read it");
        bytes.resize(got);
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
        // Dropped when the run first writes, so that a journal refused at
        // its first point is left as it was.
        if (at < bytes.size())
            torn_from_ = at;
        served_end_ = header_size;
        if (records_ == 0)
            release_records();
    }

    void append(const unsigned char *data, std::size_t size)
    {
        if (torn_from_ < end_)
            truncate_to(torn_from_);
        check(journal_file::write_at(file_, end_, data, size), "cannot write to it");
        sync();
        end_ += size;
    }

    void truncate_to(std::uint64_t size)
    {
        check(journal_file::truncate(file_, size), "cannot truncate it");
        sync();
        end_ = size;
        if (torn_from_ >= size)
            torn_from_ = UINT64_MAX;
    }

    void sync() { check(journal_file::sync(file_), "cannot sync it to the disk"); }
};

struct journaled_evaluate {
    problem_evaluate_ref evaluate;
    class journal *journal;
    bool check_values;  // then non-finite values are recorded as a failure

    bool operator()(const double *x, double &f, double *c, double *c_eq)
    {
        if (journal->holds_first(x)) {
            // Computed, to check that the callable is the journal's; a
            // failure or a stop leaves the journal as it was.
            journal->count_computed();
            const bool stop = evaluate(x, f, c, c_eq);
            if (!stop)
                journal->confirm_first(f, c, c_eq);
            return stop;
        }
        if (journal->serve(x, f, c, c_eq))
            return false;
        journal->count_computed();
        bool stop = false;
        try {
            stop = evaluate(x, f, c, c_eq);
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

}  // namespace

solution solve_with_journal(const problem &p, std::vector<double> start,
                            problem_evaluate_ref evaluate, progress_ref progress,
                            const solve_options &opts)
{
    const constraint_layout layout = checked_layout(p, start, opts);
    journal file(opts.journal, p, layout, start, opts);
    journaled_evaluate journaled{evaluate, &file, opts.check_values};
    solution out = solve_plain(p, std::move(start), problem_evaluate_ref(journaled), progress, opts);
    out.from_journal = file.from_journal();
    out.computed = file.computed();
    return out;
}

}  // namespace detail

bool wait_for_journal(const std::string &path, double seconds)
{
    const auto until = std::chrono::steady_clock::now() +
                       std::chrono::duration<double>(seconds > 0.0 ? seconds : 0.0);
    for (;;) {
        journal_file::handle *file = nullptr;
        if (journal_file::open_read_only(path, file))
            return true;  // no journal yet, or none to wait for
        bool in_use = false;
        const std::error_code locked = journal_file::lock(file, in_use);
        journal_file::close(file);  // and the lock, if it was taken
        // A file system without locks leaves it to the run to say.
        if (locked || !in_use)
            return true;
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

journal_size journal_problem_size(const std::string &path)
{
    namespace jf = detail::journal_format;
    journal_size out;
    auto check = [&path](std::error_code error, const char *what) {
        if (error)
            throw std::system_error(error, "tamri::solve: journal " + path + ": " + what);
    };
    journal_file::handle *file = nullptr;
    const std::error_code opened = journal_file::open_read_only(path, file);
    if (opened) {
        if (opened != std::errc::no_such_file_or_directory)
            check(opened, "cannot open it");
        // No journal yet: one that could not be made is said now, before
        // the caller evaluates anything.
        check(journal_file::can_create(path), "cannot open it");
        return out;
    }
    unsigned char bytes[jf::counts_end];
    std::size_t size = 0;
    std::error_code read = journal_file::read_at(file, 0, bytes, sizeof bytes, size);
    // The whole header, when the file holds one, to check it is intact
    // before its counts are believed.
    std::vector<unsigned char> whole;
    if (!read && size == sizeof bytes) {
        const std::uint32_t header_size = jf::get_u32(bytes + jf::counts_end - 4);
        if (header_size >= jf::counts_end + 8 && header_size <= (1u << 30)) {
            whole.resize(header_size);
            std::size_t got = 0;
            read = journal_file::read_at(file, 0, whole.data(), whole.size(), got);
            whole.resize(got);
        }
    }
    journal_file::close(file);
    check(read, "cannot read it");  // a directory, say
    if (size < sizeof bytes) {
        // Cut short while it was created: the beginning of a header of a
        // version this library reads, or zeros.
        const std::size_t known = std::min(size, std::size_t(jf::identity_offset));
        bool beginning = false;
        for (std::uint32_t v = jf::oldest_version; v <= jf::version; ++v) {
            unsigned char start[jf::identity_offset];
            std::memcpy(start, jf::magic, sizeof jf::magic);
            jf::put_u32(start + sizeof jf::magic, v);
            beginning = beginning || std::equal(bytes, bytes + known, start);
        }
        if (beginning || std::all_of(bytes, bytes + size, [](unsigned char b) { return b == 0; }))
            return out;
    }
    const std::string wrong_format = jf::format_problem(bytes, size);
    if (!wrong_format.empty())
        throw journal_error(path, wrong_format);
    if (size == sizeof bytes &&
        (jf::get_u32(bytes + jf::counts_end - 4) < jf::counts_end + 8 ||
         (!whole.empty() && jf::header_damaged(whole.data(), whole.size()))))
        throw journal_error(path, "its header is damaged");
    if (size < sizeof bytes)
        throw journal_error(path, "its header is cut short");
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

void check_journal(const std::string &path, const problem &p, std::vector<double> start,
                   const solve_options &opts)
{
    namespace jf = detail::journal_format;
    const constraint_layout layout = detail::checked_layout(p, start, opts);
    const jf::header expected = jf::make_header(p, layout, start, opts);
    const std::vector<unsigned char> &want = expected.bytes;
    journal_file::handle *file = nullptr;
    const std::error_code opened = journal_file::open_read_only(path, file);
    if (opened == std::errc::no_such_file_or_directory)
        return;  // solve() makes it, or says why it cannot
    if (opened)
        throw std::system_error(opened, "tamri::solve: journal " + path + ": cannot open it");
    std::vector<unsigned char> bytes(want.size());
    std::size_t got = 0;
    const std::error_code read = journal_file::read_at(file, 0, bytes.data(), bytes.size(), got);
    journal_file::close(file);
    if (read)
        throw std::system_error(read, "tamri::solve: journal " + path + ": cannot read it");
    bytes.resize(got);
    if (std::equal(bytes.begin(), bytes.end(), want.begin()) && got == want.size())
        return;
    // Cut short while it was made: solve() starts it again.
    if (got < want.size() &&
        (std::equal(bytes.begin(), bytes.end(), want.begin()) ||
         std::all_of(bytes.begin(), bytes.end(), [](unsigned char b) { return b == 0; })))
        return;
    // One in the older format (a shorter header) that solve() goes on in.
    const jf::header found = jf::expected_header(p, layout, start, opts, bytes.data(), got);
    const std::vector<unsigned char> &its = found.bytes;
    if (found.version != expected.version && got >= its.size() &&
        std::equal(its.begin(), its.end(), bytes.begin()))
        return;
    const jf::refusal why = jf::header_difference(found, bytes.data(), bytes.size());
    throw journal_error(path, why.reason, why.difference);
}

TAMRI_NAMESPACE_END
