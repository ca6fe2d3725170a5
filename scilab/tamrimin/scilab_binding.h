// What a tamrimin run needs of Scilab: calling the user's fun and nonlcon
// at points shaped like x0, the output and plot functions with x,
// optimValues and the state, and the console.
#ifndef TAMRI_TAMRIMIN_SCILAB_BINDING_H
#define TAMRI_TAMRIMIN_SCILAB_BINDING_H

#include <string>
#include <vector>

#include "scilab_api.h"
#include "tamrimin_run.h"

// Thrown when the user's function was aborted (abort, or an error that
// Scilab does not let a caller catch): the run ends in the same abort.
struct run_aborted {};

class scilab_binding final : public tamri_frontend::tamrimin_binding {
public:
    scilab_binding(const tamri_frontend::request &r, const tamri_frontend::dialect &d)
        : r_(r), d_(d)
    {
    }
    ~scilab_binding() override;
    scilab_binding(const scilab_binding &) = delete;
    scilab_binding &operator=(const scilab_binding &) = delete;

    void first(const double *x, double &f, std::vector<double> &c,
               std::vector<double> &ceq) override;
    void at(const double *x, int evaluation, double &f, double *c, double *ceq) override;
    bool monitors(const char *state, const double *x,
                  const tamri_frontend::progress_values &values) override;
    void print(const std::string &text) override;

private:
    types::Double *point(const double *x);
    // Calls fn(x, extra...) for lhs outputs into out_; a failure throws
    // the refusal that names `who` (fun, nonlcon, OutputFcn...) and the
    // evaluation, run_aborted, or run_interrupted after SIGINT.
    void call(const tamri_frontend::function_ref &fn, types::InternalType *x, int lhs,
              const std::string &who, int evaluation);
    double objective(int evaluation);
    void constraints(int evaluation, int expected_c, int expected_ceq);

    const tamri_frontend::request &r_;
    const tamri_frontend::dialect &d_;
    types::Double *x_ = nullptr;  // held with one reference
    types::typed_list out_;
    std::vector<double> c_, ceq_;
};

// A Scilab matrix shaped rows x cols holding values.
types::Double *make_point(std::size_t rows, std::size_t cols, const double *values);

#endif
