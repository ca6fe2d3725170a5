// Every kernel path the machine supports gives the plain path's bits: the
// kernels one by one on awkward sizes and special values, and whole runs
// (the determinism test's problems and a few larger ones, whose products
// fill whole register tiles as well as remainders) compared trace for
// trace.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "method/kernels.h"
#include "problems.h"

// The library's internals under test.
using namespace tamri;

namespace {

// Lists the paths to compare against plain. On a machine without AVX2 the list is empty and the
// loops over it run no comparison.
std::vector<kernel_path> vector_paths()
{
    std::vector<kernel_path> paths;
    if (kernel_path_supported(kernel_path::avx2))
        paths.push_back(kernel_path::avx2);
    return paths;
}

// Labels failure messages. Any path other than avx2 prints as plain, so a further path needs its
// own case here and in the choice of kernel set in each test.
const char *name_of(kernel_path path)
{
    return path == kernel_path::avx2 ? "avx2" : "plain";
}

// Restores the automatic choice's path after a test forced one.
class kernel_paths : public ::testing::Test {
protected:
    // The path is a setting shared beyond one test. GoogleTest runs TearDown even after a failed
    // ASSERT has left the test body, so a forced path does not leak into later tests.
    void SetUp() override { saved_ = current_kernel_path(); }
    void TearDown() override { use_kernel_path(saved_); }

private:
    kernel_path saved_ = kernel_path::plain;
};

// Equal bit for bit, except that any NaN matches any NaN: which of two
// NaN operands an operation passes on follows the operand order the
// compiler picks, in every build alike, and a NaN never turns back into a
// number.
bool same_bits(const std::vector<double> &a, const std::vector<double> &b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Accepts NaNs with different payloads or signs, but a NaN against a number still fails
        // below.
        if (std::isnan(a[i]) && std::isnan(b[i]))
            continue;
        // Compares the representation because == would treat -0.0 and 0.0 as equal and so hide a
        // difference in the order or kind of operation.
        if (std::memcmp(&a[i], &b[i], sizeof(double)) != 0)
            return false;
    }
    return true;
}

// Values of mixed scale and sign, so that sums round differently in
// another order; every seventh entry of a special data set is one of the
// values where order and kind of operation show most (NaN, infinities,
// signed zeros, subnormals).
std::vector<double> test_data(std::size_t count, unsigned seed, bool special)
{
    static const double specials[] = {std::nan(""), INFINITY, -INFINITY, -0.0, 0.0,
                                      4.9e-324, -2.2e-308};
    std::vector<double> v(count);
    // The sequence depends only on the seed, so a failure repeats exactly. Adding 1 keeps seed 0
    // from starting at a zero state.
    std::uint64_t state = 0x9e3779b97f4a7c15ULL * (seed + 1);
    for (std::size_t i = 0; i < count; ++i) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        // Keeps the top 53 bits, as many as a double's significand holds, so the conversion is
        // exact and u lies in [0, 1).
        const double u = double(state >> 11) * 0x1.0p-53;
        // Powers of two from 2^-20 to 2^20, so values reach at most about half a million in
        // magnitude and small terms lose bits when added to large ones.
        const double scale = std::ldexp(1.0, int(state % 41) - 20);
        v[i] = (u - 0.5) * scale;
        // Replaces entries 3, 10, 17 and so on, so arrays shorter than four stay ordinary. The
        // generator has already advanced, and the other entries match those of the plain data set
        // with the same seed.
        if (special && i % 7 == 3)
            v[i] = specials[(state >> 5) % 7];
    }
    return v;
}

// Compares the matrix product kernels over sizes on both sides of multiples of four and eight,
// with depth running from an empty product to 300.
TEST_F(kernel_paths, products_match_plain)
{
    for (kernel_path path : vector_paths()) {
        // Stays null for a path without a kernel set here; vector_paths() offers only avx2, so the
        // calls below have a valid pointer.
        const kernel_set *fast = path == kernel_path::avx2 ? avx2_kernels : nullptr;
        for (bool special : {false, true}) {
            for (int rows : {1, 2, 3, 4, 5, 7, 8, 9, 12, 13, 17, 33}) {
                for (int cols : {1, 2, 3, 4, 5, 9}) {
                    for (int depth : {0, 1, 3, 8, 11, 40, 300}) {
                        // The leading dimensions exceed the used sizes, so a kernel that confuses
                        // a stride with a row count reads different data. Rows 4 and depth 3 give
                        // 6, 4 and 7. The extra one in ldb also keeps the buffers nonempty at
                        // depth 0.
                        const int lda = rows + 2, ldb = depth + 1, ldc = rows + 3;
                        const auto a = test_data(std::size_t(lda) * (depth + 1), 1, special);
                        const auto b = test_data(std::size_t(ldb) * cols, 2, special);
                        auto c0 = test_data(std::size_t(ldc) * cols, 3, special);
                        // Both runs start from the same nonzero contents, and whole buffers are
                        // compared, gap rows included, so a stray write into the padding of c
                        // shows up as well.
                        auto c1 = c0;
                        plain_kernels.product_add(rows, cols, depth, a.data(), lda, b.data(), ldb,
                                                  c0.data(), ldc);
                        fast->product_add(rows, cols, depth, a.data(), lda, b.data(), ldb,
                                          c1.data(), ldc);
                        // ASSERT leaves the test at the first mismatch, and the message names the
                        // size that produced it.
                        ASSERT_TRUE(same_bits(c0, c1))
                            << name_of(path) << " rows " << rows << " cols " << cols << " depth "
                            << depth << " special " << special;
                    }
                }
            }
        }
    }
}

