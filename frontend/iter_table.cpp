#include "iter_table.h"

#include <cmath>
#include <cstdio>

namespace tamri_frontend {

namespace {

bool same_value(double a, double b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

}  // namespace

std::string iter_table::after(const tamri::progress_report &r)
{
    constexpr int every = 100;
    std::string text;
    if (r.evaluations == 1)
        text = "\n  Iteration  Func-count     Best f(x)     Violation        Radius\n";
    last_ = {r.iteration, r.evaluations, r.best_f, r.best_violation, r.rho};
    if (r.evaluations == 1 || r.rho != shown_radius_ || r.evaluations - shown_at_ >= every) {
        text += line(last_);
        shown_radius_ = r.rho;
        shown_at_ = r.evaluations;
    }
    return text;
}

std::string iter_table::done(double f, double violation, int evaluations, int iterations) const
{
    row end = last_;
    end.f = f;
    end.violation = violation;
    end.evaluations = evaluations;
    end.iteration = iterations;
    const bool same = shown_at_ == evaluations && last_.iteration == iterations &&
                      same_value(last_.f, f) && same_value(last_.violation, violation);
    return same ? "" : line(end);
}

std::string iter_table::column(double v, int digits) const
{
    char text[40];
    if (std::isnan(v))
        std::snprintf(text, sizeof text, "%12s", nan_);
    else if (std::isinf(v))
        std::snprintf(text, sizeof text, "%12s", v > 0 ? "Inf" : "-Inf");
    else
        std::snprintf(text, sizeof text, "%12.*g", digits, v);
    return text;
}

std::string iter_table::line(const row &r) const
{
    char numbers[32];
    std::snprintf(numbers, sizeof numbers, "%11d %11d", r.iteration, r.evaluations);
    return std::string(numbers) + "  " + column(r.f, 7) + "  " + column(r.violation, 4) + "  " +
           column(r.radius, 4) + "\n";
}

}  // namespace tamri_frontend
