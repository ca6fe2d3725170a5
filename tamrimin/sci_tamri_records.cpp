// The builtin tamri_records: the multi-start's files, written by the
// library for the tamrimultistart macros, so that every front end writes
// them the same way (tamri::write_multistart_*):
//
//   tamri_records("starts", folder, starts, tol_con, x0, lb, ub, seed)
//       starts.txt, or the check that the one there is this multi-start's
//       (lb, ub: [] or n entries; seed: [] when the starts were given)
//   tamri_records("record", path, lines)
//       a run's record, put in place whole
//   free = tamri_records("wait_journal", path, seconds)
//       %t once no run holds the journal, %f when it is still held after
//       seconds
// Failures are Scilab errors of the command tamrimultistart.
#include <cmath>
#include <exception>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include <tamri/cobyla.hpp>

#include "scilab_api.h"
#include "tamrimin_builtin.h"

namespace {

struct bad_argument {
    std::string message;
};

types::Function::ReturnValue raise(const std::string &message)
{
    scilab_host::set_last_error(999, "tamrimultistart: " + message + "\n");
    return types::Function::Error;
}

std::string text_argument(types::typed_list &in, std::size_t i)
{
    if (i >= in.size() || !in[i]->isString() || in[i]->getAs<types::String>()->getSize() != 1)
        throw bad_argument{"tamri_records: argument " + std::to_string(i + 1) + " must be a string"};
    return scilab_host::narrow(in[i]->getAs<types::String>()->get(0));
}

types::Double *real_argument(types::typed_list &in, std::size_t i)
{
    if (i >= in.size() || !in[i]->isDouble() || in[i]->getAs<types::Double>()->isComplex())
        throw bad_argument{"tamri_records: argument " + std::to_string(i + 1) +
                           " must be a real matrix"};
    return in[i]->getAs<types::Double>();
}

std::vector<double> values(types::typed_list &in, std::size_t i)
{
    types::Double *d = real_argument(in, i);
    return std::vector<double>(d->get(), d->get() + d->getSize());
}

// "multistart: " is the library's; the macro's command name replaces it.
std::string without_prefix(const std::string &what)
{
    const std::string prefix = "multistart: ";
    return what.compare(0, prefix.size(), prefix) == 0 ? what.substr(prefix.size()) : what;
}

types::Function::ReturnValue sci_tamri_records(types::typed_list &in, int, types::typed_list &out)
{
    try {
        const std::string action = text_argument(in, 0);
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
                throw bad_argument{"tamri_records: tol_con must be a number, seed one or []"};
            tamri::multistart_identity id;
            id.x0 = values(in, 4);
            id.lower = values(in, 5);
            id.upper = values(in, 6);
            if (!seed.empty())
                id.seed = seed[0];
            tamri::write_multistart_starts(folder, starts, tol[0], id);
            return types::Function::OK;
        }
        if (action == "record" && in.size() == 3) {
            const std::string path = text_argument(in, 1);
            if (!in[2]->isString())
                throw bad_argument{"tamri_records: the record's lines must be strings"};
            types::String *lines = in[2]->getAs<types::String>();
            std::string text;
            for (int i = 0; i < lines->getSize(); ++i)
                text += scilab_host::narrow(lines->get(i)) + "\n";
            tamri::write_multistart_record(path, text);
            return types::Function::OK;
        }
        if (action == "wait_journal" && in.size() == 3) {
            const std::string path = text_argument(in, 1);
            const std::vector<double> seconds = values(in, 2);
            if (seconds.size() != 1 || !(seconds[0] >= 0))
                throw bad_argument{"tamri_records: seconds must be a number >= 0"};
            out.push_back(new types::Bool(tamri::wait_for_journal(path, seconds[0]) ? 1 : 0));
            return types::Function::OK;
        }
        throw bad_argument{"tamri_records: unknown action or wrong number of arguments"};
    } catch (const bad_argument &e) {
        return raise(e.message);
    } catch (const std::bad_alloc &) {
        return raise("Memory allocation error.");
    } catch (const std::exception &e) {
        return raise(without_prefix(e.what()));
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
