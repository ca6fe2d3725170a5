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

#include <string>

#include <tamri/cobyla.hpp>

namespace tamri_frontend {

class iter_table {
public:
    explicit iter_table(const char *nan_text) : nan_(nan_text) {}

    // What to print after an evaluation ("" for nothing).
    std::string after(const tamri::progress_report &r);

    // What to print once the run has ended: a last line with the point
    // returned (f, violation), so that the table ends where the summary
    // does, unless the last line shown says exactly that.
    std::string done(double f, double violation, int evaluations, int iterations) const;

private:
    struct row {
        int iteration = 0, evaluations = 0;
        double f = 0.0, violation = 0.0, radius = 0.0;
    };

    // v in a column of 12 with `digits` significant digits.
    std::string column(double v, int digits) const;
    std::string line(const row &r) const;

    const char *nan_;
    row last_;
    int shown_at_ = 0;
    double shown_radius_ = 0.0;
};

}  // namespace tamri_frontend

namespace tamri_command = tamri_frontend;

#endif