// Compares the gradient kernels for each mix of rows and n, using n+1 columns of values and an n
// by n matrix.
TEST_F(kernel_paths, model_gradients_match_plain)
{
    for (kernel_path path : vector_paths()) {
        const kernel_set *fast = path == kernel_path::avx2 ? avx2_kernels : nullptr;
        for (bool special : {false, true}) {
            for (int rows : {1, 2, 3, 4, 5, 6, 8, 9, 11, 16, 21}) {
                for (int n : {1, 2, 3, 4, 5, 7, 13}) {
                    const int ldv = rows + 1;
                    const auto values = test_data(std::size_t(ldv) * (n + 1), 4, special);
                    const auto shift = test_data(std::size_t(rows), 5, special);
                    const auto inv = test_data(std::size_t(n) * n, 6, special);
                    // The common fill of 7.0 exposes an entry that one kernel writes and the other
                    // leaves alone. The scratch space is shared and not compared; the second call
                    // finds there what the first one left.
                    std::vector<double> g0(std::size_t(n) * rows, 7.0), g1 = g0, scratch(n);
                    plain_kernels.model_gradients(rows, n, values.data(), ldv, shift.data(),
                                                  inv.data(), g0.data(), scratch.data());
                    fast->model_gradients(rows, n, values.data(), ldv, shift.data(), inv.data(),
                                          g1.data(), scratch.data());
                    ASSERT_TRUE(same_bits(g0, g1)) << name_of(path) << " rows " << rows << " n "
                                                   << n << " special " << special;
                }
            }
        }
    }
}

// Covers three kernels on the same vectors: products with sums of magnitudes, subtracted products,
// and the plane rotation. The counts of columns step around multiples of four, and n = 0 checks
// empty vectors.
TEST_F(kernel_paths, scalar_products_and_rotations_match_plain)
{
    for (kernel_path path : vector_paths()) {
        const kernel_set *fast = path == kernel_path::avx2 ? avx2_kernels : nullptr;
        for (bool special : {false, true}) {
            for (int n : {0, 1, 3, 4, 5, 8, 15, 37}) {
                const auto y = test_data(std::size_t(n), 8, special);
                // Holds 21 columns, the largest count used, spaced n+1 apart so that a column
                // pointer is valid even when n is 0.
                const auto matrix = test_data(std::size_t(n + 1) * 21, 9, special);
                for (int count : {1, 2, 3, 4, 5, 7, 8, 9, 12, 17, 21}) {
                    // Columns in a scrambled order, as the active set picks them.
                    std::vector<const double *> cols(count);
                    // 5 and 21 have no common factor, so the columns picked are distinct: 0, 5,
                    // 10, 15, 20, 4 and so on. Their addresses are not evenly spaced, so a kernel
                    // cannot rely on a fixed stride.
                    for (int b = 0; b < count; ++b)
                        cols[b] = matrix.data() + std::size_t((b * 5) % 21) * (n + 1);
                    const auto s = test_data(std::size_t(count), 10, special);
                    const auto a = test_data(std::size_t(count), 11, false);
                    // Each kernel gets its own copy of the same starting sums, so both the old
                    // contents and the new terms enter the comparison.
                    auto s0 = s, a0 = a, s1 = s, a1 = a;
                    plain_kernels.dot_abs_many(cols.data(), count, y.data(), n, s0.data(),
                                               a0.data());
                    fast->dot_abs_many(cols.data(), count, y.data(), n, s1.data(), a1.data());
                    ASSERT_TRUE(same_bits(s0, s1) && same_bits(a0, a1))
                        << name_of(path) << " dot_abs n " << n << " count " << count;
                    // The sums were changed by the calls above and are reset, so that the second
                    // kernel pair is tested from known values.
                    s0 = s;
                    s1 = s;
                    plain_kernels.sub_dot_many(cols.data(), count, y.data(), n, s0.data());
                    fast->sub_dot_many(cols.data(), count, y.data(), n, s1.data());
                    ASSERT_TRUE(same_bits(s0, s1))
                        << name_of(path) << " sub_dot n " << n << " count " << count;
                }
                // The rotation works in place on both vectors, so each side needs its own pair.
                // The factors 0.6 and -0.8 have squares that add up to 1, and the negative one
                // brings in the sign handling.
                auto x0 = test_data(std::size_t(n), 12, special), y0 = y;
                auto x1 = x0, y1 = y0;
                plain_kernels.plane_rotation(x0.data(), y0.data(), 0.6, -0.8, n);
                fast->plane_rotation(x1.data(), y1.data(), 0.6, -0.8, n);
                ASSERT_TRUE(same_bits(x0, x1) && same_bits(y0, y1))
                    << name_of(path) << " rotation n " << n;
            }
        }
    }
}

