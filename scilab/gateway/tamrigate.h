/*
 * tamrigate.h - the interpreter gateway of the cobyla command.
 *
 * The interpreter loads the gateway library, looks up tamrigate_ and calls
 * it with Fin set, once per invocation of a command of its table (only
 * "cobyla"). The gateway is built against scilab/host/host_api.h alone, so the
 * same code runs on every back end of the host interface.
 */
#ifndef TAMRI_TAMRIGATE_H
#define TAMRI_TAMRIGATE_H

#include "tamri/cobyla.h"

#define TAMRIGATE_API __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

/* What the evaluation bridge needs to run the user's interpreter
 * function; filled by sci_cobyla, handed to every callback as user_data
 * (compiled ones included). */
typedef struct bridge_context {
    int fn_ref;    /* the host's reference to the function */
    int lhs;       /* its number of outputs */
    int rhs;       /* its number of inputs */
    int stack_pos; /* position where the bridge puts the point: Rhs + 1 */
} bridge_context;

/* A row of a table of compiled evaluation functions. Tables are sorted
 * by name in ascending unsigned byte order and end with a null name. */
typedef struct compiled_fn_entry {
    const char *name;
    cobyla_eval_fn entry;
} compiled_fn_entry;

/* The interface entry: runs the command number Fin of the gateway table.
 * Returns 0. */
TAMRIGATE_API int tamrigate_(void);

/* The command cobyla(x0, f, m, rho_initial, rho_final, verbosity,
 * max_evals) returning [x_opt, res, nfvals]. fname is the command's name
 * (used in the checks and messages); fname_len is ignored. Returns 0;
 * failures are reported through the host. */
TAMRIGATE_API int sci_cobyla(char *fname, int fname_len);

/* Resolves the function argument at position: an interpreter function
 * gives interpreter_fn and stores the host's reference and counts through
 * fn_ref, lhs and rhs; a string names a compiled function, looked up
 * first in table, then among the host's dynamic links (the name ends at
 * its first blank; at most 63 bytes are used). name is used only in the
 * message for an argument of the wrong type. Returns null on failure,
 * after reporting it through the host. */
TAMRIGATE_API cobyla_eval_fn GetFunctionPtr(const char *name, int position,
                                            const compiled_fn_entry *table,
                                            cobyla_eval_fn interpreter_fn,
                                            int *fn_ref, int *lhs, int *rhs);

#ifdef __cplusplus
}
#endif

#endif
