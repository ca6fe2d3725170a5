// The Display "iter" table of every interpreter's tamrimin. It stays short
// on a long run: a line at the start, at each new trust-region radius (the
// run's stages, some ten to twenty), and every 100 evaluations within a
// long stage, then the point returned. Each line holds the method's
// iteration (its steps that may move the point: never more than the
// evaluations; 0 in the first simplex), the evaluations so far, the
// best point's objective and violation, and the radius. The front end
// prints the text it is handed; only the spelling of NaN differs.
#ifndef TAMRI_FRONTEND_ITER_TABLE_H
#define TAMRI_FRONTEND_ITER_TABLE_H

#include <cmath>
#include <cstdio>
#include <string>

#include <tamri/cobyla.hpp>

namespace tamri_command {

class iter_table {
public:
    explicit iter_table(const char *nan_text) : nan_(nan_text) {}

    // What to print after an evaluation ("" for nothing).
    std::string after(const tamri::progress_report &r)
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

    // What to print once the run has ended: a last line with the point
    // returned (f, violation), so that the table ends where the summary
    // does, unless the last line shown says exactly that.
    std::string done(double f, double violation, int evaluations, int iterations) const
    {
        row end = last_;
        end.f = f;
        end.violation = violation;
        end.evaluations = evaluations;
        end.iteration = iterations;
        const bool same = shown_at_ == evaluations && last_.iteration == iterations &&
                          same_value(last_.f, f) &&
                          same_value(last_.violation, violation);
        return same ? "" : line(end);
    }

private:
    struct row {
        int iteration = 0, evaluations = 0;
        double f = 0.0, violation = 0.0, radius = 0.0;
    };

    static bool same_value(double a, double b)
    {
        return a == b || (std::isnan(a) && std::isnan(b));
    }

    // v in a column of 12 with `digits` significant digits.
    std::string column(double v, int digits) const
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

    std::string line(const row &r) const
    {
        char numbers[32];
        std::snprintf(numbers, sizeof numbers, "%11d %11d", r.iteration, r.evaluations);
        return std::string(numbers) + "  " + column(r.f, 7) + "  " + column(r.violation, 4) +
               "  " + column(r.radius, 4) + "\n";
    }

    const char *nan_;
    row last_;
    int shown_at_ = 0;
    double shown_radius_ = 0.0;
};

}  // namespace tamri_command

#endif
