#include "tamrimin_run.h"

#include "command_run.h"
#include "iter_table.h"

namespace tamri_frontend {

namespace {

// The binding's calls as the shared loop asks for them, with the counts
// of c and ceq the first evaluation set.
class counted_calls {
public:
    explicit counted_calls(tamrimin_binding &b) : b_(b) {}
    void first(const double *x, double &f, std::vector<double> &c, std::vector<double> &ceq)
    {
        b_.first(x, f, c, ceq);
        nonlinear_ = static_cast<int>(c.size());
        nonlinear_eq_ = static_cast<int>(ceq.size());
    }
    void at(const double *x, int evaluation, double &f, double *c, double *ceq)
    {
        b_.at(x, evaluation, f, c, ceq);
    }
    int nonlinear() const { return nonlinear_; }
    int nonlinear_eq() const { return nonlinear_eq_; }

private:
    tamrimin_binding &b_;
    int nonlinear_ = 0;
    int nonlinear_eq_ = 0;
};

}  // namespace

tamri::solution run_tamrimin(request &r, tamrimin_binding &binding, const dialect &d,
                             run_progress &seen)
{
    const std::string notice = ignored_notice(r, d);
    if (!notice.empty())
        binding.print(notice);
    // Everything that can be checked before an evaluation is.
    const std::string refused = start_refusal(r, d);
    if (!refused.empty())
        throw refusal(refused, refusal_kind::run);

    const bool table_shown = r.display == display_level::iter;
    const bool watched = !r.output_fcns.empty() || !r.plot_fcns.empty();
    iter_table table(d.shown_nan);
    double radius = 0.0;
    counted_calls calls(binding);
    const tamri::solution s = run_command(
        r.problem, r.x0, r.opts, r.nonlcon.given(), calls,
        [&](const tamri::progress_report &p) {
            seen.evaluations = p.evaluations;
            seen.best_f = p.best_f;
            seen.best_violation = p.best_violation;
            radius = p.rho;
            if (table_shown) {
                const std::string line = table.after(p);
                if (!line.empty())
                    binding.print(line);
            }
            if (!watched)
                return false;
            const progress_values v{p.evaluations, p.iteration, p.best_f,
                                    p.best_violation, p.step, p.rho};
            return binding.monitors(p.evaluations == 1 ? "init" : "iter", p.best_x, v);
        },
        true);
    if (table_shown) {
        const std::string last = table.done(s.f, s.violation, s.evaluations, s.iterations);
        if (!last.empty())
            binding.print(last);
    }
    if (watched) {
        const progress_values v{s.evaluations, s.iterations, s.f, s.violation, 0.0, radius};
        binding.monitors("done", s.x.data(), v);
    }
    const std::string said = summary(r, s, d);
    if (!said.empty())
        binding.print(said);
    return s;
}

}  // namespace tamri_frontend
