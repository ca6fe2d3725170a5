// The evaluation journal's file format, version 3 (every number
// little-endian; a double as its IEEE 754 bits):
//
//   header   "TAMRIJNL" (8 bytes), u32 version = 3, u32 n,
//            u32 nonlinear, u32 nonlinear_eq, u32 rows of A,
//            u32 rows of A_eq, u32 header bytes,
//            u32 honor_bounds (0 or 1), u32 scaling (bit 0
//            scale_by_bounds, bit 1 scale_values), u32 algorithm
//            (solver_algorithm: 0 linear, 1 quadratic), f64 rho_initial, f64 rho_final, f64 start[n],
//            f64 lower[n] (-inf: none), f64 upper[n] (+inf: none),
//            f64 scale[n] (the scale factors; 1 when not scaled),
//            f64 A[rows * n], f64 b[rows], f64 A_eq[rows_eq * n],
//            f64 b_eq[rows_eq], u64 checksum of the bytes before it
//   records  u32 kind (1: values, 2: no values), u32 evaluation number
//            (1, 2, ...; a record without values has the number of the
//            evaluation it failed, which a later record repeats),
//            f64 x[n], then for kind 1: f64 f, f64 c[nonlinear],
//            f64 c_eq[nonlinear_eq]; u64 checksum of the record's bytes
//            before it
//
// The checksum is 64-bit FNV-1a. The header holds everything that decides
// which points the method asks for, but the callable: its values at the
// first point are in the first record, which a run compares with the
// values it computes there. Settings that only decide where the run stops
// or what it reports (max_evals, tol_con, check_values, the progress
// callable) are not part of it. Version 2 is version 3 without the
// algorithm, written by the linear method before there was another: such
// a journal is still read and appended to, by the linear method only.
// Not installed.
#ifndef TAMRI_JOURNAL_FORMAT_H
#define TAMRI_JOURNAL_FORMAT_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "problem/problem_layer.h"

