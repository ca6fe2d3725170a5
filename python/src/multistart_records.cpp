// The multi-start's rules for tamri.multistart (tamri/_multistart.py),
// all of them the front end's (frontend/multistart_*), shared with Scilab
// and Octave:
//
//   _tamri.ms_plan(x0, lb, ub, options, ms) -> dict(starts (k x n), todo
//       (start numbers from 1), tol_con, seed (None for given starts),
//       use_parallel, workers, display, folder, journal)
//   _tamri.ms_starts(folder, starts, tol_con, x0, lb, ub, seed)
//       starts.txt, or the check that the one there is this multi-start's
//   _tamri.ms_run(folder, i, start, x, fval, exitflag, output)
//       start i's record, put in place whole
//   _tamri.ms_gather(folder, x0, which, ms) -> dict(x, fun, status,
//       output, solutions, runs)
//   _tamri.ms_header(), _tamri.ms_line(i, fval, exitflag, output)
//   _tamri.ms_wait_journal(path, seconds) -> bool
//
// A refusal is a ValueError in Python's words.
#include <cmath>
#include <cstring>
#include <exception>
#include <limits>
#include <new>
#include <set>
#include <string>
#include <vector>

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <tamri/cobyla.hpp>

#include "multistart_outcome.h"
#include "multistart_plan.h"
#include "python_views.h"
#include "tamrimin_texts.h"

namespace py = pybind11;
namespace fe = tamri_frontend;
namespace tc = tamri_command;

