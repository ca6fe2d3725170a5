// Counts the calls of the global operator new in the test binary.
#ifndef TAMRI_COUNTING_NEW_H
#define TAMRI_COUNTING_NEW_H

namespace counting_new {

long allocations();

}  // namespace counting_new

#endif