// Checks the kernel that may update y and returns a product along with a sum of magnitudes,
// comparing all three results.
TEST_F(kernel_paths, multiplier_products_match_plain)
{
    for (kernel_path path : vector_paths()) {
        const kernel_set *fast = path == kernel_path::avx2 ? avx2_kernels : nullptr;
        for (bool special : {false, true}) {
            for (int n : {0, 1, 3, 4, 5, 8, 15, 37}) {
                const auto y = test_data(std::size_t(n), 20, special);
                const auto g = test_data(std::size_t(n), 21, special);
                const auto x = test_data(std::size_t(n), 22, special);
                for (bool update : {false, true}) {
                    auto y0 = y, y1 = y;
                    double abs0 = 0.0, abs1 = 0.0;
                    // A null g selects the form without the update, so both forms are run for each
                    // length.
                    const double *gg = update ? g.data() : nullptr;
                    const double s0 =
                        plain_kernels.sub_scaled_dot_abs(y0.data(), 0.75, gg, x.data(), n, &abs0);
                    const double s1 =
                        fast->sub_scaled_dot_abs(y1.data(), 0.75, gg, x.data(), n, &abs1);
                    // Packing the two scalars into vectors lets same_bits apply its NaN rule to
                    // them.
                    const std::vector<double> out0 = {s0, abs0}, out1 = {s1, abs1};
                    ASSERT_TRUE(same_bits(out0, out1) && same_bits(y0, y1))
                        << name_of(path) << " n " << n << " update " << update << " special "
                        << special;
                }
            }
        }
    }
}

// Compares whole sequences of rotations over the columns of one matrix, including sequences
// interrupted by columns to skip.
TEST_F(kernel_paths, rotation_sweeps_match_plain)
{
    for (kernel_path path : vector_paths()) {
        const kernel_set *fast = path == kernel_path::avx2 ? avx2_kernels : nullptr;
        for (bool special : {false, true}) {
            for (int n : {1, 3, 4, 7, 16, 21, 37}) {
                for (int count : {1, 2, 3, 9, 33}) {
                    // Two padding rows per column take part in the comparison, so a write past row
                    // n is noticed.
                    const int ld = n + 2;
                    auto m0 = test_data(std::size_t(ld) * count, 14, special), m1 = m0;
                    const auto c = test_data(std::size_t(count), 15, special);
                    const auto e = test_data(std::size_t(count), 16, false);
                    // Runs of rotations and gaps, as the chain of factors leaves them.
                    bool rotate[33];
                    // One flag in five is false, and n shifts where: for n = 1 the gaps fall at q
                    // = 2, 7, 12. The array holds 33 flags, the largest count in the loop, and
                    // must grow with it.
                    for (int q = 0; q < count; ++q)
                        rotate[q] = (q * 7 + n) % 5 != 0;
                    plain_kernels.rotation_sweep(m0.data(), ld, count, c.data(), e.data(), rotate,
                                                 n);
                    fast->rotation_sweep(m1.data(), ld, count, c.data(), e.data(), rotate, n);
                    ASSERT_TRUE(same_bits(m0, m1))
                        << name_of(path) << " sweep n " << n << " count " << count
                        << " special " << special;
                }
            }
        }
    }
}

