// The oct-file behind tamrimultistart and tamrimultistart_gather: the
// multi-start's rules, written once in the front end (frontend/
// multistart_*) and shared with Scilab:
//
//   p = __tamri_records__ ("plan", x0, lb, ub, options, ms)
//       the settings of ms checked, the starts drawn: a struct of starts
//       (one a row), todo, tolcon, seed ([] for given starts), parallel,
//       workers, display, folder, journal
//   __tamri_records__ ("starts", folder, starts, tol_con, x0, lb, ub, seed)
//       starts.txt, or the check that the one there is this multi-start's
//   __tamri_records__ ("run", folder, i, start, x, fval, exitflag, output)
//       start i's record, put in place whole
//   [x, fval, exitflag, output, solutions, runs] =
//       __tamri_records__ ("gather", folder, x0, which, ms)
//       the outcome from the records (x0, which, ms may be [])
//   line = __tamri_records__ ("line", i, fval, exitflag, output)
//       the line of Display "iter" for a run ("header": its header)
//   free = __tamri_records__ ("wait_journal", path, seconds)
//       true once no run holds the journal, false when it is still held
//       after seconds
// Failures are errors in the words of the commands.
#include <cmath>
#include <exception>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include <octave/oct.h>
#include <octave/oct-map.h>

#include <tamri/cobyla.hpp>

#include "multistart_outcome.h"
#include "multistart_plan.h"
#include "octave_views.h"

