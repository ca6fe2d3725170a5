/*
 * host_api.h - what the gateway uses of the interpreter that loads it.
 *
 * The gateway is built against this header only, so the same sources run
 * on every back end of it: the standalone host of scilab/host/standalone
 * (tests) and the Scilab 6.1 module. Each back end defines every symbol
 * declared here; the gateway library leaves them undefined and takes them
 * from whichever back end loads it.
 *
 * Conventions (those of the interpreter's old Fortran-style interface):
 * - Functions whose names end in an underscore take every integer by
 *   address; those that take a string also take its length, by value, as
 *   a trailing argument.
 * - Variables are addressed by position: 1..Rhs are the command's
 *   arguments, Rhs+1 on are new variables.
 * - The api_scilab calls take pvApiCtx as their first argument and return
 *   an error record by value.
 *
 * Several calls are taken from Scilab 6.1 itself (marked "Scilab 6.1
 * exports this"): their signatures and the error record's layout are kept
 * binary compatible with what Scilab 6.1 exports. Do not change them.
 *
 * No visibility is given here: each back end chooses for its definitions
 * (the standalone host exports them, the Scilab module hides its own).
 */
#ifndef TAMRI_HOST_API_H
#define TAMRI_HOST_API_H

#ifdef __cplusplus
#include <cstddef>
extern "C" {
#else
#include <stddef.h>
#endif

/* ---- Interpreter state (LibScilab) ---------------------------------- */

/* The running command: Fin is its 1-based number in the interface's
 * gateway table (set by the host before it calls the interface entry),
 * Lhs the number of outputs requested, Rhs the number of arguments given.
 * The gateway may change Rhs for a while (the evaluation bridge does) but
 * gives it back. */
struct host_com {
    int Fin;
    int Lhs;
    int Rhs;
};
extern struct host_com com_;

/* Most outputs a command can return. */
#define HOST_MAX_LHS 3

/* Nbvars: number of variable positions in use (the host sets it to Rhs
 * when a command starts). LhsVar[k-1]: position of the variable returned
 * as output k, 0 for none; the host reads LhsVar[0..max(Lhs,1)-1] after
 * the command and returns nothing for a command that left an error. */
struct host_intersci {
    int Nbvars;
    int LhsVar[HOST_MAX_LHS];
};
extern struct host_intersci intersci_;

/* The interpreter's data area. A string fetched by getrhsvar_ with type
 * "c" at location L starts at stack_[L - 1] and ends with a NUL. */
extern char stack_[];

/* Checks the number of arguments (outputs): nonzero when
 * *min <= Rhs (Lhs) <= *max; otherwise the host raises its error naming
 * fname and returns 0, and the caller must return at once. */
int checkrhs_(char *fname, int *min, int *max, unsigned long fname_len);
int checklhs_(char *fname, int *min, int *max, unsigned long fname_len);

/* Fetches argument *position with a type code of one character:
 * "c" a string:  *m = 1, *n = its length in bytes, *l = location L in
 *                stack_ (see above);
 * "f" a function: *m = its number of outputs, *n = its number of inputs,
 *                *l = the host's reference to it (for scifunction_).
 * Returns nonzero on success; 0 when the argument cannot be fetched so
 * (the host may have raised an error then). type_len is 1. */
int getrhsvar_(int *position, char *type, int *m, int *n, int *l,
               unsigned long type_len);

/* Runs the function *fn_ref with *rhs inputs, taken from positions
 * *first, *first + 1, ... and leaves its *lhs outputs at positions
 * *first, *first + 1, ... (replacing what was there). Positions whose
 * output the function does not give keep what they held. Returns
 * nonzero on success, 0 when the function failed; the host's message for
 * the failure is then scifunction_message(). */
int scifunction_(int *first, int *fn_ref, int *lhs, int *rhs);

/* The host's message for the last failure of scifunction_ on this
 * thread, without a line end; "" when the host has none. Never null; the
 * text stays valid until the next scifunction_ call. */
const char *scifunction_message(void);

/* A command function of a gateway table: takes the command's name and
 * its length, returns 0. */
typedef int (*GatefuncS)(char *fname, int fname_len);

/* Runs the command function F for the command fname, as the host runs a
 * command of an interface library. Scilab 6.1 exports this. */
int sci_gateway(char *fname, GatefuncS F);

/* ---- api_scilab ------------------------------------------------------ */

/* The API context: its value is the first argument of every call below;
 * the interface entry stores the running command's name in its first
 * field. Defined by the back end. */
struct host_api_context {
    const char *command_name;
};
extern struct host_api_context *pvApiCtx;

/* Error record returned by every api_scilab call: code is nonzero on
 * error; message_count messages (most recent last) explain it. The
 * messages belong to the host. Same layout as Scilab 6.1's record. */
#define HOST_ERROR_MESSAGES 5
typedef struct host_error_record {
    int code;
    int message_count;
    char *messages[HOST_ERROR_MESSAGES];
} host_error_record;

/* Variable type codes returned by getVarType. */
#define HOST_TYPE_REAL_MATRIX 1
#define HOST_TYPE_STRING 10
#define HOST_TYPE_FUNCTION 13

/* The address of the variable at position. Scilab 6.1 exports this. */
host_error_record getVarAddressFromPosition(void *ctx, int position,
                                            int **address);

/* The type code of the variable at address. Scilab 6.1 exports this. */
host_error_record getVarType(void *ctx, int *address, int *type);

/* Rows, columns and the values (column by column) of the real matrix at
 * address; an error for any other variable. The values are the host's
 * storage. Scilab 6.1 exports this. */
host_error_record getMatrixOfDouble(void *ctx, int *address, int *rows,
                                    int *cols, double **values);

/* Makes a new real matrix of rows x cols at position (replacing what was
 * there) and gives its storage to fill. Scilab 6.1 exports this. */
host_error_record allocMatrixOfDouble(void *ctx, int position, int rows,
                                      int cols, double **values);

/* Makes a new real matrix at position holding a copy of rows x cols
 * values. Scilab 6.1 exports this. */
host_error_record createMatrixOfDouble(void *ctx, int position, int rows,
                                       int cols, const double *values);

/* Prints the messages of an error record (only the last one when
 * last_only is nonzero). Scilab 6.1 exports this. */
int printError(host_error_record *record, int last_only);

/* ---- output_stream --------------------------------------------------- */

/* Console output, printf semantics. Scilab 6.1 exports this. */
void sciprint(const char *fmt, ...);

/* Raises the error *code (the gateway uses 999) for the running command,
 * with no message of its own, and returns. */
int error_(int *code);

/* Raises the error code for the running command with a printf-formatted
 * message, and returns; the command's outputs are then dropped. Scilab
 * 6.1 exports this. */
int Scierror(int code, const char *fmt, ...);

/* ---- dynamic_link ---------------------------------------------------- */

/* An entry point of a compiled function linked into the host. */
typedef void (*host_entry_point)(void);

/* Looks up a compiled function linked into the host by its exact name:
 * returns >= 0 and stores its entry point when found, < 0 otherwise. */
int SearchInDynLinks(const char *name, host_entry_point *entry);

#ifdef __cplusplus
}  /* extern "C" */

static_assert(sizeof(host_error_record) == 8 + HOST_ERROR_MESSAGES * sizeof(char *),
              "host_error_record must keep the interpreter's layout");
static_assert(offsetof(host_error_record, messages) == 8,
              "host_error_record must keep the interpreter's layout");
#endif

#endif
