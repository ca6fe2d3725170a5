// The interpolation set of the quadratic method and its models.
//
// npt = 2n + 1 points y_k carry quadratic models of the objective and of
// each constraint. A model interpolates the values at the points; the
// freedom left (a quadratic has (n+1)(n+2)/2 coefficients) is fixed by
// making the change of its second derivative from the previous model as
// small as possible in the Frobenius norm. That correction D solves the
// saddle-point system
//     [A  X'] [lambda]   [r]        A_kl = ((y_k - b)'(y_l - b))^2 / 2,
//     [X  0 ] [c; g  ] = [0]        X = [1 ... 1; y_1 - b ... y_npt - b],
// r the old model's residuals at the points, D's Hessian being
// sum_k lambda_k (y_k - b)(y_k - b)'. The inverse H of that matrix W (N =
// npt + n + 1 rows) gives every correction at once, and its column t is
// the Lagrange function of point t, whose values judge the geometry.
#ifndef TAMRI_QUADRATIC_INTERPOLATION_H
#define TAMRI_QUADRATIC_INTERPOLATION_H

namespace tamri {
namespace quadratic {

// c + g'd + d'Gd / 2 around a reference point (the method's best point).
struct quadratic_model {
    double *c = nullptr;  // 1
    double *g = nullptr;  // n
    double *h = nullptr;  // n x n, symmetric
};

struct interpolation_set {
    int n = 0, npt = 0, size = 0;  // size = npt + n + 1
    double *points = nullptr;      // npt x n, absolute coordinates
    double *base = nullptr;        // n: where w and inverse are formed
    // W is formed from the offsets divided by their largest length, so
    // that its blocks (fourth powers, ones, first powers) are all of
    // order one at every radius; the models' corrections are scaled back.
    double scale = 1.0;
    double *offsets = nullptr;     // npt x n: (points - base) / scale
    double *gram = nullptr;        // npt x npt: offsets' inner products
    double *w = nullptr;           // size x size
    double *inverse = nullptr;     // size x size
    double *lu = nullptr;          // size x size scratch
    int *pivots = nullptr;         // size
    double *column = nullptr;      // size: the vector w(z) of a point z
    double *product = nullptr;     // size: inverse * column
    double *spare = nullptr;       // 2 size: scratch of replace_point
    double *inner = nullptr;       // npt: scratch of replace_point
    // The relative residual |W H e_t - e_t| of the last inverse formed
    // afresh: how far an update may drift before H is formed again.
    double accuracy = 0.0;
};

// Forms W for the points around base and inverts it: false when W is
// singular to working precision.
bool rebuild(interpolation_set &s, const double *base);

// column = w(z) in the scaled offsets (z - b) / scale, and product
// = H w(z): product[t] is the Lagrange function of point t at z.
void lagrange_values(interpolation_set &s, const double *z);

// Point t becomes z: W's row and column t change, and H follows by the
// rank-two update of its inverse (order size^2), checked on column t and
// formed again from W when rounding has spoilt it. False, with nothing
// changed, when the new set would be degenerate.
bool replace_point(interpolation_set &s, int t, const double *z);

// After lagrange_values(z): the ratio det W' / det W of the matrix with
// point t replaced by z, H_tt beta + tau_t^2 (tau_t = product[t], beta =
// |z - b|^4 / 2 - w(z)'H w(z)). Near zero: the set would be degenerate.
double replacement_ratio(const interpolation_set &s, const double *z, int t);

// The values of the Lagrange function of point t at x + beta (y_j - x)
// for every point j, x = point `from`, from the inner products of the
// offsets: out[j] for beta[j] (order npt per point, not npt n). linear
// (npt) is scratch.
void lagrange_along_lines(const interpolation_set &s, int t, int from, const double *beta,
                          double *out, double *linear);

// The value and gradient at z of the Lagrange function of point t.
double lagrange_value(const interpolation_set &s, int t, const double *z);
void lagrange_gradient(const interpolation_set &s, int t, const double *z, double *grad,
                       double *scratch);

// Adds to model (referred to the point reference) the least-Frobenius
// correction that removes residuals r (npt values) at the points:
// coefficients (size values) scratch.
void correct_model(const interpolation_set &s, quadratic_model &model, const double *reference,
                   const double *r, double *coefficients);
// The same for a single residual rt at point t.
void correct_model_at(const interpolation_set &s, quadratic_model &model,
                      const double *reference, int t, double rt, double *coefficients);

// The model's value at reference + d.
double model_value(const quadratic_model &model, int n, const double *d);
// grad_out = g + G d.
void model_gradient(const quadratic_model &model, int n, const double *d, double *grad_out);
// Moves the reference point by s (c and g follow; G stays).
void shift_model(quadratic_model &model, int n, const double *s, double *scratch);

}  // namespace quadratic
}  // namespace tamri

#endif
