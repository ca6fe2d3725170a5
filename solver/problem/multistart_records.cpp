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
#include "multistart_format.h"

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <limits>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>

#include <fcntl.h>
#ifdef _WIN32
#include <io.h>
#include <process.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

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

std::string this_host()
{
    char name[64] = "host";
#ifdef _WIN32
    DWORD size = sizeof name;
    if (!GetComputerNameA(name, &size))
        std::strcpy(name, "host");
#else
    if (gethostname(name, sizeof name - 1) != 0)
        std::strcpy(name, "host");
    name[sizeof name - 1] = '\0';
#endif
    // Only what is safe in a file name.
    std::string safe;
    for (const char *p = name; *p != '\0'; ++p)
        safe += (std::isalnum(static_cast<unsigned char>(*p)) || *p == '-') ? *p : '_';
    return safe;
}

long process_id()
{
#ifdef _WIN32
    return static_cast<long>(_getpid());
#else
    return static_cast<long>(getpid());
#endif
}

// A new file at path, opened for writing; null when the name is taken or
// cannot be made (errno says which).
std::FILE *create_exclusive(const std::string &path)
{
#ifdef _WIN32
    const int fd = _open(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, 0644);
    return fd < 0 ? nullptr : _fdopen(fd, "wb");
#else
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    return fd < 0 ? nullptr : fdopen(fd, "wb");
#endif
}

bool sync_file(std::FILE *file)
{
#ifdef _WIN32
    return _commit(_fileno(file)) == 0;
#else
    return ::fsync(fileno(file)) == 0;
#endif
}

// A name beside path that no other writer takes, on this machine or
// another sharing the folder (process ids repeat across nodes and PID
// namespaces): the host, the process, a counter and random bits.
std::string temporary_name(const std::string &path)
{
    static std::atomic<unsigned> counter{0};
    std::random_device random;
    char text[96];
    std::snprintf(text, sizeof text, ".part-%s-%ld-%u-%08x%08x", this_host().c_str(),
                  static_cast<long>(process_id()), counter.fetch_add(1),
                  static_cast<unsigned>(random()), static_cast<unsigned>(random()));
    return path + text;
}

// The temporary file made with O_EXCL, so that a name taken after all is
// never written by two.
std::string write_temporary(const std::string &path, const std::string &text)
{
    for (int attempt = 0;; ++attempt) {
        const std::string part = temporary_name(path);
        std::FILE *out = create_exclusive(part);
        if (out == nullptr) {
            if (errno == EEXIST && attempt < 8)
                continue;
            throw std::runtime_error("multistart: cannot write " + part + ": " +
                                     std::strerror(errno));
        }
        // On the disk before it gets its name: a node that fails after
        // the rename leaves the whole record, not an empty one.
        const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size() &&
                             std::fflush(out) == 0 && sync_file(out);
        const bool closed = std::fclose(out) == 0;
        if (!written || !closed) {
            std::remove(part.c_str());
            throw std::runtime_error("multistart: cannot write " + part);
        }
        return part;
    }
}

// The file's bytes, or false when it cannot be read.
bool read_text(const std::string &path, std::string &text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream all;
    all << in.rdbuf();
    text = all.str();
    return !in.bad();
}

}  // namespace

void write_multistart_record(const std::string &path, const std::string &text)
{
    // A file already whole and equal is left as it is: a reader that has
    // it open, or a writer renaming the same record, is not disturbed.
    std::string there;
    if (read_text(path, there) && there == text)
        return;
    const std::string part = write_temporary(path, text);
    std::error_code ec;
    std::filesystem::rename(part, path, ec);
    if (ec) {
        std::remove(part.c_str());
        throw std::runtime_error("multistart: cannot rename " + part + " to " + path + ": " +
                                 ec.message());
    }
}

