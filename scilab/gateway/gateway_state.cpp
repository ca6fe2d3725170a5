// The gateway's module-level state. Nothing is set up at load time: the
// values below are static initial values only.
#include "eval_failure.h"
#include "gateway_internal.h"

namespace gateway {

cobyla_eval_fn current_callback = nullptr;
int fn_ref = 0;
int lhs = 0;
int rhs = 0;

eval_failure eval_failure_record;

}  // namespace gateway
