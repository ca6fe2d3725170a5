// The builtin behind the tamrimin macro, for the toolbox's module to
// register:
//
//   [x, fval, exitflag, counts, message] = tamrimin_run(fun, fun_args, x0,
//       lb, ub, A, b, Aeq, beq, nonlcon, nonlcon_args, settings, typical_x,
//       output_fcns, plot_fcns)
//
// fun and nonlcon are functions (nonlcon may be []), their extra
// arguments lists; x0 a real matrix; lb, ub empty or n entries; A, Aeq
// matrices of n columns with b, beq one entry per row; settings the row
// [rho_initial, rho_final, max_evals, tol_con, check_values, display,
// scaling, radius_given, honor_bounds] (display: 0 off, 1 notify, 2
// final, 3 iter; scaling: 0 none, 1 by the bounds, 2 the objective and
// constraints; radius_given: InitTrustRegionRadius was set;
// honor_bounds: AlwaysHonorConstraints "bounds"); typical_x empty or n
// entries; output_fcns and plot_fcns lists of functions. Returns x shaped
// like x0, the objective and exit flag, counts = [evaluations,
// violation, from the journal, computed, with non-finite values,
// iterations] and the
// verdict's sentence. The macro checks all of this
// first, with the messages a user reads; the builtin checks again.
#ifndef TAMRI_TAMRIMIN_BUILTIN_H
#define TAMRI_TAMRIMIN_BUILTIN_H

// Registers the builtin as the Scilab function `name`; false when it
// could not be.
bool register_tamrimin_run(const wchar_t *name);

// The builtin tamri_records (sci_tamri_records.cpp): the multi-start's
// files, for the tamrimultistart macros.
bool register_tamri_records(const wchar_t *name);

#endif
