// The files of a multi-start run as a job array: starts.txt and one
// start-<i>.result per finished run, written by the Scilab and Octave
// commands (and write_multistart_*), read back by gather_multistart().
// Plain text, one item a line, numbers as %.17g so that they read back to
// the bit in every front end:
//
//   starts.txt                       start-<i>.result
//   tamri-multistart 1               tamri-multistart-run 1
//   count K                          start i
//   n N                              n N
//   tolcon T                         x0 N values
//   start 1 N values                 x N values
//   ...                              fval F
//   start K N values                 exitflag E
//   end                              constrviolation V
//                                    funcCount, iterations, journalCount,
//                                    computedCount, nonfiniteCount (one a line)
//                                    message the front end's sentence
//                                    end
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

// A record's lines, each "key rest"; refuses a file not ending in "end".
class record_reader {
public:
    record_reader(const std::string &path, const char *magic) : path_(path)
    {
        std::ifstream in(path, std::ios::binary);
        if (!in)
            throw std::runtime_error("multistart: cannot read " + path);
        std::string line;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            lines_.push_back(line);
        }
        if (lines_.empty() || lines_.front() != magic || lines_.back() != "end")
            bad("not a whole record");
        at_ = 1;
    }
    [[noreturn]] void bad(const std::string &why) const
    {
        throw std::runtime_error("multistart: " + path_ + ": " + why);
    }
    // The rest of the next line, which must start with key.
    std::string take(const std::string &key)
    {
        if (at_ >= lines_.size() - 1)
            bad("missing " + key);
        const std::string &line = lines_[at_++];
        if (line.compare(0, key.size(), key) != 0 ||
            (line.size() > key.size() && line[key.size()] != ' '))
            bad("expected " + key + " on line " + std::to_string(at_));
        return line.size() > key.size() ? line.substr(key.size() + 1) : std::string();
    }
    std::vector<double> numbers(const std::string &key, std::size_t count)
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
    double number(const std::string &key) { return numbers(key, 1)[0]; }
    int integer(const std::string &key)
    {
        const double v = number(key);
        if (!(v >= -2147483647.0 && v <= 2147483647.0) || v != std::floor(v))
            bad(key + " is not an integer");
        return static_cast<int>(v);
    }

private:
    std::string path_;
    std::vector<std::string> lines_;
    std::size_t at_ = 0;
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
            throw std::invalid_argument("multistart: start " + std::to_string(i) +
                                        " has another size than start 0");
        t << "start " << (i + 1) << numbers_text(starts[i]) << "\n";
    }
    t << "end\n";
    write_whole(path_in(folder, "starts.txt"), t.str());
}

void write_multistart_run(const std::string &folder, int start, const std::vector<double> &x0,
                          const solution &run)
{
    std::ostringstream t;
    t << "tamri-multistart-run 1\nstart " << start << "\nn " << x0.size() << "\nx0"
      << numbers_text(x0) << "\nx" << numbers_text(run.x) << "\nfval " << number_text(run.f)
      << "\nexitflag " << static_cast<int>(run.exitflag) << "\nconstrviolation "
      << number_text(run.violation) << "\nfuncCount " << run.evaluations << "\niterations "
      << run.iterations << "\njournalCount " << run.from_journal << "\ncomputedCount "
      << run.computed << "\nnonfiniteCount " << run.nonfinite << "\nmessage " << run.message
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
        const std::string key = "start " + std::to_string(i);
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
        s.violation = r.number("constrviolation");
        s.feasible = s.violation <= g.tol_con;
        s.evaluations = r.integer("funcCount");
        s.iterations = r.integer("iterations");
        s.from_journal = r.integer("journalCount");
        s.computed = r.integer("computedCount");
        s.nonfinite = r.integer("nonfiniteCount");
        run.text = r.take("message");
        runs.push_back(s);
        g.runs.push_back(std::move(run));
    }
    g.best = best_run(runs, g.tol_con);
    return g;
}

TAMRI_NAMESPACE_END
