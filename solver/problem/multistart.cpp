// tamri::multistart(): solve() from many starts, in turn or on threads,
// and the Latin hypercube of start_points(). A run is a plain solve() on
// its own frame: threads share only the problem, the options and the
// caller's callable (all read-only here), so every run is the one it
// would be alone.
#include "problem_layer.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <exception>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

TAMRI_NAMESPACE_BEGIN

namespace {

// Park and Miller's minimal standard generator, multiplier 48271: every
// product stays below 2^47, so the Scilab and Octave commands compute the
// same states exactly in doubles.
constexpr unsigned long long design_modulus = 2147483647ULL;  // 2^31 - 1
constexpr unsigned long long design_multiplier = 48271ULL;

struct design_generator {
    unsigned long long state;
    explicit design_generator(unsigned long long seed) : state(1 + seed % (design_modulus - 1)) {}
    unsigned long long next() noexcept
    {
        state = design_multiplier * state % design_modulus;
        return state;
    }
};

// The method's messages of one run of a multi-start, handed on a whole
// line at a time, each naming the run's start: runs on threads write at
// once, and the method hands its text in pieces that are not lines.
class start_lines {
public:
    start_lines(const std::function<void(const char *)> &target, std::mutex &lock,
                std::size_t start)
        : target_(target), lock_(lock), prefix_("start " + std::to_string(start + 1) + ": ")
    {
    }
    void take(const char *text)
    {
        pending_ += text;
        std::size_t from = 0;
        for (std::size_t end; (end = pending_.find('\n', from)) != std::string::npos;
             from = end + 1)
            hand_on(pending_.substr(from, end + 1 - from));
        pending_.erase(0, from);
    }
    // A last piece without its line end is a line too.
    void finish()
    {
        if (!pending_.empty())
            hand_on(pending_ + "\n");
        pending_.clear();
    }

private:
    void hand_on(const std::string &line)
    {
        const std::string text = prefix_ + line;
        const std::lock_guard<std::mutex> hold(lock_);
        if (target_) {
            // As solve() does with its sink: its exception is dropped with
            // the text.
            try {
                target_(text.c_str());
            } catch (...) {
            }
        } else {
            std::fputs(text.c_str(), stdout);
            std::fflush(stdout);
        }
    }
    const std::function<void(const char *)> &target_;
    std::mutex &lock_;
    std::string prefix_;
    std::string pending_;
};

}  // namespace

std::vector<std::vector<double>> start_points(const std::vector<double> &lower,
                                              const std::vector<double> &upper, int count,
                                              unsigned long long seed)
{
    if (count < 1)
        throw std::invalid_argument("start_points: count must be >= 1 (got " +
                                    std::to_string(count) + ")");
    if (lower.empty() || lower.size() != upper.size())
        throw std::invalid_argument("start_points: lower and upper must hold the same number "
                                    "(>= 1) of entries (got " + std::to_string(lower.size()) +
                                    " and " + std::to_string(upper.size()) + ")");
    for (std::size_t j = 0; j < lower.size(); ++j)
        if (!std::isfinite(lower[j]) || !std::isfinite(upper[j]) || lower[j] > upper[j])
            throw std::invalid_argument("start_points: the box must be finite with lower <= "
                                        "upper (lower[" + std::to_string(j) + "] = " +
                                        detail::setting_text(lower[j]) + ", upper[" +
                                        std::to_string(j) + "] = " +
                                        detail::setting_text(upper[j]) + ")");
    const std::size_t n = lower.size(), k = static_cast<std::size_t>(count);
    std::vector<std::vector<double>> points(k, std::vector<double>(n));
    std::vector<unsigned long long> cell(k);
    design_generator draw(seed);
    for (std::size_t j = 0; j < n; ++j) {
        for (std::size_t i = 0; i < k; ++i)
            cell[i] = i;
        for (std::size_t i = k - 1; i >= 1; --i)
            std::swap(cell[i], cell[draw.next() % (i + 1)]);
        const double width = upper[j] - lower[j];
        for (std::size_t i = 0; i < k; ++i) {
            const double r = static_cast<double>(draw.next()) / static_cast<double>(design_modulus);
            const double u = (static_cast<double>(cell[i]) + r) / static_cast<double>(count);
            points[i][j] = lower[j] + width * u;
        }
    }
    return points;
}

