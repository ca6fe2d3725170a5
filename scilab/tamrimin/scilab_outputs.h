// The front end's descriptions of output, lambda and optimValues built
// into Scilab structs.
#ifndef TAMRI_TAMRIMIN_SCILAB_OUTPUTS_H
#define TAMRI_TAMRIMIN_SCILAB_OUTPUTS_H

#include <vector>

#include "scilab_api.h"
#include "tamrimin_texts.h"

// A 1x1 struct with the fields in their order: a number a real scalar, a
// text a string, a column a real column ([] when it has no entry), empty
// [], a structure a struct of its own.
types::Struct *make_struct(const std::vector<tamri_frontend::out_field> &fields);

#endif
