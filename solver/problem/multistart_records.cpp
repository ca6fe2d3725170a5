// The files of a multi-start run as a job array: starts.txt and one
// start-<i>.result per finished run, written by the Scilab and Octave
// commands (and write_multistart_*), read back by gather_multistart().
// Plain text, one item a line, numbers as %.17g so that they read back to
// the bit in every front end (NaN and Inf as NaN, Inf, -Inf, or as Scilab
// writes them):
//
//   starts.txt                       start-<i>.result
//   tamri-multistart 1               tamri-multistart-run 1
//   count K                          start i
//   n N                              n N
//   tolcon T                         x0 N values
//   start.1 N values                 x N values
//   ...                              fval F
//   start.K N values                 exitflag E
//   end                              output.<field> values, or "text
//                                    for each field of the front end's
//                                    output struct, in its order
//                                    end
//
// A run's output fields pass through as the front end made them; this
// reader takes those it knows (funcCount, constrviolation, iterations,
// journalCount, computedCount, nonfiniteCount, message).
#include "problem_layer.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

TAMRI_NAMESPACE_BEGIN

namespace {

std::string path_in(const std::string &folder, const std::string &name)
{
    return (std::filesystem::path(folder) / name).string();
}

std::string number_text(double v)
{
    if (std::isnan(v))
        return "NaN";
    if (std::isinf(v))
        return v > 0 ? "Inf" : "-Inf";
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

std::string numbers_text(const std::vector<double> &v)
{
    std::string t;
    for (double x : v)
        t += " " + number_text(x);
    return t;
}

// Written beside its name and renamed into place: a reader sees the whole
// file or none.
void write_whole(const std::string &path, const std::string &text)
{
    const std::string part = path + ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out << text;
        out.flush();
        if (!out)
            throw std::runtime_error("multistart: cannot write " + part);
    }
    std::error_code ec;
    std::filesystem::rename(part, path, ec);
    if (ec)
        throw std::runtime_error("multistart: cannot rename " + part + " to " + path + ": " +
                                 ec.message());
}

// A record's lines, each "key rest", looked up by key; refuses a file
// that does not start with its magic line and end with "end".
class record_reader {
public:
    record_reader(const std::string &path, const char *magic) : path_(path)
    {
        std::ifstream in(path, std::ios::binary);
        if (!in)
            throw std::runtime_error("multistart: cannot read " + path);
        std::string line;
        std::vector<std::string> lines;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            lines.push_back(line);
        }
        if (lines.size() < 2 || lines.front() != magic || lines.back() != "end")
            bad("not a whole record");
        for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
            const std::size_t space = lines[i].find(' ');
            keys_.push_back(lines[i].substr(0, space));
            rest_.push_back(space == std::string::npos ? std::string() : lines[i].substr(space + 1));
        }
    }
    [[noreturn]] void bad(const std::string &why) const
    {
        throw std::runtime_error("multistart: " + path_ + ": " + why);
    }
    // The rest of the line of key.
    std::string take(const std::string &key) const
    {
        for (std::size_t i = 0; i < keys_.size(); ++i)
            if (keys_[i] == key)
                return rest_[i];
        bad("missing " + key);
    }
    std::vector<double> numbers(const std::string &key, std::size_t count) const
    {
        const std::string rest = take(key);
        std::vector<double> v;
        const char *p = rest.c_str();
        for (;;) {
            while (*p == ' ')
                ++p;
            if (*p == '\0')
                break;
            char *end = nullptr;
            errno = 0;
            const double x = std::strtod(p, &end);
            if (end == p || (*end != ' ' && *end != '\0'))
                bad("a value of " + key + " is not a number");
            v.push_back(x);
            p = end;
        }
        if (v.size() != count)
            bad(key + " holds " + std::to_string(v.size()) + " values, " + std::to_string(count) +
                " expected");
        return v;
    }
    double number(const std::string &key) const { return numbers(key, 1)[0]; }
    int integer(const std::string &key) const
    {
        const double v = number(key);
        if (!(v >= -2147483647.0 && v <= 2147483647.0) || v != std::floor(v))
            bad(key + " is not an integer");
        return static_cast<int>(v);
    }
    // A text field: "text.
    std::string text(const std::string &key) const
    {
        const std::string rest = take(key);
        if (rest.empty() || rest[0] != '"')
            bad(key + " is not a text");
        return rest.substr(1);
    }