int best_run(const std::vector<solution> &runs, double tol_con) noexcept
{
    int best = -1;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const solution &s = runs[i];
        if (!std::isfinite(s.f) || !std::isfinite(s.violation))
            continue;
        if (best < 0 || detail::better_point(s.f, s.violation,
                                             runs[static_cast<std::size_t>(best)].f,
                                             runs[static_cast<std::size_t>(best)].violation,
                                             tol_con))
            best = static_cast<int>(i);
    }
    return best;
}

namespace detail {

multistart_result multistart(const problem &p, const std::vector<std::vector<double>> &starts,
                             problem_evaluate_ref evaluate, const solve_options &opts,
                             const multistart_options &ms)
{
    if (starts.empty())
        throw std::invalid_argument("multistart: starts must hold at least one start");
    if (!opts.journal.empty())
        throw std::invalid_argument("multistart: solve_options::journal would be shared by "
                                    "every run; give one path per start in "
                                    "multistart_options::journals");
    if (!ms.journals.empty() && ms.journals.size() != starts.size())
        throw std::invalid_argument("multistart: journals must be empty or hold one path per "
                                    "start (" + std::to_string(starts.size()) + ", got " +
                                    std::to_string(ms.journals.size()) + ")");
    if (ms.threads < 0)
        throw std::invalid_argument("multistart: threads must be >= 0 (got " +
                                    std::to_string(ms.threads) + ")");
    // A start of another size is named so, not as a bound or a row of A
    // of the wrong size: the problem is the same for every start.
    const std::size_t n = !p.lower.empty() ? p.lower.size()
                          : !p.upper.empty() ? p.upper.size()
                                             : starts[0].size();
    const char *by = !p.lower.empty() ? "the lower bounds'"
                     : !p.upper.empty() ? "the upper bounds'"
                                        : "starts[0]'s";
    for (std::size_t i = 0; i < starts.size(); ++i)
        if (starts[i].size() != n)
            throw std::invalid_argument("multistart: starts[" + std::to_string(i) + "] has " +
                                        std::to_string(starts[i].size()) + " entries, " +
                                        std::to_string(n) + " expected (" + by + " size)");
    for (std::size_t i = 0; i < starts.size(); ++i) {
        try {
            check_problem(p, starts[i], opts);
        } catch (const std::invalid_argument &e) {
            throw std::invalid_argument("multistart: starts[" + std::to_string(i) + "]: " +
                                        e.what());
        }
    }

    const std::size_t k = starts.size();
    multistart_result out;
    out.runs.resize(k);
    std::vector<std::exception_ptr> failure(k);
    // Starts are handed out in order; once one has failed, no later one
    // begins, so the failure reported is the one a run in turn meets first.
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> first_failure{k};
    std::mutex message_lock;
    auto work = [&]() {
        for (;;) {
            const std::size_t i = next.fetch_add(1);
            if (i >= k || i > first_failure.load())
                return;
            try {
                solve_options run_opts = opts;
                if (!ms.journals.empty())
                    run_opts.journal = ms.journals[i];
                if (opts.verbosity <= 0) {
                    out.runs[i] = detail::solve(p, starts[i], evaluate, progress_ref(), run_opts);
                } else {
                    start_lines lines(opts.messages, message_lock, i);
                    run_opts.messages = [&lines](const char *text) { lines.take(text); };
                    struct finished {
                        start_lines &lines;
                        ~finished() { lines.finish(); }
                    } at_end{lines};
                    out.runs[i] = detail::solve(p, starts[i], evaluate, progress_ref(), run_opts);
                }
            } catch (...) {
                failure[i] = std::current_exception();
                std::size_t seen = first_failure.load();
                while (i < seen && !first_failure.compare_exchange_weak(seen, i)) {
                }
            }
        }
    };
    std::size_t threads = ms.threads == 0 ? std::thread::hardware_concurrency()
                                          : static_cast<std::size_t>(ms.threads);
    if (threads < 1)
        threads = 1;
    if (threads > k)
        threads = k;
    if (threads == 1) {
        work();
    } else {
        std::vector<std::thread> pool;
        pool.reserve(threads - 1);
        try {
            for (std::size_t t = 1; t < threads; ++t)
                pool.emplace_back(work);
        } catch (...) {
            // No thread to be had: the ones running and this one finish.
        }
        work();
        for (std::thread &t : pool)
            t.join();
    }
    for (std::size_t i = 0; i < k; ++i)
        if (failure[i])
            std::rethrow_exception(failure[i]);
    out.best = best_run(out.runs, opts.tol_con);
    return out;
}

}  // namespace detail
TAMRI_NAMESPACE_END
