// The multi-start's records as the front ends see them: a run's record
// with every output field the front end gave (gather_multistart() keeps
// only those the library knows), and the starts file. One reader and one
// writer of the format (multistart_records.cpp) for the library and for
// the interpreters' commands. Not installed.
#ifndef TAMRI_PROBLEM_MULTISTART_FORMAT_H
#define TAMRI_PROBLEM_MULTISTART_FORMAT_H

#include <string>
#include <utility>
#include <vector>

#include "tamri/cobyla.hpp"

TAMRI_NAMESPACE_BEGIN
namespace detail {

/* One field of a front end's output struct: numbers, or a text. */
struct record_field {
    std::string name;
    bool is_text = false;
    std::string text;
    std::vector<double> values;
};

/* A run as a front end returned it. */
struct run_record {
    int start = 0;  // from 1
    std::vector<double> x0, x;
    double fval = 0.0;
    int exitflag = 0;
    std::vector<record_field> output;  // in the front end's order

    /* The number of the field name, NaN when absent or not one number. */
    double number(const std::string &name) const;
};

/* What starts.txt holds. */
struct starts_record {
    int count = 0;
    int n = 0;
    double tol_con = 0.0;
    std::vector<std::vector<double>> starts;
    std::vector<double> x0;  // empty when the file records none
};

/* The record's text, numbers as %.17g (NaN, Inf, -Inf). */
std::string run_record_text(const run_record &run);

/* starts.txt of folder; std::runtime_error naming the file when it is
 * missing or not a whole record. */
starts_record read_starts_record(const std::string &folder);

/* The record of start i (from 1) of folder; false when it has none yet.
 * std::runtime_error naming the file when it is not a whole record, not
 * of start i, or of another start point than starts.txt's. */
bool read_run_record(const std::string &folder, const starts_record &list, int i,
                     run_record &run);

/* Path of start i's file of a kind ("result", "journal") in folder. */
std::string start_file(const std::string &folder, int i, const char *kind);

}  // namespace detail
TAMRI_NAMESPACE_END

#endif