private:
    std::string path_;
    std::vector<std::string> keys_, rest_;
};

}  // namespace

void write_multistart_starts(const std::string &folder,
                             const std::vector<std::vector<double>> &starts, double tol_con)
{
    if (starts.empty() || starts[0].empty())
        throw std::invalid_argument("multistart: starts must hold at least one start");
    std::ostringstream t;
    t << "tamri-multistart 1\ncount " << starts.size() << "\nn " << starts[0].size()
      << "\ntolcon " << number_text(tol_con) << "\n";
    for (std::size_t i = 0; i < starts.size(); ++i) {
        if (starts[i].size() != starts[0].size())
            throw std::invalid_argument("multistart: starts[" + std::to_string(i) +
                                        "] has another size than starts[0]");
        t << "start." << (i + 1) << numbers_text(starts[i]) << "\n";
    }
    t << "end\n";
    write_whole(path_in(folder, "starts.txt"), t.str());
}

void write_multistart_run(const std::string &folder, int start, const std::vector<double> &x0,
                          const solution &run)
{
    // A task that passed its 0-based array index would write a record no
    // gather reads, and the run would be lost without a word.
    if (start < 1)
        throw std::invalid_argument("multistart: start must be >= 1, the starts being "
                                    "numbered from 1 as in starts.txt (got " +
                                    std::to_string(start) + ")");
    std::ostringstream t;
    t << "tamri-multistart-run 1\nstart " << start << "\nn " << x0.size() << "\nx0"
      << numbers_text(x0) << "\nx" << numbers_text(run.x) << "\nfval " << number_text(run.f)
      << "\nexitflag " << static_cast<int>(run.exitflag) << "\noutput.iterations "
      << run.iterations << "\noutput.funcCount " << run.evaluations
      << "\noutput.constrviolation " << number_text(run.violation) << "\noutput.message \""
      << run.message << "\noutput.journalCount " << run.from_journal
      << "\noutput.computedCount " << run.computed << "\noutput.nonfiniteCount " << run.nonfinite
      << "\nend\n";
    write_whole(path_in(folder, "start-" + std::to_string(start) + ".result"), t.str());
}

gathered_multistart gather_multistart(const std::string &folder)
{
    gathered_multistart g;
    record_reader list(path_in(folder, "starts.txt"), "tamri-multistart 1");
    g.count = list.integer("count");
    const int n = list.integer("n");
    if (g.count < 1 || n < 1)
        list.bad("count and n must be >= 1");
    g.tol_con = list.number("tolcon");
    for (int i = 1; i <= g.count; ++i) {
        const std::string key = "start." + std::to_string(i);
        g.starts.push_back(list.numbers(key, static_cast<std::size_t>(n)));
    }
    std::vector<solution> runs;
    for (int i = 1; i <= g.count; ++i) {
        const std::string path = path_in(folder, "start-" + std::to_string(i) + ".result");
        if (!std::filesystem::exists(path)) {
            g.unfinished.push_back(i);
            continue;
        }
        record_reader r(path, "tamri-multistart-run 1");
        gathered_run run;
        run.start = r.integer("start");
        if (run.start != i || r.integer("n") != n)
            r.bad("not the record of start " + std::to_string(i) + " of " +
                  std::to_string(n) + " variables");
        run.x0 = r.numbers("x0", static_cast<std::size_t>(n));
        if (run.x0 != g.starts[static_cast<std::size_t>(i - 1)])
            r.bad("its x0 is not start " + std::to_string(i) + " of starts.txt");
        solution &s = run.run;
        s.x = r.numbers("x", static_cast<std::size_t>(n));
        s.f = r.number("fval");
        s.exitflag = static_cast<exit_flag>(r.integer("exitflag"));
        s.message = exit_message(s.exitflag);
        s.violation = r.number("output.constrviolation");
        s.feasible = std::isfinite(s.f) && std::isfinite(s.violation) && s.violation <= g.tol_con;
        s.evaluations = r.integer("output.funcCount");
        s.iterations = r.integer("output.iterations");
        s.from_journal = r.integer("output.journalCount");
        s.computed = r.integer("output.computedCount");
        s.nonfinite = r.integer("output.nonfiniteCount");
        run.text = r.text("output.message");
        runs.push_back(s);
        g.runs.push_back(std::move(run));
    }
    g.best = best_run(runs, g.tol_con);
    return g;
}

TAMRI_NAMESPACE_END
