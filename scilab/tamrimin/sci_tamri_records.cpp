// The builtin tamri_records: the multi-start's rules for the
// tamrimultistart macros, written once in the front end (frontend/
// multistart_*) and shared with Octave:
//
//   p = tamri_records("plan", x0, lb, ub, options, ms)
//       the settings of ms checked, the starts drawn: a struct of starts
//       (one a row), todo, tolcon, seed ([] for given starts), parallel,
//       workers, display, folder, journal
//   tamri_records("starts", folder, starts, tol_con, x0, lb, ub, seed)
//       starts.txt, or the check that the one there is this multi-start's
//   tamri_records("run", folder, i, start, x, fval, exitflag, output)
//       start i's record, put in place whole
//   [x, fval, exitflag, output, solutions, runs] =
//       tamri_records("gather", folder, x0, which, ms)
//       the outcome from the records (x0, which, ms may be [])
//   line = tamri_records("line", i, fval, exitflag, output)
//       the line of Display "iter" for a run ("header": its header)
//   [...] = tamri_records("call", f, args...)
//       f(args...) with the caller's variables out of sight, so that the
//       user's functions that f calls see the session's, not the macro's
//   free = tamri_records("wait_journal", path, seconds)
//       %t once no run holds the journal, %f when it is still held after
//       seconds
// Failures are Scilab errors in the words of the commands.
#include <cmath>
#include <cstring>
#include <exception>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include <tamri/cobyla.hpp>

#include "hidden_caller_scope.h"
#include "multistart_outcome.h"
#include "multistart_plan.h"
#include "scilab_api.h"
#include "tamrimin_builtin.h"

#pragma GCC visibility push(default)
#include "int.hxx"
#pragma GCC visibility pop

