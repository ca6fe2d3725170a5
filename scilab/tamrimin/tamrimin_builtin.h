// The builtin behind the tamrimin macro, for the toolbox's module to
// register:
//
//   [x, fval, exitflag, output, lambda] = tamrimin_run(nout, nin, fun, x0,
//       A, b, Aeq, beq, lb, ub, nonlcon, options)
//
// nout and nin are the macro's argn(), the others tamrimin's arguments as
// the user gave them ([] for those not given). It reads and checks them
// with the messages a user reads, runs the problem and returns x shaped
// like x0, fval, exitflag, and the output struct and lambda when nout
// asks for them ([] otherwise).
#ifndef TAMRI_TAMRIMIN_BUILTIN_H
#define TAMRI_TAMRIMIN_BUILTIN_H

// Registers the builtin as the Scilab function `name`; false when it
// could not be.
bool register_tamrimin_run(const wchar_t *name);

// The builtin tamri_records (sci_tamri_records.cpp): the multi-start's
// files, for the tamrimultistart macros.
bool register_tamri_records(const wchar_t *name);

#endif