namespace {

using tamri_frontend::value_view;

const tamri_command::multistart_dialect &words()
{
    return tamri_command::octave_multistart_words();
}

struct refusal {
    std::string message;
    std::string identifier;
};

bool is_scalar_struct(const octave_value &v)
{
    return v.isstruct() && v.numel() == 1;
}

std::string text_argument(const octave_value_list &args, int i)
{
    if (i >= args.length() || !args(i).is_string())
        throw refusal{"tamrimultistart: __tamri_records__: argument " + std::to_string(i + 1) +
                          " must be a string",
                      "tamrimultistart:records"};
    return args(i).string_value();
}

std::vector<double> values(const octave_value &v)
{
    const NDArray a = v.array_value();
    return std::vector<double>(a.data(), a.data() + a.numel());
}

Matrix row(const std::vector<double> &v)
{
    Matrix m(1, static_cast<octave_idx_type>(v.size()));
    for (std::size_t j = 0; j < v.size(); ++j)
        m(static_cast<octave_idx_type>(j)) = v[j];
    return m;
}

// v shaped as like's dims (a column when like is not of v's size).
octave_value shaped(const std::vector<double> &v, const dim_vector *like)
{
    NDArray a(like != nullptr && like->numel() == static_cast<octave_idx_type>(v.size())
                  ? *like
                  : dim_vector(static_cast<octave_idx_type>(v.size()), 1));
    for (std::size_t j = 0; j < v.size(); ++j)
        a(static_cast<octave_idx_type>(j)) = v[j];
    return a;
}

// A run's output struct as the record holds it: numbers as a row.
octave_scalar_map output_struct(const tamri::detail::run_record &r)
{
    octave_scalar_map m;
    for (const auto &f : r.output) {
        if (f.is_text)
            m.assign(f.name, f.text);
        else if (f.values.empty())
            m.assign(f.name, Matrix());
        else
            m.assign(f.name, row(f.values));
    }
    return m;
}

octave_value_list plan(octave_views &views, const octave_value_list &args)
{
    if (args.length() != 6)
        throw refusal{"tamrimultistart: __tamri_records__: plan takes 5 arguments",
                      "tamrimultistart:records"};
    const value_view x0 = views.view(args(1));
    const tamri_command::multistart_plan p = tamri_command::plan_multistart(
        x0, views.view(args(2)), views.view(args(3)), views.view(args(4)), views.view(args(5)),
        words());
    const octave_idx_type k = static_cast<octave_idx_type>(p.starts.size());
    const octave_idx_type n = static_cast<octave_idx_type>(x0.numel);
    Matrix starts(k, n);
    for (octave_idx_type i = 0; i < k; ++i)
        for (octave_idx_type j = 0; j < n; ++j)
            starts(i, j) = p.starts[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
    octave_scalar_map s;
    s.assign("starts", starts);
    s.assign("todo", row(std::vector<double>(p.todo.begin(), p.todo.end())));
    s.assign("tolcon", p.tol_con);
    s.assign("seed", std::isnan(p.seed) ? octave_value(Matrix()) : octave_value(p.seed));
    s.assign("parallel", p.use_parallel);
    s.assign("workers", static_cast<double>(p.workers));
    s.assign("display", p.display);
    s.assign("folder", p.folder);
    s.assign("journal", p.journal);
    return octave_value(s);
}

octave_value_list gather(octave_views &views, const octave_value_list &args, int nargout)
{
    if (args.length() != 5)
        throw refusal{"tamrimultistart: __tamri_records__: gather takes 4 arguments",
                      "tamrimultistart:records"};
    const std::string folder = text_argument(args, 1);
    const value_view x0 = views.view(args(2));
    const std::vector<double> which = values(args(3));
    double x_tol = tamri_command::default_solution_x_tolerance;
    double f_tol = tamri_command::default_solution_f_tolerance;
    tamri_command::read_solution_tolerances(views.view(args(4)), words(), x_tol, f_tol);
    const tamri_command::multistart_outcome o =
        tamri_command::gather_outcome(folder, x0, which, x_tol, f_tol, words());
    const dim_vector dims = args(2).dims();
    const dim_vector *like = x0.is_empty() ? nullptr : &dims;

    octave_value_list out;
    const tamri::detail::run_record *best =
        o.best >= 0 ? &o.runs[static_cast<std::size_t>(o.best)] : nullptr;
    out(0) = best != nullptr ? shaped(best->x, like)
                             : like != nullptr ? args(2)
                                               : shaped(std::vector<double>(o.n, 0.0), nullptr);
    out(1) = best != nullptr ? best->fval : std::numeric_limits<double>::quiet_NaN();
    out(2) = static_cast<double>(o.exitflag);
    octave_scalar_map summary;
    summary.assign("funcCount", o.evaluations);
    summary.assign("localSolverTotal", static_cast<double>(o.total));
    summary.assign("localSolverSuccess", static_cast<double>(o.converged));
    summary.assign("localSolverIncomplete", static_cast<double>(o.incomplete));
    summary.assign("localSolverNoSolution", static_cast<double>(o.failed));
    summary.assign("bestStart", static_cast<double>(o.best_start));
    summary.assign("unfinished", row(std::vector<double>(o.unfinished.begin(), o.unfinished.end())));
    summary.assign("message", o.message);
    out(3) = summary;
    if (nargout < 5)
        return out;

    auto start_of = [&](int i) { return shaped(o.starts[static_cast<std::size_t>(i - 1)], like); };
    const octave_idx_type m = static_cast<octave_idx_type>(o.solutions.size());
    Cell sx(dim_vector(1, m)), sf(sx.dims()), se(sx.dims()), so(sx.dims()), sfeas(sx.dims()),
        s0(sx.dims()), sstarts(sx.dims());
    for (octave_idx_type j = 0; j < m; ++j) {
        const tamri_command::solution_group &g = o.solutions[static_cast<std::size_t>(j)];
        const tamri::detail::run_record &r = o.runs[static_cast<std::size_t>(g.best)];
        Cell from(dim_vector(1, static_cast<octave_idx_type>(g.members.size())));
        std::vector<double> numbers;
        for (std::size_t t = 0; t < g.members.size(); ++t) {
            const int start = o.runs[static_cast<std::size_t>(g.members[t])].start;
            from(static_cast<octave_idx_type>(t)) = start_of(start);
            numbers.push_back(start);
        }
        sx(j) = shaped(r.x, like);
        sf(j) = r.fval;
        se(j) = static_cast<double>(r.exitflag);
        so(j) = output_struct(r);
        sfeas(j) = static_cast<bool>(o.feasible[static_cast<std::size_t>(g.best)]);
        s0(j) = from;
        sstarts(j) = row(numbers);
    }
    octave_map sols(dim_vector(m == 0 ? 0 : 1, m));
    sols.assign("X", sx);
    sols.assign("Fval", sf);
    sols.assign("Exitflag", se);
    sols.assign("Output", so);
    sols.assign("Feasible", sfeas);
    sols.assign("X0", s0);
    sols.assign("Starts", sstarts);
    out(4) = sols;
    if (nargout < 6)
        return out;

    const octave_idx_type r_count = static_cast<octave_idx_type>(o.runs.size());
    Cell rx(dim_vector(1, r_count)), rf(rx.dims()), re(rx.dims()), ro(rx.dims()), r0(rx.dims()),
        rs(rx.dims()), rfeas(rx.dims());
    for (octave_idx_type j = 0; j < r_count; ++j) {
        const tamri::detail::run_record &r = o.runs[static_cast<std::size_t>(j)];
        rx(j) = shaped(r.x, like);
        rf(j) = r.fval;
        re(j) = static_cast<double>(r.exitflag);
        ro(j) = output_struct(r);
        r0(j) = start_of(r.start);
        rs(j) = static_cast<double>(r.start);
        rfeas(j) = static_cast<bool>(o.feasible[static_cast<std::size_t>(j)]);
    }
    octave_map runs(dim_vector(r_count == 0 ? 0 : 1, r_count));
    runs.assign("X", rx);
    runs.assign("Fval", rf);
    runs.assign("Exitflag", re);
    runs.assign("Output", ro);
    runs.assign("X0", r0);
    runs.assign("Start", rs);
    runs.assign("Feasible", rfeas);
    out(5) = runs;
    return out;
}

octave_value_list act(octave::interpreter &interp, const octave_value_list &args, int nargout)
{
    const std::string action = text_argument(args, 0);
    const int nargs = args.length();
    octave_views views(interp);
    if (action == "plan")
        return plan(views, args);
    if (action == "gather")
        return gather(views, args, nargout);
    if (action == "starts" && nargs == 8) {
        const std::string folder = text_argument(args, 1);
        const Matrix rows = args(2).matrix_value();
        std::vector<std::vector<double>> starts(static_cast<std::size_t>(rows.rows()));
        for (octave_idx_type i = 0; i < rows.rows(); ++i)
            for (octave_idx_type j = 0; j < rows.columns(); ++j)
                starts[static_cast<std::size_t>(i)].push_back(rows(i, j));
        const std::vector<double> seed = values(args(7));
        tamri::multistart_identity id;
        id.x0 = values(args(4));
        id.lower = values(args(5));
        id.upper = values(args(6));
        if (!seed.empty())
            id.seed = seed[0];
        tamri::write_multistart_starts(folder, starts, args(3).double_value(), id);
        return octave_value_list();
    }
    if (action == "run" && nargs == 8) {
        if (!is_scalar_struct(args(7)))
            throw refusal{"tamrimultistart: __tamri_records__: a run's output must be a struct",
                          "tamrimultistart:records"};
        tamri_command::write_run(text_argument(args, 1), static_cast<int>(args(2).double_value()),
                                 views.view(args(3)), views.view(args(4)),
                                 args(5).double_value(), static_cast<int>(args(6).double_value()),
                                 views.view(args(7)), words());
        return octave_value_list();
    }
    if (action == "header" && nargs == 1)
        return octave_value(tamri_command::iter_header());
    if (action == "line" && nargs == 5) {
        if (!is_scalar_struct(args(4)))
            throw refusal{"tamrimultistart: __tamri_records__: a run's output must be a struct",
                          "tamrimultistart:records"};
        const octave_scalar_map o = args(4).scalar_map_value();
        const octave_value v = o.getfield("constrviolation"), e = o.getfield("funcCount");
        const double violation = v.is_defined() && v.numel() == 1
                                     ? v.double_value()
                                     : std::numeric_limits<double>::quiet_NaN();
        const double evaluations = e.is_defined() && e.numel() == 1 ? e.double_value() : 0;
        return octave_value(tamri_command::iter_line(
            static_cast<int>(args(1).double_value()), args(2).double_value(), violation,
            static_cast<int>(args(3).double_value()), evaluations, false));
    }
    if (action == "wait_journal" && nargs == 3)
        return octave_value(tamri::wait_for_journal(args(1).string_value(), args(2).double_value()));
    throw refusal{"tamrimultistart: __tamri_records__: unknown action or wrong number of arguments",
                  "tamrimultistart:records"};
}

// "multistart: " is the library's; the command's name replaces it.
std::string without_prefix(const std::string &what)
{
    const std::string prefix = "multistart: ";
    return what.compare(0, prefix.size(), prefix) == 0 ? what.substr(prefix.size()) : what;
}

}  // namespace

DEFMETHOD_DLD(__tamri_records__, interp, args, nargout,
          "-*- texinfo -*-\n@deftypefn {} {} __tamri_records__ (@dots{})\n"
          "Internal to tamrimultistart: the multi-start's rules and files.\n@end deftypefn")
{
    refusal failed;
    try {
        return act(interp, args, nargout);
    } catch (const refusal &e) {
        failed = e;
    } catch (const tamri_command::multistart_refusal &e) {
        failed = {e.what(), e.identifier.empty() ? "tamrimultistart:records" : e.identifier};
    } catch (const std::bad_alloc &) {
        failed = {"tamrimultistart: out of memory.", "Octave:out-of-memory"};
    } catch (const std::exception &e) {
        failed = {"tamrimultistart: " + without_prefix(e.what()), "tamrimultistart:records"};
    }
    // Raised out here, where no handler of ours would catch Octave's own
    // exception.
    error_with_id(failed.identifier.c_str(), "%s", failed.message.c_str());
}