namespace {

const tc::multistart_dialect &words()
{
    static const tc::multistart_dialect python_words = {
        "",
        "",
        "",
        "ms must be a dict of multi-start settings",
        "options must be a dict or None",
        "x0 must be a non-empty sequence of real numbers",
        "",
        "True or False",
        false,
        false,
        "unknown setting ms.%s",
        &fe::python_dialect(),
        "x0 must have %d entries (the starts')",
        "%s holds the runs of a problem with another x0: gather with the x0 of the problem "
        "that ran there (its script), or give this problem a folder of its own",
        "start %s is not one of the %d starts",
        "tamri.multistart",
        "ValueError",
        false,
    };
    return python_words;
}

// The commands' names as Python spells them.
std::string in_python(std::string what)
{
    const char *const names[][2] = {{"tamrimultistart_gather: ", "tamri.multistart_gather: "},
                                    {"tamrimultistart: ", "tamri.multistart: "}};
    for (const auto &n : names)
        if (what.compare(0, std::strlen(n[0]), n[0]) == 0)
            return n[1] + what.substr(std::strlen(n[0]));
    return what;
}

// Runs f; the front end's and the library's refusals as ValueError.
template <class F> auto refused_as_python(F f) -> decltype(f())
{
    std::string what;
    try {
        return f();
    } catch (py::error_already_set &) {
        throw;
    } catch (const tc::multistart_refusal &e) {
        what = in_python(e.what());
    } catch (const std::bad_alloc &) {
        what = "tamri.multistart: out of memory.";
    } catch (const std::exception &e) {
        std::string t = e.what();
        const std::string prefix = "multistart: ";
        if (t.compare(0, prefix.size(), prefix) == 0)
            t.erase(0, prefix.size());
        what = "tamri.multistart: " + t;
    }
    PyErr_SetString(PyExc_ValueError, what.c_str());
    throw py::error_already_set();
}

std::vector<double> numbers(py::handle v)
{
    if (v.is_none())
        return {};
    const py::array_t<double, py::array::forcecast> a =
        py::array_t<double, py::array::forcecast>::ensure(v);
    if (!a)
        throw py::error_already_set();
    const py::array_t<double, py::array::c_style | py::array::forcecast> c(a);
    return std::vector<double>(c.data(), c.data() + c.size());
}

py::array_t<double> array_of(const std::vector<double> &v, const std::vector<py::ssize_t> &shape)
{
    std::vector<py::ssize_t> s = shape;
    py::ssize_t count = 1;
    for (py::ssize_t d : s)
        count *= d;
    if (s.empty() || count != static_cast<py::ssize_t>(v.size()))
        s = {static_cast<py::ssize_t>(v.size())};
    // Column after column, as the front end holds a point.
    py::array_t<double, py::array::f_style> a(s);
    if (!v.empty())
        std::memcpy(a.mutable_data(), v.data(), sizeof(double) * v.size());
    return std::move(a);
}

// The output fields that are counts, int in Python as minimize gives them.
const std::set<std::string> &count_fields()
{
    static const std::set<std::string> names = [] {
        std::set<std::string> s;
        for (const fe::out_field &f : fe::output_fields(fe::request(), tamri::solution()))
            if (f.whole)
                s.insert(f.name);
        return s;
    }();
    return names;
}

py::dict output_dict(const tamri::detail::run_record &r)
{
    py::dict d;
    for (const auto &f : r.output) {
        if (f.is_text)
            d[py::str(f.name)] = f.text;
        else if (f.values.empty())
            d[py::str(f.name)] = py::none();
        else if (f.values.size() == 1 && count_fields().count(f.name) != 0 &&
                 f.values[0] == std::floor(f.values[0]))
            d[py::str(f.name)] = py::int_(static_cast<long long>(f.values[0]));
        else if (f.values.size() == 1)
            d[py::str(f.name)] = f.values[0];
        else
            d[py::str(f.name)] = array_of(f.values, {});
    }
    return d;
}

py::dict plan(py::object x0, py::object lb, py::object ub, py::object options, py::object ms)
{
    python_views views;
    const fe::value_view x0_view = views.view(x0);
    const tc::multistart_plan p = refused_as_python([&] {
        return tc::plan_multistart(x0_view, views.view(lb), views.view(ub), views.view(options),
                                   views.view(ms), words());
    });
    const py::ssize_t k = static_cast<py::ssize_t>(p.starts.size());
    const py::ssize_t n = static_cast<py::ssize_t>(x0_view.numel);
    py::array_t<double> starts({k, n});
    auto s = starts.mutable_unchecked<2>();
    for (py::ssize_t i = 0; i < k; ++i)
        for (py::ssize_t j = 0; j < n; ++j)
            s(i, j) = p.starts[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
    py::dict d;
    d["starts"] = starts;
    py::list todo;
    for (int i : p.todo)
        todo.append(i);
    d["todo"] = todo;
    d["tol_con"] = p.tol_con;
    d["seed"] = std::isnan(p.seed) ? py::object(py::none()) : py::object(py::float_(p.seed));
    d["use_parallel"] = p.use_parallel;
    d["workers"] = p.workers;
    d["display"] = p.display;
    d["folder"] = p.folder;
    d["journal"] = p.journal;
    return d;
}

void starts_file(const std::string &folder, py::object starts, double tol_con, py::object x0,
                 py::object lb, py::object ub, py::object seed)
{
    const py::array_t<double, py::array::c_style | py::array::forcecast> a(starts);
    if (a.ndim() != 2)
        throw py::value_error("tamri.multistart: the starts must be a matrix, one a row");
    std::vector<std::vector<double>> rows(static_cast<std::size_t>(a.shape(0)));
    for (py::ssize_t i = 0; i < a.shape(0); ++i)
        rows[static_cast<std::size_t>(i)].assign(a.data(i, 0), a.data(i, 0) + a.shape(1));
    tamri::multistart_identity id;
    id.x0 = numbers(x0);
    id.lower = numbers(lb);
    id.upper = numbers(ub);
    if (!seed.is_none())
        id.seed = seed.cast<double>();
    refused_as_python([&] {
        tamri::write_multistart_starts(folder, rows, tol_con, id);
        return 0;
    });
}

void run_file(const std::string &folder, int start, py::object x0, py::object x, double fval,
              int exitflag, py::dict output)
{
    python_views views;
    const fe::value_view x0_view = views.view(x0), x_view = views.view(x),
                         out_view = views.view(output);
    refused_as_python([&] {
        tc::write_run(folder, start, x0_view, x_view, fval, exitflag, out_view, words());
        return 0;
    });
}

py::dict gather(const std::string &folder, py::object x0, py::object which, py::object ms)
{
    python_views views;
    const fe::value_view x0_view = views.view(x0), ms_view = views.view(ms);
    std::vector<double> starts_wanted;
    if (!which.is_none())
        for (py::handle w : which)
            starts_wanted.push_back(w.cast<double>());
    double x_tol = tc::default_solution_x_tolerance, f_tol = tc::default_solution_f_tolerance;
    const tc::multistart_outcome o = refused_as_python([&] {
        tc::read_solution_tolerances(ms_view, words(), x_tol, f_tol);
        return tc::gather_outcome(folder, x0_view, starts_wanted, x_tol, f_tol, words());
    });
    const std::vector<py::ssize_t> shape = x0.is_none() ? std::vector<py::ssize_t>()
                                                        : shape_of(x0);
    auto start_of = [&](int i) { return array_of(o.starts[static_cast<std::size_t>(i - 1)], shape); };

    py::dict d;
    const tamri::detail::run_record *best =
        o.best >= 0 ? &o.runs[static_cast<std::size_t>(o.best)] : nullptr;
    d["x"] = best != nullptr ? array_of(best->x, shape)
                             : x0.is_none() ? array_of(std::vector<double>(o.n, 0.0), {})
                                            : array_of(numbers(x0), shape);
    d["fun"] = best != nullptr ? best->fval : std::numeric_limits<double>::quiet_NaN();
    d["status"] = o.exitflag;
    py::dict summary;
    summary["funcCount"] = static_cast<long long>(o.evaluations);
    summary["localSolverTotal"] = o.total;
    summary["localSolverSuccess"] = o.converged;
    summary["localSolverIncomplete"] = o.incomplete;
    summary["localSolverNoSolution"] = o.failed;
    summary["bestStart"] = o.best_start;
    py::list unfinished;
    for (int i : o.unfinished)
        unfinished.append(i);
    summary["unfinished"] = unfinished;
    summary["message"] = o.message;
    d["output"] = summary;

    py::list solutions;
    for (const tc::solution_group &g : o.solutions) {
        const tamri::detail::run_record &r = o.runs[static_cast<std::size_t>(g.best)];
        py::list from, numbers_from;
        for (int m : g.members) {
            const int start = o.runs[static_cast<std::size_t>(m)].start;
            from.append(start_of(start));
            numbers_from.append(start);
        }
        py::dict s;
        s["x"] = array_of(r.x, shape);
        s["fun"] = r.fval;
        s["status"] = r.exitflag;
        s["output"] = output_dict(r);
        s["feasible"] = static_cast<bool>(o.feasible[static_cast<std::size_t>(g.best)]);
        s["x0"] = from;
        s["starts"] = numbers_from;
        solutions.append(s);
    }
    d["solutions"] = solutions;

    py::list runs;
    for (std::size_t j = 0; j < o.runs.size(); ++j) {
        const tamri::detail::run_record &r = o.runs[j];
        py::dict s;
        s["x"] = array_of(r.x, shape);
        s["fun"] = r.fval;
        s["status"] = r.exitflag;
        s["output"] = output_dict(r);
        s["x0"] = start_of(r.start);
        s["start"] = r.start;
        s["feasible"] = static_cast<bool>(o.feasible[j]);
        runs.append(s);
    }
    d["runs"] = runs;
    return d;
}

std::string line(int start, double fval, int exitflag, py::dict output)
{
    auto number = [&](const char *name) {
        if (!output.contains(name) || output[name].is_none())
            return std::numeric_limits<double>::quiet_NaN();
        return output[name].cast<double>();
    };
    const double evaluations = number("funcCount");
    return tc::iter_line(start, fval, number("constrviolation"), exitflag,
                         std::isnan(evaluations) ? 0 : evaluations, false);
}

}  // namespace

void add_multistart(py::module_ &m)
{
    m.def("ms_plan", &plan, py::arg("x0"), py::arg("lb"), py::arg("ub"), py::arg("options"),
          py::arg("ms"), "The multi-start's settings checked and its starts drawn.");
    m.def("ms_starts", &starts_file, py::arg("folder"), py::arg("starts"), py::arg("tol_con"),
          py::arg("x0"), py::arg("lb"), py::arg("ub"), py::arg("seed"),
          "Writes the folder's starts.txt, or checks the one there.");
    m.def("ms_run", &run_file, py::arg("folder"), py::arg("start"), py::arg("x0"), py::arg("x"),
          py::arg("fval"), py::arg("exitflag"), py::arg("output"),
          "Writes a start's record into the folder.");
    m.def("ms_gather", &gather, py::arg("folder"), py::arg("x0"), py::arg("which"), py::arg("ms"),
          "The multi-start's outcome from the records in the folder.");
    m.def("ms_header", &tc::iter_header, "The header of Display 'iter'.");
    m.def("ms_line", &line, py::arg("start"), py::arg("fval"), py::arg("exitflag"),
          py::arg("output"), "A start's line of Display 'iter'.");
    m.def("ms_wait_journal", &tamri::wait_for_journal, py::arg("path"), py::arg("seconds"),
          "True once no run holds the journal; false when still held after seconds.");
}