TAMRI_NAMESPACE_BEGIN
namespace detail {
namespace journal_format {

constexpr char magic[8] = {'T', 'A', 'M', 'R', 'I', 'J', 'N', 'L'};
constexpr std::uint32_t version = 3;
constexpr std::uint32_t oldest_version = 2;  // the last without the algorithm
constexpr std::uint32_t kind_values = 1;
constexpr std::uint32_t kind_no_values = 2;

/* 64-bit FNV-1a, continued from h. */
inline std::uint64_t checksum(const unsigned char *bytes, std::size_t size,
                              std::uint64_t h = 14695981039346656037ULL) noexcept
{
    for (std::size_t i = 0; i < size; ++i) {
        h ^= bytes[i];
        h *= 1099511628211ULL;
    }
    return h;
}

inline void put_u32(unsigned char *out, std::uint32_t v) noexcept
{
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<unsigned char>(v >> (8 * i));
}

inline void put_u64(unsigned char *out, std::uint64_t v) noexcept
{
    for (int i = 0; i < 8; ++i)
        out[i] = static_cast<unsigned char>(v >> (8 * i));
}

inline void put_f64(unsigned char *out, double v) noexcept
{
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    put_u64(out, bits);
}

inline std::uint32_t get_u32(const unsigned char *in) noexcept
{
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<std::uint32_t>(in[i]) << (8 * i);
    return v;
}

inline std::uint64_t get_u64(const unsigned char *in) noexcept
{
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v |= static_cast<std::uint64_t>(in[i]) << (8 * i);
    return v;
}

inline double get_f64(const unsigned char *in) noexcept
{
    const std::uint64_t bits = get_u64(in);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

/* The bytes before the counts (magic and version), and before the first
 * value (the counts and the header size too). */
constexpr std::size_t identity_offset = sizeof magic + 4;
constexpr std::size_t counts_end = identity_offset + 6 * 4;

/* The format version of a file that begins with `found`; 0 when it
 * holds too little to say. */
inline std::uint32_t version_of(const unsigned char *found, std::size_t size) noexcept
{
    return size >= identity_offset ? get_u32(found + sizeof magic) : 0;
}

/* Why a file that begins with `found` is not a journal this library
 * reads; empty when its magic and version are right. */
inline std::string format_problem(const unsigned char *found, std::size_t size)
{
    if (size < sizeof magic || std::memcmp(found, magic, sizeof magic) != 0)
        return "it is not an evaluation journal";
    const std::uint32_t v = version_of(found, size);
    if (size >= identity_offset && (v < oldest_version || v > version))
        return "it has format version " + std::to_string(v) + "; this library reads versions " +
               std::to_string(oldest_version) + " to " + std::to_string(version);
    return "";
}

inline const char *algorithm_name(double code)
{
    return code == 0 ? "linear" : code == 1 ? "quadratic" : "unknown";
}

/* One field of the header: its name for messages, and where it lies. */
struct field {
    const char *name;
    journal_field id;
    std::size_t offset;  // in bytes from the start of the file
    std::size_t count;   // of u32 or f64 values
    bool is_u32;
};

/* Why a journal is refused: the sentence, and what differs. */
struct refusal {
    std::string reason;
    journal_difference difference;
};

/* The header that identifies a problem, and the layout of its fields. */
struct header {
    std::vector<unsigned char> bytes;
    std::vector<field> fields;  // after the magic, in file order
    std::uint32_t version = journal_format::version;
    std::uint32_t algorithm = 0;  // solver_algorithm
};

/* The header of problem p (checked by check_problem(), layout) solved
 * from start with opts, in format file_version (oldest_version only for
 * the linear method, which it does not name). */
inline header make_header(const problem &p, const constraint_layout &layout,
                          const std::vector<double> &start, const solve_options &opts,
                          std::uint32_t file_version = version)
{
    const std::size_t n = static_cast<std::size_t>(layout.n);
    const std::size_t rows = static_cast<std::size_t>(layout.rows);
    const std::size_t rows_eq = static_cast<std::size_t>(layout.rows_eq);
    header h;
    h.version = file_version;
    h.algorithm = static_cast<std::uint32_t>(opts.algorithm);
    const bool names_algorithm = file_version >= 3;
    std::size_t at = sizeof magic;
    using id = journal_field;
    auto add = [&](const char *name, journal_field field_id, std::size_t count, bool is_u32) {
        h.fields.push_back({name, field_id, at, count, is_u32});
        at += count * (is_u32 ? 4 : 8);
    };
    // The counts before the header size, which follows from them: a
    // journal of another size of problem is reported by the count. The
    // settings before the values they change (honor_bounds negates scale
    // factors), so that a difference is named by its cause.
    add("format version", id::none, 1, true);
    add("n", id::n, 1, true);
    add("nonlinear", id::nonlinear, 1, true);
    add("nonlinear_eq", id::nonlinear_eq, 1, true);
    add("rows of a", id::rows, 1, true);
    add("rows of a_eq", id::rows_eq, 1, true);
    add("header size", id::none, 1, true);
    add("honor_bounds", id::honor_bounds, 1, true);
    add("the scaling", id::scaling, 1, true);
    if (names_algorithm)
        add("the algorithm", id::algorithm, 1, true);
    add("rho_initial", id::rho_initial, 1, false);
    add("rho_final", id::rho_final, 1, false);
    add("the start point", id::start, n, false);
    add("lower", id::lower, n, false);
    add("upper", id::upper, n, false);
    add("the scale factor", id::scale, n, false);
    add("a", id::a, rows * n, false);
    add("b", id::b, rows, false);
    add("a_eq", id::a_eq, rows_eq * n, false);
    add("b_eq", id::b_eq, rows_eq, false);
    const std::size_t size = at + 8;

    h.bytes.assign(size, 0);
    unsigned char *out = h.bytes.data();
    std::memcpy(out, magic, sizeof magic);
    const std::uint32_t counts[] = {file_version,
                                    static_cast<std::uint32_t>(n),
                                    static_cast<std::uint32_t>(layout.nonlinear),
                                    static_cast<std::uint32_t>(layout.nonlinear_eq),
                                    static_cast<std::uint32_t>(rows),
                                    static_cast<std::uint32_t>(rows_eq),
                                    static_cast<std::uint32_t>(size),
                                    opts.honor_bounds ? 1u : 0u,
                                    (opts.scale_by_bounds ? 1u : 0u) |
                                        (opts.scale_values ? 2u : 0u),
                                    h.algorithm};
    const std::size_t u32_fields = names_algorithm ? 10 : 9;
    for (std::size_t k = 0; k < u32_fields; ++k)
        put_u32(out + h.fields[k].offset, counts[k]);
    auto put_all = [&](std::size_t k, const double *v, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i)
            put_f64(out + h.fields[k].offset + 8 * i, v[i]);
    };
    // The f64 fields, from the first.
    const std::size_t f = u32_fields;
    put_all(f, &opts.rho_initial, 1);
    put_all(f + 1, &opts.rho_final, 1);
    put_all(f + 2, start.data(), n);
    // Absent bounds are written as what they mean, so that no bounds and
    // infinite ones are the same problem; likewise the scale factors that
    // typical_x or the bounds give, not the settings that give them.
    std::vector<double> filled(n);
    auto put_or = [&](std::size_t k, const std::vector<double> &v, double absent) {
        if (v.empty()) {
            std::fill(filled.begin(), filled.end(), absent);
            put_all(k, filled.data(), n);
        } else {
            put_all(k, v.data(), n);
        }
    };
    put_or(f + 3, p.lower, -HUGE_VAL);
    put_or(f + 4, p.upper, HUGE_VAL);
    const std::vector<double> scale = scale_factors(p, opts, start);
    put_all(f + 5, scale.data(), n);
    put_all(f + 6, p.a.data(), rows * n);
    put_all(f + 7, p.b.data(), rows);
    put_all(f + 8, p.a_eq.data(), rows_eq * n);
    put_all(f + 9, p.b_eq.data(), rows_eq);
    put_u64(out + at, checksum(out, at));
    return h;
}

inline std::string number_text(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

/* Why the header `found` (the first bytes of a file) is not the expected
 * one: the first field that differs, or that the header is damaged. */
/* Whether the header at the start of `found` (size bytes, the magic and
 * version right) fails its own checksum: a header written whole whose
 * bytes changed since. False when the file ends before the header does
 * (cut short while it was created, which the caller says). */
inline bool header_damaged(const unsigned char *found, std::size_t size) noexcept
{
    if (size < counts_end)
        return false;
    const std::uint32_t header_size = get_u32(found + counts_end - 4);
    if (header_size < counts_end + 8)
        return true;
    if (header_size > size)
        return false;
    return checksum(found, header_size - 8) != get_u64(found + header_size - 8);
}

/* The header a journal that begins with `found` must have for this run:
 * in its own format when that is the older one and this run's method the
 * linear one, which wrote it; else in this library's. */
inline header expected_header(const problem &p, const constraint_layout &layout,
                              const std::vector<double> &start, const solve_options &opts,
                              const unsigned char *found, std::size_t size)
{
    const bool older = size >= sizeof magic && std::memcmp(found, magic, sizeof magic) == 0 &&
                       version_of(found, size) == oldest_version &&
                       opts.algorithm == solver_algorithm::linear;
    return make_header(p, layout, start, opts, older ? oldest_version : version);
}

inline refusal header_difference(const header &expected, const unsigned char *found,
                                 std::size_t size)
{
    const std::string wrong_format = format_problem(found, size);
    if (!wrong_format.empty())
        return {wrong_format, {}};
    // A damaged byte would otherwise read as a setting of another problem.
    if (header_damaged(found, size))
        return {"its header is damaged", {}};
    // A journal of the older format was written by the linear method.
    if (version_of(found, size) == oldest_version && expected.version != oldest_version) {
        journal_difference d;
        d.field = journal_field::algorithm;
        d.there = 0;
        d.here = expected.algorithm;
        return {std::string("it was written by another method: the algorithm is linear there, ") +
                    algorithm_name(d.here) + " here",
                d};
    }
    for (const field &f : expected.fields) {
        const std::size_t width = f.is_u32 ? 4 : 8;
        for (std::size_t i = 0; i < f.count; ++i) {
            const std::size_t at = f.offset + width * i;
            if (at + width > size)
                return {"its header is cut short", {}};
            const unsigned char *want = expected.bytes.data() + at;
            if (std::memcmp(found + at, want, width) == 0)
                continue;
            if (f.id == journal_field::none)
                return {"its header is damaged", {}};
            std::string what = f.name;
            const bool vector = f.id >= journal_field::start && f.id <= journal_field::b_eq;
            if (vector)
                what += " (entry " + std::to_string(i + 1) + ")";
            journal_difference d;
            d.field = f.id;
            d.entry = vector ? i + 1 : 0;
            d.there = f.is_u32 ? get_u32(found + at) : get_f64(found + at);
            d.here = f.is_u32 ? get_u32(want) : get_f64(want);
            if (f.id == journal_field::algorithm)
                return {std::string("it was written by another method: the algorithm is ") +
                            algorithm_name(d.there) + " there, " + algorithm_name(d.here) +
                            " here",
                        d};
            const std::string there =
                f.is_u32 ? std::to_string(get_u32(found + at)) : number_text(d.there);
            const std::string here = f.is_u32 ? std::to_string(get_u32(want)) : number_text(d.here);
            return {"it holds another problem: " + what + " is " + there + " there, " + here +
                        " here",
                    d};
        }
    }
    return {"its header is damaged", {}};
}

}  // namespace journal_format
}  // namespace detail
TAMRI_NAMESPACE_END

#endif