namespace {

using tamri_frontend::value_kind;
using tamri_frontend::value_view;

struct bad_argument {
    std::string message;
};

types::Function::ReturnValue raise(const std::string &message)
{
    scilab_host::set_last_error(999, message + "\n");
    return types::Function::Error;
}

const tamri_command::multistart_dialect &words()
{
    return tamri_command::scilab_multistart_words();
}

template <class T>
bool integers(types::InternalType *v, value_view &out)
{
    T *a = dynamic_cast<T *>(v);
    if (a == nullptr)
        return false;
    std::vector<double> d(static_cast<std::size_t>(a->getSize()));
    for (std::size_t i = 0; i < d.size(); ++i)
        d[i] = static_cast<double>(a->get(static_cast<int>(i)));
    out.hold(std::move(d));
    return true;
}

// The value as the rules read it: a real matrix through a pointer to its
// own doubles, integers and booleans converted exactly, strings, and a
// 1x1 struct field by field.
value_view view_of(types::InternalType *v)
{
    value_view out;
    out.type_name = scilab_host::narrow(v->getTypeStr());
    out.handle = v;
    if (v->isGenericType()) {
        types::GenericType *g = v->getAs<types::GenericType>();
        out.rows = static_cast<std::size_t>(g->getRows());
        out.cols = static_cast<std::size_t>(g->getCols());
        out.numel = static_cast<std::size_t>(g->getSize());
        if (g->getDims() > 2)
            for (int k = 0; k < g->getDims(); ++k)
                out.dims.push_back(static_cast<std::size_t>(g->getDimsArray()[k]));
    }
    if (v->isDouble()) {
        types::Double *d = v->getAs<types::Double>();
        out.kind = d->isComplex() ? value_kind::complex : value_kind::real;
        out.data = d->get();
    } else if (v->isBool()) {
        types::Bool *b = v->getAs<types::Bool>();
        std::vector<double> d(static_cast<std::size_t>(b->getSize()));
        for (std::size_t i = 0; i < d.size(); ++i)
            d[i] = b->get(static_cast<int>(i)) != 0 ? 1.0 : 0.0;
        out.hold(std::move(d));
        out.kind = value_kind::logical;
    } else if (v->isInt()) {
        out.kind = value_kind::integer;
        if (!(integers<types::Int8>(v, out) || integers<types::UInt8>(v, out) ||
              integers<types::Int16>(v, out) || integers<types::UInt16>(v, out) ||
              integers<types::Int32>(v, out) || integers<types::UInt32>(v, out) ||
              integers<types::Int64>(v, out) || integers<types::UInt64>(v, out)))
            out.kind = value_kind::other;
    } else if (v->isString()) {
        out.kind = value_kind::string;
        types::String *t = v->getAs<types::String>();
        for (int i = 0; i < t->getSize(); ++i)
            out.strings.push_back(scilab_host::narrow(t->get(i)));
    } else if (v->isStruct()) {
        out.kind = value_kind::structure;
        types::Struct *st = v->getAs<types::Struct>();
        if (st->getSize() == 1) {
            types::SingleStruct *one = st->get(0);
            types::String *names = one->getFieldNames();
            for (int i = 0; i < names->getSize(); ++i)
                out.fields.emplace_back(scilab_host::narrow(names->get(i)),
                                        view_of(one->get(names->get(i))));
            names->killMe();
        }
    } else if (v->isCallable()) {
        out.kind = value_kind::function;
    } else {
        out.kind = v->isList() ? value_kind::cell : value_kind::other;
    }
    return out;
}

bool is_struct_1x1(types::InternalType *v)
{
    return v->isStruct() && v->getAs<types::Struct>()->getSize() == 1;
}

std::string text_argument(types::typed_list &in, std::size_t i)
{
    if (i >= in.size() || !in[i]->isString() || in[i]->getAs<types::String>()->getSize() != 1)
        throw bad_argument{"tamrimultistart: tamri_records: argument " + std::to_string(i + 1) +
                           " must be a string"};
    return scilab_host::narrow(in[i]->getAs<types::String>()->get(0));
}

types::Double *real_argument(types::typed_list &in, std::size_t i)
{
    if (i >= in.size() || !in[i]->isDouble() || in[i]->getAs<types::Double>()->isComplex())
        throw bad_argument{"tamrimultistart: tamri_records: argument " + std::to_string(i + 1) +
                           " must be a real matrix"};
    return in[i]->getAs<types::Double>();
}

std::vector<double> values(types::typed_list &in, std::size_t i)
{
    types::Double *d = real_argument(in, i);
    return std::vector<double>(d->get(), d->get() + d->getSize());
}

double number_argument(types::typed_list &in, std::size_t i)
{
    const std::vector<double> v = values(in, i);
    if (v.size() != 1)
        throw bad_argument{"tamrimultistart: tamri_records: argument " + std::to_string(i + 1) +
                           " must be a number"};
    return v[0];
}

types::Double *matrix(int rows, int cols, const double *data)
{
    if (rows == 0 || cols == 0)
        return types::Double::Empty();
    double *to = nullptr;
    types::Double *d = new types::Double(rows, cols, &to);
    std::memcpy(to, data, sizeof(double) * static_cast<std::size_t>(rows) * cols);
    return d;
}

types::Double *scalar(double v)
{
    return new types::Double(v);
}

// v shaped as the dims of like (a column of v.size() when like is null).
types::Double *shaped(const std::vector<double> &v, types::GenericType *like)
{
    if (like == nullptr || like->getSize() != static_cast<int>(v.size()))
        return matrix(static_cast<int>(v.size()), 1, v.data());
    types::Double *d = new types::Double(like->getDims(), like->getDimsArray());
    std::memcpy(d->get(), v.data(), sizeof(double) * v.size());
    return d;
}

types::Struct *new_struct(const std::vector<const wchar_t *> &names, int count)
{
    types::Struct *s = new types::Struct(1, count);
    for (const wchar_t *name : names)
        s->addField(name);
    return s;
}

// A run's output struct as the record holds it: numbers as a column.
types::Struct *output_struct(const tamri::detail::run_record &r)
{
    types::Struct *st = new types::Struct(1, 1);
    for (const auto &f : r.output)
        st->addField(scilab_host::widen(f.name));
    types::SingleStruct *s = st->get(0);
    for (const auto &f : r.output) {
        if (f.is_text)
            s->set(scilab_host::widen(f.name), new types::String(scilab_host::widen(f.text).c_str()));
        else
            s->set(scilab_host::widen(f.name),
                   matrix(static_cast<int>(f.values.size()), 1, f.values.data()));
    }
    return st;
}

types::Function::ReturnValue plan(types::typed_list &in, types::typed_list &out)
{
    if (in.size() != 6)
        throw bad_argument{"tamrimultistart: tamri_records: plan takes 5 arguments"};
    const value_view x0 = view_of(in[1]);
    const tamri_command::multistart_plan p = tamri_command::plan_multistart(
        x0, view_of(in[2]), view_of(in[3]), view_of(in[4]), view_of(in[5]), words());

    const int k = static_cast<int>(p.starts.size()), n = static_cast<int>(x0.numel);
    double *to = nullptr;
    types::Double *starts = new types::Double(k, n, &to);
    for (int i = 0; i < k; ++i)
        for (int j = 0; j < n; ++j)
            to[i + static_cast<std::size_t>(j) * k] = p.starts[i][j];
    std::vector<double> todo(p.todo.begin(), p.todo.end());
    types::Struct *st =
        new_struct({L"starts", L"todo", L"tolcon", L"seed", L"parallel", L"workers", L"display",
                    L"folder", L"journal"},
                   1);
    types::SingleStruct *s = st->get(0);
    s->set(L"starts", starts);
    s->set(L"todo", matrix(1, static_cast<int>(todo.size()), todo.data()));
    s->set(L"tolcon", scalar(p.tol_con));
    s->set(L"seed", std::isnan(p.seed) ? types::Double::Empty() : scalar(p.seed));
    s->set(L"parallel", new types::Bool(p.use_parallel ? 1 : 0));
    s->set(L"workers", scalar(p.workers));
    s->set(L"display", new types::String(scilab_host::widen(p.display).c_str()));
    s->set(L"folder", new types::String(scilab_host::widen(p.folder).c_str()));
    s->set(L"journal", new types::Bool(p.journal ? 1 : 0));
    out.push_back(st);
    return types::Function::OK;
}

types::Function::ReturnValue gather(types::typed_list &in, int count, types::typed_list &out)
{
    if (in.size() != 5)
        throw bad_argument{"tamrimultistart: tamri_records: gather takes 4 arguments"};
    const std::string folder = text_argument(in, 1);
    const value_view x0 = view_of(in[2]);
    const std::vector<double> which = values(in, 3);
    double x_tol = tamri_command::default_solution_x_tolerance;
    double f_tol = tamri_command::default_solution_f_tolerance;
    tamri_command::read_solution_tolerances(view_of(in[4]), words(), x_tol, f_tol);
    const tamri_command::multistart_outcome o =
        tamri_command::gather_outcome(folder, x0, which, x_tol, f_tol, words());
    types::GenericType *like = x0.is_empty() ? nullptr : in[2]->getAs<types::GenericType>();

    const tamri::detail::run_record *best =
        o.best >= 0 ? &o.runs[static_cast<std::size_t>(o.best)] : nullptr;
    out.push_back(best != nullptr ? shaped(best->x, like)
                                  : shaped(like != nullptr
                                                   ? std::vector<double>(x0.data, x0.data + x0.numel)
                                                   : std::vector<double>(o.n, 0.0),
                                               like));
    if (count < 2)
        return types::Function::OK;
    out.push_back(scalar(best != nullptr ? best->fval : std::numeric_limits<double>::quiet_NaN()));
    if (count < 3)
        return types::Function::OK;
    out.push_back(scalar(o.exitflag));
    if (count < 4)
        return types::Function::OK;
    types::Struct *summary = new_struct({L"funcCount", L"localSolverTotal", L"localSolverSuccess",
                                         L"localSolverIncomplete", L"localSolverNoSolution",
                                         L"bestStart", L"unfinished", L"message"},
                                        1);
    types::SingleStruct *s = summary->get(0);
    std::vector<double> unfinished(o.unfinished.begin(), o.unfinished.end());
    s->set(L"funcCount", scalar(o.evaluations));
    s->set(L"localSolverTotal", scalar(o.total));
    s->set(L"localSolverSuccess", scalar(o.converged));
    s->set(L"localSolverIncomplete", scalar(o.incomplete));
    s->set(L"localSolverNoSolution", scalar(o.failed));
    s->set(L"bestStart", scalar(o.best_start));
    s->set(L"unfinished", matrix(static_cast<int>(unfinished.size()), 1, unfinished.data()));
    s->set(L"message", new types::String(scilab_host::widen(o.message).c_str()));
    out.push_back(summary);
    if (count < 5)
        return types::Function::OK;

    auto start_of = [&](int i) { return shaped(o.starts[static_cast<std::size_t>(i - 1)], like); };
    // The solutions, best first.
    if (o.solutions.empty()) {
        out.push_back(types::Double::Empty());
    } else {
        types::Struct *sols = new_struct({L"X", L"Fval", L"Exitflag", L"Output", L"Feasible",
                                          L"X0", L"Starts"},
                                         static_cast<int>(o.solutions.size()));
        for (std::size_t j = 0; j < o.solutions.size(); ++j) {
            const tamri_command::solution_group &g = o.solutions[j];
            const tamri::detail::run_record &r = o.runs[static_cast<std::size_t>(g.best)];
            types::SingleStruct *e = sols->get(static_cast<int>(j));
            types::List *from = new types::List();
            std::vector<double> numbers;
            for (int m : g.members) {
                const int start = o.runs[static_cast<std::size_t>(m)].start;
                from->append(start_of(start));
                numbers.push_back(start);
            }
            e->set(L"X", shaped(r.x, like));
            e->set(L"Fval", scalar(r.fval));
            e->set(L"Exitflag", scalar(r.exitflag));
            e->set(L"Output", output_struct(r));
            e->set(L"Feasible", new types::Bool(o.feasible[static_cast<std::size_t>(g.best)]));
            e->set(L"X0", from);
            e->set(L"Starts", matrix(1, static_cast<int>(numbers.size()), numbers.data()));
        }
        out.push_back(sols);
    }
    if (count < 6)
        return types::Function::OK;
    // Every run, in start order.
    if (o.runs.empty()) {
        out.push_back(types::Double::Empty());
    } else {
        types::Struct *runs = new_struct({L"X", L"Fval", L"Exitflag", L"Output", L"X0", L"Start",
                                          L"Feasible"},
                                         static_cast<int>(o.runs.size()));
        for (std::size_t j = 0; j < o.runs.size(); ++j) {
            const tamri::detail::run_record &r = o.runs[j];
            types::SingleStruct *e = runs->get(static_cast<int>(j));
            e->set(L"X", shaped(r.x, like));
            e->set(L"Fval", scalar(r.fval));
            e->set(L"Exitflag", scalar(r.exitflag));
            e->set(L"Output", output_struct(r));
            e->set(L"X0", start_of(r.start));
            e->set(L"Start", scalar(r.start));
            e->set(L"Feasible", new types::Bool(o.feasible[j]));
        }
        out.push_back(runs);
    }
    return types::Function::OK;
}

types::Function::ReturnValue call(types::typed_list &in, int count, types::typed_list &out)
{
    if (in.size() < 2 || !in[1]->isCallable())
        throw bad_argument{"tamrimultistart: tamri_records: call takes a function"};
    types::Callable *f = in[1]->getAs<types::Callable>();
    types::typed_list args(in.begin() + 2, in.end());
    scilab_host::call_end end;
    {
        const hidden_caller_scope hidden;
        for (types::InternalType *v : args)
            v->IncreaseRef();
        end = scilab_host::call_function(f, args, count < 1 ? 1 : count, out);
        for (types::InternalType *v : args)
            v->DecreaseRef();
    }
    if (end.ok)
        return types::Function::OK;
    for (types::InternalType *v : out)
        v->killMe();
    out.clear();
    if (end.aborted)
        throw ast::InternalAbort();
    return raise(end.message);
}

types::Function::ReturnValue sci_tamri_records(types::typed_list &in, int count,
                                               types::typed_list &out)
{
    try {
        const std::string action = text_argument(in, 0);
        if (action == "call")
            return call(in, count, out);
        if (action == "plan")
            return plan(in, out);
        if (action == "gather")
            return gather(in, count, out);
        if (action == "starts" && in.size() == 8) {
            const std::string folder = text_argument(in, 1);
            types::Double *rows = real_argument(in, 2);
            const int k = rows->getRows(), n = rows->getCols();
            std::vector<std::vector<double>> starts(static_cast<std::size_t>(k),
                                                    std::vector<double>(static_cast<std::size_t>(n)));
            for (int i = 0; i < k; ++i)
                for (int j = 0; j < n; ++j)
                    starts[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] =
                        rows->get(i + j * k);
            const std::vector<double> tol = values(in, 3), seed = values(in, 7);
            if (tol.size() != 1 || seed.size() > 1)
                throw bad_argument{"tamrimultistart: tamri_records: tol_con must be a number, "
                                   "seed one or []"};
            tamri::multistart_identity id;
            id.x0 = values(in, 4);
            id.lower = values(in, 5);
            id.upper = values(in, 6);
            if (!seed.empty())
                id.seed = seed[0];
            try {
                tamri::write_multistart_starts(folder, starts, tol[0], id);
            } catch (const std::exception &e) {
                std::string what = e.what();
                if (what.compare(0, 12, "multistart: ") == 0)
                    what.erase(0, 12);
                return raise("tamrimultistart: " + what);
            }
            return types::Function::OK;
        }
        if (action == "run" && in.size() == 8) {
            const std::string folder = text_argument(in, 1);
            const double start = number_argument(in, 2);
            if (!is_struct_1x1(in[7]))
                throw bad_argument{"tamrimultistart: tamri_records: a run's output must be a "
                                   "struct"};
            tamri_command::write_run(folder, static_cast<int>(start), view_of(in[3]),
                                     view_of(in[4]), number_argument(in, 5),
                                     static_cast<int>(number_argument(in, 6)), view_of(in[7]),
                                     words());
            return types::Function::OK;
        }
        if (action == "header" && in.size() == 1) {
            out.push_back(
                new types::String(scilab_host::widen(tamri_command::iter_header()).c_str()));
            return types::Function::OK;
        }
        if (action == "line" && in.size() == 5) {
            if (!is_struct_1x1(in[4]))
                throw bad_argument{"tamrimultistart: tamri_records: a run's output must be a "
                                   "struct"};
            double violation = std::numeric_limits<double>::quiet_NaN(), evaluations = 0;
            const value_view output = view_of(in[4]);
            if (const value_view *v = output.field("constrviolation"))
                if (v->kind == value_kind::real && v->numel == 1)
                    violation = v->data[0];
            if (const value_view *v = output.field("funcCount"))
                if (v->kind == value_kind::real && v->numel == 1)
                    evaluations = v->data[0];
            const std::string line = tamri_command::iter_line(
                static_cast<int>(number_argument(in, 1)), number_argument(in, 2),
                violation, static_cast<int>(number_argument(in, 3)), evaluations, true);
            out.push_back(new types::String(scilab_host::widen(line).c_str()));
            return types::Function::OK;
        }
        if (action == "wait_journal" && in.size() == 3) {
            const std::string path = text_argument(in, 1);
            const std::vector<double> seconds = values(in, 2);
            if (seconds.size() != 1 || !(seconds[0] >= 0))
                throw bad_argument{"tamrimultistart: tamri_records: seconds must be a number >= 0"};
            out.push_back(new types::Bool(tamri::wait_for_journal(path, seconds[0]) ? 1 : 0));
            return types::Function::OK;
        }
        throw bad_argument{"tamrimultistart: tamri_records: unknown action or wrong number of "
                           "arguments"};
    } catch (const bad_argument &e) {
        return raise(e.message);
    } catch (const tamri_command::multistart_refusal &e) {
        return raise(e.what());
    } catch (const std::bad_alloc &) {
        return raise("tamrimultistart: out of memory.");
    } catch (const std::exception &e) {
        std::string what = e.what();
        if (what.compare(0, 12, "multistart: ") == 0)
            what.erase(0, 12);
        return raise("tamrimultistart: " + what);
    }
}

}  // namespace

bool register_tamri_records(const wchar_t *name)
{
    try {
        symbol::Context::getInstance()->addFunction(
            types::Function::createFunction(name, &sci_tamri_records, L"tamri"));
    } catch (...) {
        return false;
    }
    return true;
}
