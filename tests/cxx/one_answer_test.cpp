// tamri::solve on the shared table of problems (tests/one_answer): x, fval,
// exitflag and the evaluations, to the bit, as expected.txt records them
// for every front end. With TAMRI_ONE_ANSWER_WRITE set to a path the
// test writes there what it found, to record a deliberate change.
#include "tamri/cobyla.hpp"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#ifndef TAMRI_ONE_ANSWER_DIR
#error "TAMRI_ONE_ANSWER_DIR must name tests/one_answer"
#endif

namespace {

using evaluate_fn = void (*)(const double *x, double &f, double *c, double *c_eq);

// The functions of problems.txt, in the operations and order it states.
struct functions {
    evaluate_fn fn;
    int nonlinear, nonlinear_eq;
};

const std::map<std::string, functions> &known_functions()
{
    static const std::map<std::string, functions> table = {
        {"hs71",
         {[](const double *x, double &f, double *c, double *c_eq) {
              f = x[0] * x[3] * (x[0] + x[1] + x[2]) + x[2];
              c[0] = 25 - x[0] * x[1] * x[2] * x[3];
              c_eq[0] = x[0] * x[0] + x[1] * x[1] + x[2] * x[2] + x[3] * x[3] - 40;
          },
          1, 1}},
        {"hs21",
         {[](const double *x, double &f, double *, double *) {
              f = 0.01 * x[0] * x[0] + x[1] * x[1] - 100;
          },
          0, 0}},
        {"lp", {[](const double *x, double &f, double *, double *) { f = -x[0] - 2 * x[1]; }, 0, 0}},
        {"hs28",
         {[](const double *x, double &f, double *, double *) {
              f = (x[0] + x[1]) * (x[0] + x[1]) + (x[1] + x[2]) * (x[1] + x[2]);
          },
          0, 0}},
        {"disc",
         {[](const double *x, double &f, double *c, double *) {
              f = x[0] * x[1];
              c[0] = x[0] * x[0] + x[1] * x[1] - 1;
          },
          1, 0}},
        {"hs43",
         {[](const double *x, double &f, double *c, double *) {
              f = x[0] * x[0] + x[1] * x[1] + 2 * x[2] * x[2] + x[3] * x[3] - 5 * x[0] -
                  5 * x[1] - 21 * x[2] + 7 * x[3];
              c[0] = x[0] * x[0] + x[1] * x[1] + x[2] * x[2] + x[3] * x[3] + x[0] - x[1] + x[2] -
                     x[3] - 8;
              c[1] = x[0] * x[0] + 2 * x[1] * x[1] + x[2] * x[2] + 2 * x[3] * x[3] - x[0] - x[3] -
                     10;
              c[2] = 2 * x[0] * x[0] + x[1] * x[1] + x[2] * x[2] + 2 * x[0] - x[1] - x[3] - 5;
          },
          3, 0}},
    };
    return table;
}

std::string trimmed(const std::string &s)
{
    const std::size_t first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return "";
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

std::vector<std::string> fields(const std::string &line)
{
    std::vector<std::string> out;
    std::stringstream in(line);
    std::string field;
    while (std::getline(in, field, '|'))
        out.push_back(trimmed(field));
    if (!line.empty() && line.back() == '|')
        out.push_back("");
    return out;
}

// A field of numbers, rows separated by ';'; rows counts them.
std::vector<double> numbers(const std::string &field, std::size_t *rows = nullptr)
{
    std::vector<double> out;
    std::size_t count = field.empty() ? 0 : 1;
    std::string text = field;
    for (char &ch : text)
        if (ch == ';') {
            ch = ' ';
            ++count;
        }
    std::stringstream in(text);
    std::string word;
    while (in >> word) {
        char *end = nullptr;
        out.push_back(std::strtod(word.c_str(), &end));
        EXPECT_EQ(*end, '\0') << "not a number: " << word;
    }
    if (rows != nullptr)
        *rows = count;
    return out;
}

struct one_case {
    std::string name;
    functions fn;
    std::vector<double> x0;
    tamri::problem p;
    tamri::solve_options opts;
};

// tamrimin's options, as its macros hand them to tamri::solve.
void set_option(tamri::solve_options &opts, const std::string &name, const std::string &value)
{
    char *end = nullptr;
    const double v = std::strtod(value.c_str(), &end);
    const bool number = !value.empty() && *end == '\0';
    if (name == "TolX" && number)
        opts.rho_final = v;
    else if (name == "InitTrustRegionRadius" && number)
        opts.rho_initial = v;
    else if (name == "MaxFunEvals" && number)
        opts.max_evals = static_cast<int>(v);
    else if (name == "TolCon" && number)
        opts.tol_con = v;
    else if (name == "ObjectiveLimit" && number)
        opts.target_f = v;
    else if (name == "ScaleProblem" && (value == "none" || value == "bounds" ||
                                        value == "obj-and-constr")) {
        opts.scale_by_bounds = value != "none";
        opts.scale_values = value == "obj-and-constr";
    } else if (name == "AlwaysHonorConstraints" && (value == "bounds" || value == "none"))
        opts.honor_bounds = value == "bounds";
    else if (name == "Algorithm" && (value == "cobyla" || value == "quadratic"))
        opts.algorithm = value == "quadratic" ? tamri::solver_algorithm::quadratic
                                              : tamri::solver_algorithm::linear;
    else
        ADD_FAILURE() << "unknown option " << name << "=" << value;
}

std::vector<one_case> read_problems(const std::string &path)
{
    std::ifstream file(path);
    EXPECT_TRUE(file) << "cannot read " << path;
    std::vector<one_case> out;
    std::string line;
    while (std::getline(file, line)) {
        if (trimmed(line).empty() || trimmed(line)[0] == '#')
            continue;
        const std::vector<std::string> f = fields(line);
        if (f.size() != 10) {
            ADD_FAILURE() << "not 10 fields: " << line;
            continue;
        }
        one_case c;
        c.name = f[0];
        const auto fn = known_functions().find(f[1]);
        if (fn == known_functions().end()) {
            ADD_FAILURE() << "unknown functions " << f[1];
            continue;
        }
        c.fn = fn->second;
        c.x0 = numbers(f[2]);
        c.p.lower = numbers(f[3]);
        c.p.upper = numbers(f[4]);
        c.p.a = numbers(f[5]);
        c.p.b = numbers(f[6]);
        c.p.a_eq = numbers(f[7]);
        c.p.b_eq = numbers(f[8]);
        c.p.nonlinear = c.fn.nonlinear;
        c.p.nonlinear_eq = c.fn.nonlinear_eq;
        std::stringstream options(f[9]);
        std::string pair;
        while (options >> pair) {
            const std::size_t eq = pair.find('=');
            if (eq == std::string::npos)
                ADD_FAILURE() << c.name << ": not Name=value: " << pair;
            else
                set_option(c.opts, pair.substr(0, eq), pair.substr(eq + 1));
        }
        out.push_back(c);
    }
    return out;
}

std::string format(const char *spec, double v)
{
    char text[64];
    std::snprintf(text, sizeof text, spec, v);
    return text;
}

// The line of expected.txt for a run.
std::string answer_line(const std::string &name, const tamri::solution &s)
{
    std::string decimal, hex;
    for (double v : s.x) {
        decimal += (decimal.empty() ? "" : " ") + format("%.17g", v);
        hex += (hex.empty() ? "" : " ") + format("%a", v);
    }
    return name + " | " + std::to_string(tamri::to_int(s.exitflag)) + " | " +
           std::to_string(s.evaluations) + " | " + decimal + " | " + format("%.17g", s.f) +
           " | " + hex + " | " + format("%a", s.f);
}

const char *const answer_header =
    "# What tamri::solve gives for each case of problems.txt (tamrimin's options,\n"
    "# the library's defaults otherwise), one case a line, fields between \"|\":\n"
    "#\n"
    "#   name | exitflag | evaluations | x | fval | x | fval\n"
    "#\n"
    "# x and fval first with 17 significant digits, which read back to the same\n"
    "# bits, then as C's %a hexadecimal floats, the bits themselves. Written by\n"
    "# tests/cxx/one_answer_test.cpp with TAMRI_ONE_ANSWER_WRITE=<this file>.\n";

TEST(OneAnswer, SolveGivesTheRecordedBits)
{
    const std::string dir = TAMRI_ONE_ANSWER_DIR;
    const std::vector<one_case> cases = read_problems(dir + "/problems.txt");
    ASSERT_FALSE(cases.empty());

    std::map<std::string, std::string> expected;
    std::ifstream file(dir + "/expected.txt");
    std::string line;
    while (std::getline(file, line))
        if (!trimmed(line).empty() && trimmed(line)[0] != '#')
            expected[fields(line)[0]] = line;

    std::string written = answer_header;
    for (const one_case &c : cases) {
        SCOPED_TRACE(c.name);
        const tamri::solution s = tamri::solve(c.p, c.x0, c.fn.fn, c.opts);
        const std::string found = answer_line(c.name, s);
        written += found + "\n";
        EXPECT_EQ(found, expected[c.name]);
        // The decimal figures are the same bits as the hexadecimal ones.
        const std::vector<std::string> f = fields(found);
        EXPECT_EQ(numbers(f[3]), numbers(f[5]));
        EXPECT_EQ(numbers(f[4]), numbers(f[6]));
    }
    if (const char *out = std::getenv("TAMRI_ONE_ANSWER_WRITE")) {
        std::ofstream target(out);
        target << written;
        EXPECT_TRUE(target.good()) << "cannot write " << out;
    }
}

}  // namespace
