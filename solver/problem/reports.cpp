// The reports of a solution as a person reads them: one line, or the
// verdict and each measure of the run on a line of its own.
#include <cstdarg>
#include <cstdio>
#include <string>

#include "problem_layer.h"

TAMRI_NAMESPACE_BEGIN
namespace {

const char *verdict(exit_flag flag, cobyla_result code) noexcept
{
    if (code == COBYLA_ITERATION_LIMIT)
        return "iteration limit reached";
    switch (flag) {
    case exit_flag::converged:
        return "converged";
    case exit_flag::rounding_feasible:
        return "converged as far as rounding errors allow";
    case exit_flag::target_reached:
        return "target reached";
    case exit_flag::eval_limit:
        return "evaluation limit reached";
    case exit_flag::time_limit:
        return "time limit reached";
    case exit_flag::stopped:
        return "stopped";
    case exit_flag::infeasible:
        return "no feasible point";
    case exit_flag::nonfinite:
        return "non-finite values";
    case exit_flag::noise_level:
        return "converged to the noise level";
    case exit_flag::edge_unresolved:
        return "held at the edge of failed evaluations";
    case exit_flag::scale_unresolved:
        return "stopped far below a variable's scale";
    }
    return "unknown end";
}

void append(std::string &out, const char *fmt, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;

void append(std::string &out, const char *fmt, ...)
{
    char line[256];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(line, sizeof line, fmt, args);
    va_end(args);
    out += line;
}

}  // namespace

std::string solution::brief_report() const
{
    std::string out = verdict(exitflag, code);
    append(out, ": f = %.10g, violation %.3g, %d evaluations, %.3g s", f, violation, evaluations,
           seconds);
    return out;
}

std::string solution::full_report() const
{
    std::string out = "tamri::solve: ";
    out += verdict(exitflag, code);
    append(out, " (exit flag %d, code %d)\n  ", to_int(exitflag), static_cast<int>(code));
    out += message;
    out += '\n';
    append(out, "  objective     %.15g\n", f);
    append(out, "  violation     %.6g (%s)\n", violation,
           feasible ? "feasible" : "not feasible");
    append(out, "  evaluations   %d (%d from the journal, %d computed)\n", evaluations,
           from_journal, computed);
    append(out, "  iterations    %d\n", iterations);
    append(out, "  final radius  %.6g\n", final_radius);
    append(out, "  non-finite    %d evaluations\n", nonfinite);
    append(out, "  time          %.6f s\n", seconds);
    return out;
}

TAMRI_NAMESPACE_END