namespace {

// A record's lines, each "key rest", looked up by key; refuses a file
// that does not start with its magic line and end with "end".
class record_reader {
public:
    record_reader(const std::string &path, const char *magic) : path_(path)
    {
        std::string text;
        if (!read_text(path, text))
            throw std::runtime_error("multistart: cannot read " + path);
        parse(text, magic);
    }
    static record_reader from_text(const std::string &label, const std::string &text,
                                   const char *magic)
    {
        record_reader r;
        r.path_ = label;
        r.parse(text, magic);
        return r;
    }
    const std::vector<std::string> &keys() const noexcept { return keys_; }
    bool has(const std::string &key) const
    {
        for (const std::string &k : keys_)
            if (k == key)
                return true;
        return false;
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
    // The numbers of key's line, as many as there are.
    std::vector<double> all_numbers(const std::string &key) const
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
            const double x = std::strtod(p, &end);
            if (end == p || (*end != ' ' && *end != '\0'))
                bad("a value of " + key + " is not a number");
            v.push_back(x);
            p = end;
        }
        return v;
    }
    std::vector<double> numbers(const std::string &key, std::size_t count) const
    {
        std::vector<double> v = all_numbers(key);
        if (v.size() != count)
            bad(key + " holds " + std::to_string(v.size()) + " values, " + std::to_string(count) +
                " expected");
        return v;
    }

private:
    record_reader() = default;
    void parse(const std::string &text, const char *magic)
    {
        std::istringstream in(text);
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

public:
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
    write_multistart_starts(folder, starts, tol_con, multistart_identity());
}

namespace {

// What tells two multi-starts apart in their starts files: every key of
// the one written here that the file there has as well (a file without
// x0, lb, ub or seed, as older writers made, is compared on the rest).
// Empty when they are the same multi-start.
std::string starts_difference(const std::string &path, const std::string &here_text)
{
    const std::string probe = path + ".here";
    record_reader there(path, "tamri-multistart 1");
    record_reader here = record_reader::from_text(probe, here_text, "tamri-multistart 1");
    for (const std::string &key : here.keys()) {
        if (!there.has(key))
            continue;
        const std::vector<double> a = there.all_numbers(key), b = here.all_numbers(key);
        if (a.size() != b.size() || (!a.empty() && std::memcmp(a.data(), b.data(),
                                                                sizeof(double) * a.size()) != 0))
            return key;
    }
    for (const std::string &key : there.keys())
        if (key.compare(0, 6, "start.") == 0 && !here.has(key))
            return "count";
    return std::string();
}

}  // namespace

void write_multistart_starts(const std::string &folder,
                             const std::vector<std::vector<double>> &starts, double tol_con,
                             const multistart_identity &identity)
{
    if (starts.empty() || starts[0].empty())
        throw std::invalid_argument("multistart: starts must hold at least one start");
    const std::size_t n = starts[0].size();
    const std::pair<const char *, const std::vector<double> *> vectors[] = {
        {"x0", &identity.x0}, {"lb", &identity.lower}, {"ub", &identity.upper}};
    for (const auto &v : vectors)
        if (!v.second->empty() && v.second->size() != n)
            throw std::invalid_argument(std::string("multistart: ") + v.first + " has " +
                                        std::to_string(v.second->size()) + " entries, " +
                                        std::to_string(n) + " expected (the starts' size)");
    std::ostringstream t;
    t << "tamri-multistart 1\ncount " << starts.size() << "\nn " << n << "\ntolcon "
      << number_text(tol_con) << "\n";
    for (const auto &v : vectors)
        if (!v.second->empty())
            t << v.first << numbers_text(*v.second) << "\n";
    if (!std::isnan(identity.seed))
        t << "seed " << number_text(identity.seed) << "\n";
    for (std::size_t i = 0; i < starts.size(); ++i) {
        if (starts[i].size() != n)
            throw std::invalid_argument("multistart: starts[" + std::to_string(i) +
                                        "] has another size than starts[0]");
        t << "start." << (i + 1) << numbers_text(starts[i]) << "\n";
    }
    t << "end\n";
    const std::string text = t.str();
    const std::string path = path_in(folder, "starts.txt");

    // The first writer's file stays; every later one must be the same
    // multi-start's. The file is put in place by a link, which fails
    // when another writer was first, so that none replaces another's.
    std::string there;
    if (!read_text(path, there)) {
        const std::string part = write_temporary(path, text);
        std::error_code ec;
        std::filesystem::create_hard_link(part, path, ec);
        if (ec && !std::filesystem::exists(path)) {
            // A file system without hard links: the rename is whole too.
            std::filesystem::rename(part, path, ec);
        }
        std::remove(part.c_str());
        if (ec && !std::filesystem::exists(path))
            throw std::runtime_error("multistart: cannot write " + path + ": " + ec.message());
        if (!read_text(path, there))
            throw std::runtime_error("multistart: cannot read " + path);
    }
    if (there == text)
        return;
    const std::string key = starts_difference(path, text);
    if (key.empty())
        return;
    throw std::runtime_error(
        "multistart: " + path + " holds the starts of another multi-start (its " + key +
        " differs from this one's): give each problem a folder of its own, or empty the "
        "folder to start this one afresh");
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
    detail::run_record r;
    r.start = start;
    r.x0 = x0;
    r.x = run.x;
    r.fval = run.f;
    r.exitflag = static_cast<int>(run.exitflag);
    auto number = [&](const char *name, double v) {
        detail::record_field f;
        f.name = name;
        f.values = {v};
        r.output.push_back(f);
    };
    number("iterations", run.iterations);
    number("funcCount", run.evaluations);
    number("constrviolation", run.violation);
    detail::record_field message;
    message.name = "message";
    message.is_text = true;
    message.text = run.message;
    r.output.push_back(message);
    number("journalCount", run.from_journal);
    number("computedCount", run.computed);
    number("nonfiniteCount", run.nonfinite);
    write_multistart_record(detail::start_file(folder, start, "result"),
                            detail::run_record_text(r));
}

namespace detail {

double run_record::number(const std::string &name) const
{
    for (const record_field &f : output)
        if (f.name == name)
            return !f.is_text && f.values.size() == 1
                       ? f.values[0]
                       : std::numeric_limits<double>::quiet_NaN();
    return std::numeric_limits<double>::quiet_NaN();
}

std::string start_file(const std::string &folder, int i, const char *kind)
{
    return path_in(folder, "start-" + std::to_string(i) + "." + kind);
}

std::string run_record_text(const run_record &run)
{
    std::ostringstream t;
    t << "tamri-multistart-run 1\nstart " << run.start << "\nn " << run.x0.size() << "\nx0"
      << numbers_text(run.x0) << "\nx" << numbers_text(run.x) << "\nfval "
      << number_text(run.fval) << "\nexitflag " << run.exitflag << "\n";
    for (const record_field &f : run.output) {
        // A line per field: a line end inside a text would cut it.
        if (f.is_text) {
            std::string text = f.text;
            for (char &c : text)
                if (c == '\n' || c == '\r')
                    c = ' ';
            t << "output." << f.name << " \"" << text << "\n";
        } else {
            t << "output." << f.name << numbers_text(f.values) << "\n";
        }
    }
    t << "end\n";
    return t.str();
}

starts_record read_starts_record(const std::string &folder)
{
    const std::string path = path_in(folder, "starts.txt");
    if (!std::filesystem::exists(path))
        throw std::runtime_error("multistart: " + path + " not found");
    record_reader list(path, "tamri-multistart 1");
    starts_record s;
    s.count = list.integer("count");
    s.n = list.integer("n");
    if (s.count < 1 || s.n < 1)
        list.bad("count and n must be >= 1");
    s.tol_con = list.number("tolcon");
    s.starts.reserve(static_cast<std::size_t>(s.count));
    for (int i = 1; i <= s.count; ++i)
        s.starts.push_back(list.numbers("start." + std::to_string(i),
                                        static_cast<std::size_t>(s.n)));
    if (list.has("x0"))
        s.x0 = list.numbers("x0", static_cast<std::size_t>(s.n));
    return s;
}

bool read_run_record(const std::string &folder, const starts_record &list, int i,
                     run_record &run)
{
    const std::string path = start_file(folder, i, "result");
    if (!std::filesystem::exists(path))
        return false;
    record_reader r(path, "tamri-multistart-run 1");
    const std::size_t n = static_cast<std::size_t>(list.n);
    run = run_record();
    run.start = r.integer("start");
    if (run.start != i || r.integer("n") != list.n)
        r.bad("not the record of start " + std::to_string(i) + " of " + std::to_string(n) +
              " variables");
    run.x0 = r.numbers("x0", n);
    if (run.x0 != list.starts[static_cast<std::size_t>(i - 1)])
        r.bad("its x0 is not start " + std::to_string(i) + " of starts.txt");
    run.x = r.numbers("x", n);
    run.fval = r.number("fval");
    run.exitflag = r.integer("exitflag");
    for (const std::string &key : r.keys()) {
        if (key.compare(0, 7, "output.") != 0)
            continue;
        record_field f;
        f.name = key.substr(7);
        const std::string rest = r.take(key);
        if (!rest.empty() && rest[0] == '"') {
            f.is_text = true;
            f.text = rest.substr(1);
        } else {
            f.values = r.all_numbers(key);
        }
        run.output.push_back(std::move(f));
    }
    // The fields that the multi-start's rules read.
    r.take("output.constrviolation");
    r.take("output.funcCount");
    return true;
}

}  // namespace detail

gathered_multistart gather_multistart(const std::string &folder)
{
    gathered_multistart g;
    const detail::starts_record list = detail::read_starts_record(folder);
    g.count = list.count;
    g.tol_con = list.tol_con;
    g.starts = list.starts;
    std::vector<solution> runs;
    for (int i = 1; i <= g.count; ++i) {
        detail::run_record r;
        if (!detail::read_run_record(folder, list, i, r)) {
            g.unfinished.push_back(i);
            continue;
        }
        gathered_run run;
        run.start = r.start;
        run.x0 = r.x0;
        solution &s = run.run;
        s.x = r.x;
        s.f = r.fval;
        s.exitflag = static_cast<exit_flag>(r.exitflag);
        s.message = exit_message(s.exitflag);
        s.violation = r.number("constrviolation");
        s.feasible = std::isfinite(s.f) && std::isfinite(s.violation) && s.violation <= g.tol_con;
        auto count = [&](const char *name) {
            const double v = r.number(name);
            if (!(v >= 0 && v <= 2147483647.0) || v != std::floor(v))
                throw std::runtime_error("multistart: " +
                                         detail::start_file(folder, i, "result") + ": output." +
                                         name + " is not an integer");
            return static_cast<int>(v);
        };
        s.evaluations = count("funcCount");
        s.iterations = count("iterations");
        s.from_journal = count("journalCount");
        s.computed = count("computedCount");
        s.nonfinite = count("nonfiniteCount");
        for (const detail::record_field &f : r.output)
            if (f.name == "message" && f.is_text)
                run.text = f.text;
        runs.push_back(s);
        g.runs.push_back(std::move(run));
    }
    g.best = best_run(runs, g.tol_con);
    return g;
}

TAMRI_NAMESPACE_END
