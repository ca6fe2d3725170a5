// A standalone host with the gateway loaded, and the functions and
// argument lists the gateway tests share.
#ifndef TAMRI_TESTS_GATEWAY_FIXTURE_H
#define TAMRI_TESTS_GATEWAY_FIXTURE_H

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "standalone_host.h"

namespace gwtest {

using standalone::CallResult;
using standalone::Function;
using standalone::Outcome;
using standalone::Value;

class GatewayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(host.load_interface(TAMRIGATE_LIBRARY, "tamrigate_", {"cobyla"}), "");
    }

    CallResult cobyla(std::vector<Value> args, int lhs = 3)
    {
        return host.call("cobyla", std::move(args), lhs);
    }

    standalone::Host host;
};

// The seven arguments of the command.
inline std::vector<Value> args(Value x0, Value f, double m, double max_evals = 2000,
                               double rho_initial = 0.5, double rho_final = 1e-6,
                               double verbosity = 0)
{
    return {std::move(x0), std::move(f), Value::scalar(m), Value::scalar(rho_initial),
            Value::scalar(rho_final), Value::scalar(verbosity), Value::scalar(max_evals)};
}

// An interpreter function of the point alone returning (f, c, stop).
template <class Body>
Value objective(Body body, int inputs = 1, int outputs = 3)
{
    return Value::fn(Function{inputs, outputs, [body](const std::vector<Value> &in) {
                                  return body(in.at(0).values);
                              }});
}

inline Outcome result(double f, Value c, double stop = 0)
{
    return Outcome::values({Value::scalar(f), std::move(c), Value::scalar(stop)});
}

// Sum of (x_i - i)^2 for i = 1..n, unconstrained: optimum at (1, 2, ...).
inline Value shifted_quadratic()
{
    return objective([](const std::vector<double> &x) {
        double f = 0;
        for (std::size_t i = 0; i < x.size(); ++i)
            f += (x[i] - double(i + 1)) * (x[i] - double(i + 1));
        return result(f, Value::empty());
    });
}

// x1*x2 subject to 1 - x1^2 - x2^2 >= 0: optimum -0.5 at +-(1/sqrt2, -1/sqrt2).
inline Value product_in_disc()
{
    return objective([](const std::vector<double> &x) {
        return result(x[0] * x[1], Value::scalar(1 - x[0] * x[0] - x[1] * x[1]));
    });
}

// -x1 - x2 with no constraint: every move along an axis improves it.
inline Value descending_plane()
{
    return objective([](const std::vector<double> &x) {
        return result(-x[0] - x[1], Value::empty());
    });
}

inline double output_scalar(const CallResult &r, std::size_t k)
{
    return r.outputs.at(k).values.at(0);
}

}  // namespace gwtest

#endif