// Compares the largest magnitude and the separate NaN flag, from an empty array up to lengths with
// a remainder after full blocks, such as 67.
TEST_F(kernel_paths, largest_magnitude_and_nan_match_plain)
{
    for (kernel_path path : vector_paths()) {
        const kernel_set *fast = path == kernel_path::avx2 ? avx2_kernels : nullptr;
        for (bool special : {false, true}) {
            for (int count : {0, 1, 3, 4, 5, 9, 64, 67}) {
                const auto v = test_data(std::size_t(count), 13, special);
                bool nan0 = false, nan1 = false;
                const double m0 = plain_kernels.max_abs(v.data(), count, &nan0);
                const double m1 = fast->max_abs(v.data(), count, &nan1);
                // The flags are compared on their own because the returned magnitudes alone might
                // not tell whether a NaN was met.
                ASSERT_EQ(nan0, nan1) << name_of(path) << " count " << count;
                ASSERT_TRUE(same_bits({m0}, {m1})) << name_of(path) << " count " << count;
            }
        }
    }
}

// Larger problems for the whole-run comparison: a linear objective on
// discs of pairs of variables (the benchmark's kind) and a quadratic
// under one plane.
template <int N>
void discs(int, const double *x, double *f, double *con)
{
    // Each constraint is positive inside the unit disc of its pair and zero on the circle, as at
    // (0.6, 0.8). For odd N the last variable has no partner and appears in the objective only.
    double sum = 0.0;
    for (int i = 0; i < N; ++i)
        sum += x[i];
    *f = sum;
    for (int k = 0; k < N / 2; ++k)
        con[k] = 1.0 - x[2 * k] * x[2 * k] - x[2 * k + 1] * x[2 * k + 1];
}

// A quadratic with weights cycling through 1 to 5 and its lowest point at all ones. There the
// constraint value is 0.5 * N - N, or -22.5 for N = 45, so the plane cuts that point off.
template <int N>
void weighted_plane(int, const double *x, double *f, double *con)
{
    double sum = 0.0;
    *f = 0.0;
    for (int i = 0; i < N; ++i) {
        *f += double(i % 5 + 1) * (x[i] - 1.0) * (x[i] - 1.0);
        sum += x[i];
    }
    con[0] = 0.5 * N - sum;
}

// Extends the shared problem list. The second number of each entry has to match the constraint
// values its function writes: 12 for 24 variables, 18 for 37, and one for the plane.
std::vector<robust::problem> all_problems()
{
    std::vector<robust::problem> list = robust::problems();
    list.push_back({"discs_24", 24, 12, std::vector<double>(24, 0.0), 0.5, 1e-4, 0, 900,
                    discs<24>, 0});
    list.push_back({"discs_37", 37, 18, std::vector<double>(37, 0.0), 0.5, 1e-4, 0, 700,
                    discs<37>, 0});
    list.push_back({"weighted_plane_45", 45, 1, std::vector<double>(45, 0.0), 0.5, 1e-4, 0, 600,
                    weighted_plane<45>, 0});
    return list;
}

// Runs the complete solver on each problem and compares the recorded traces as strings, so a
// difference in one kernel that only matters in combination is caught too.
TEST_F(kernel_paths, traces_match_plain)
{
    ASSERT_TRUE(use_kernel_path(kernel_path::plain));
    const std::vector<robust::problem> list = all_problems();
    std::vector<std::string> plain;
    // The plain traces are collected once, before another path is selected, and serve as the
    // expected values for all paths.
    for (const robust::problem &p : list)
        plain.push_back(robust::trace_of(p));
    for (kernel_path path : vector_paths()) {
        ASSERT_TRUE(use_kernel_path(path));
        // Confirms that the switch took effect; otherwise plain runs would be compared with
        // themselves.
        ASSERT_EQ(current_kernel_path(), path);
        // EXPECT rather than ASSERT, so one differing problem does not hide the others.
        for (std::size_t i = 0; i < list.size(); ++i)
            EXPECT_EQ(robust::trace_of(list[i]), plain[i])
                << list[i].name << " on the " << name_of(path) << " path";
    }
}

// Plain is the baseline of the other tests, so selecting it has to succeed on any machine.
TEST_F(kernel_paths, plain_is_always_supported)
{
    EXPECT_TRUE(kernel_path_supported(kernel_path::plain));
    EXPECT_TRUE(use_kernel_path(kernel_path::plain));
    EXPECT_EQ(current_kernel_path(), kernel_path::plain);
#if !defined(__x86_64__)
    // Off x86-64 a request for AVX2 must be refused and must leave the current path as it was. On
    // x86-64 the answer depends on the processor, so nothing is asserted there.
    EXPECT_FALSE(kernel_path_supported(kernel_path::avx2));
    EXPECT_FALSE(use_kernel_path(kernel_path::avx2));
    EXPECT_EQ(current_kernel_path(), kernel_path::plain);
#endif
}

}  // namespace
