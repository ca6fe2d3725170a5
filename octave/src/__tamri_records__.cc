// The oct-file behind the multi-start's files (private/multistart_records.m):
// written by the library, so that every front end writes them the same
// way (tamri::write_multistart_*):
//
//   __tamri_records__ ("starts", folder, starts, tol_con, x0, lb, ub, seed)
//       starts.txt, or the check that the one there is this multi-start's
//       (lb, ub: [] or n entries; seed: [] when the starts were given)
//   __tamri_records__ ("record", path, text)
//       a run's record, put in place whole
//   free = __tamri_records__ ("wait_journal", path, seconds)
//       true once no run holds the journal, false when it is still held
//       after seconds
// Failures are errors of tamrimultistart.
#include <exception>
#include <new>
#include <string>
#include <vector>

#include <octave/oct.h>

#include <tamri/cobyla.hpp>

namespace {

[[noreturn]] void fail(const std::string &message)
{
    error_with_id("tamrimultistart:records", "tamrimultistart: %s", message.c_str());
}

std::vector<double> values(const octave_value &v)
{
    const NDArray a = v.array_value();
    return std::vector<double>(a.data(), a.data() + a.numel());
}

// "multistart: " is the library's; the command's name replaces it.
std::string without_prefix(const std::string &what)
{
    const std::string prefix = "multistart: ";
    return what.compare(0, prefix.size(), prefix) == 0 ? what.substr(prefix.size()) : what;
}

}  // namespace

DEFUN_DLD(__tamri_records__, args, ,
          "-*- texinfo -*-\n@deftypefn {} {} __tamri_records__ (@dots{})\n"
          "Internal to tamrimultistart: the multi-start's files.\n@end deftypefn")
{
    const int nargs = args.length();
    if (nargs < 1 || !args(0).is_string())
        fail("__tamri_records__: an action expected");
    const std::string action = args(0).string_value();
    try {
        if (action == "starts" && nargs == 8) {
            const std::string folder = args(1).string_value();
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
        if (action == "record" && nargs == 3) {
            tamri::write_multistart_record(args(1).string_value(), args(2).string_value());
            return octave_value_list();
        }
        if (action == "wait_journal" && nargs == 3) {
            return octave_value(
                tamri::wait_for_journal(args(1).string_value(), args(2).double_value()));
        }
    } catch (const std::bad_alloc &) {
        fail("out of memory.");
    } catch (const std::exception &e) {
        fail(without_prefix(e.what()));
    }
    fail("__tamri_records__: unknown action or wrong number of arguments");
}
