/*
 * tamri/journal.hpp - the evaluation journal of solve() (solve_options::
 * journal): why one is refused (journal_error, what solve() throws for a
 * journal of another problem, a damaged one or one in use), and what a
 * front end asks of a journal before a run: its problem's size, whether
 * solve() would accept it, whether another run still holds it.
 */
#ifndef TAMRI_JOURNAL_HPP
#define TAMRI_JOURNAL_HPP

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

#include "solve.hpp"

TAMRI_NAMESPACE_BEGIN

/* What a journal holds that differs from the run that opens it, when
 * that is why it is refused: the first setting of the header that
 * differs, in file order, or the first value at the first point. */
enum class journal_field {
    none,          // refused for another reason (not a journal, damaged...)
    n,             // counts: there and here are numbers of entries
    nonlinear,
    nonlinear_eq,
    rows,          // of a
    rows_eq,       // of a_eq
    honor_bounds,  // 0 or 1
    scaling,       // bit 0 scale_by_bounds, bit 1 scale_values
    rho_initial,
    rho_final,
    start,         // the first point (entry: its coordinate)
    lower,         // -inf: none
    upper,         // +inf: none
    scale,         // the scale factor of a variable (typical_x, the bounds)
    a,             // entry k is a[k - 1]: row (k - 1) / n, column (k - 1) % n
    b,
    a_eq,
    b_eq,
    f,             // the values computed at the first point
    c,
    c_eq,
    algorithm,     // the method (solver_algorithm: 0 linear, 1 quadratic)
};

struct journal_difference {
    journal_field field = journal_field::none;
    std::size_t entry = 0;  // 1-based entry of a vector or matrix; 0: a scalar
    double there = 0.0;     // in the journal
    double here = 0.0;      // in this run
};

/* Why solve() refuses a journal: of another problem or callable, not a
 * journal, corrupt, in use. reason() says it without the path;
 * difference() says what differs, for a caller that names it in its own
 * words. */
class COBYLA_API journal_error : public std::invalid_argument {
public:
    journal_error(const std::string &path, const std::string &reason,
                  const journal_difference &difference = journal_difference());
    ~journal_error() override;
    const std::string &path() const noexcept { return path_; }
    const std::string &reason() const noexcept { return reason_; }
    const journal_difference &difference() const noexcept { return difference_; }

private:
    std::string path_;
    std::string reason_;
    journal_difference difference_;
};

/* The size of the problem a journal was made for. */
struct journal_size {
    bool known = false;  // false: no such file, or empty, or cut short
    int n = 0;
    int nonlinear = 0;
    int nonlinear_eq = 0;
};

/* Reads a journal's problem size without changing the file (for a caller
 * that learns the counts of nonlinear constraints by evaluating the
 * start). Throws journal_error for a file that is not a journal,
 * std::system_error when it cannot be read, or when there is none and its
 * directory does not allow making one. */
COBYLA_API journal_size journal_problem_size(const std::string &path);

/* Checks, without changing the file, that the journal at path would be
 * accepted by solve(p, start, ..., opts) as far as its header says: the
 * same problem (p.nonlinear and p.nonlinear_eq included) and settings.
 * Throws what solve() would throw for it; nothing for a file that does
 * not exist or was cut short while it was made. The values at the first
 * point are checked by solve() itself. For a caller that evaluates the
 * start itself before solve(), so that a journal of another problem is
 * refused before any evaluation. */
COBYLA_API void check_journal(const std::string &path, const problem &p,
                              std::vector<double> start, const solve_options &opts);

/* Waits until no run holds the journal at path (it is locked while a run
 * uses it), for at most `seconds`: true once it is free (or there is no
 * such file), false when it is still held. For a task that starts again
 * while its previous instance, stopped, has not quite ended. */
COBYLA_API bool wait_for_journal(const std::string &path, double seconds);

TAMRI_NAMESPACE_END

#endif
