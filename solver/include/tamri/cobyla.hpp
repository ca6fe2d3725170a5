/*
 * tamri/cobyla.hpp - the whole C++17 interface of tamrisol, in one include:
 *
 *   tamri/solve.hpp       minimize() and solve(), their settings, outcomes,
 *                         exit flags, progress reports and checks
 *   tamri/journal.hpp     the evaluation journal: its errors and queries
 *   tamri/multistart.hpp  one problem from many starts, on threads or as
 *                         the tasks of a job array
 *
 * Each of them may be included alone; all include tamri/cobyla.h.
 */
#ifndef TAMRI_COBYLA_HPP
#define TAMRI_COBYLA_HPP

#include "solve.hpp"
#include "journal.hpp"
#include "multistart.hpp"

#endif
