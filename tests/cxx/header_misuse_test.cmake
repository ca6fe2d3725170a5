# A user's translation unit that includes the public headers wrongly fails
# at once with a message that says what to do, not deep inside a header.
# Run with cmake -P. Inputs: CXX (the compiler), INCLUDE_DIR (the public
# headers' folder), WORK_DIR.
file(MAKE_DIRECTORY ${WORK_DIR})
# name | standard | the lines of the translation unit (" + " between) | the message expected
set(cases
  "cxx14|-std=c++14|#include <tamri/cobyla.hpp>|needs C++17 or later"
  "cxx11|-std=c++11|#include <tamri/cobyla.hpp>|needs C++17 or later"
  "solve_cxx14|-std=c++14|#include <tamri/solve.hpp>|needs C++17 or later"
  "journal_cxx14|-std=c++14|#include <tamri/journal.hpp>|needs C++17 or later"
  "multistart_cxx14|-std=c++14|#include <tamri/multistart.hpp>|needs C++17 or later")
set(wrong "")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 name)
  list(GET fields 1 standard)
  list(GET fields 2 lines)
  list(GET fields 3 expected)
  string(REPLACE " + " "\n" text "${lines}")
  set(source ${WORK_DIR}/${name}.cpp)
  file(WRITE ${source} "${text}\nint main() { return 0; }\n")
  execute_process(COMMAND ${CXX} ${standard} -fsyntax-only -I${INCLUDE_DIR} ${source}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(rc EQUAL 0)
    string(APPEND wrong "${name}: compiled\n")
  else()
    string(FIND "${err}" "${expected}" at)
  endif()
  if(NOT rc EQUAL 0 AND at EQUAL -1)
    string(APPEND wrong "${name}: no \"${expected}\" in\n${err}\n")
  endif()
endforeach()
# Each header alone, twice, the C++ parts in any order after the umbrella,
# and the C and C++ headers in either order in a unit that calls the C
# entry and the C++ one side by side, compile.
file(WRITE ${WORK_DIR}/alone.cpp "#include <tamri/cobyla.hpp>\n#include <tamri/cobyla.hpp>\nint main() { return 0; }\n")
file(WRITE ${WORK_DIR}/c_alone.cpp "#include <tamri/cobyla.h>\n#include <tamri/cobyla.h>\nint main() { return 0; }\n")
set(alone_sources alone.cpp c_alone.cpp)
foreach(part solve journal multistart)
  file(WRITE ${WORK_DIR}/${part}_alone.cpp
    "#include <tamri/${part}.hpp>\n#include <tamri/${part}.hpp>\nint main() { return 0; }\n")
  list(APPEND alone_sources ${part}_alone.cpp)
endforeach()
# What each part holds compiles from that part alone.
file(WRITE ${WORK_DIR}/journal_uses.cpp "#include <tamri/journal.hpp>
int main() {
    tamri::journal_size size = tamri::journal_problem_size(\"none\");
    tamri::solve_options opts;
    opts.journal = \"none\";
    try { tamri::check_journal(\"none\", tamri::problem{}, {1.0}, opts); }
    catch (const tamri::journal_error &e) { return e.difference().field == tamri::journal_field::none; }
    return size.known ? 1 : 0;
}
")
file(WRITE ${WORK_DIR}/multistart_uses.cpp "#include <tamri/multistart.hpp>
int main() {
    auto starts = tamri::start_points({0.0}, {1.0}, 4, 1);
    tamri::multistart_result r = tamri::multistart(tamri::problem{}, starts,
        [](const double *y, double &f, double *, double *) { f = y[0] * y[0]; });
    tamri::gathered_multistart g;
    return r.best + g.count;
}
")
list(APPEND alone_sources journal_uses.cpp multistart_uses.cpp)
set(both_body "static int eval(int, int, double *x, double *f, double *, void *) { *f = x[0] * x[0]; return 0; }
int main() {
    double x[1] = {1.0};
    int evals = 100;
    int code = cobyla(1, 0, x, 0.5, 1e-6, 0, &evals, eval, nullptr);
    tamri::solution s = tamri::solve(tamri::problem{}, {1.0},
        [](const double *y, double &f, double *, double *) { f = y[0] * y[0]; });
    return code == COBYLA_NORMAL_RETURN && s.usable() ? 0 : 1;
}
")
file(WRITE ${WORK_DIR}/c_first.cpp "#include <tamri/cobyla.h>\n#include <tamri/cobyla.hpp>\n${both_body}")
file(WRITE ${WORK_DIR}/cxx_first.cpp "#include <tamri/cobyla.hpp>\n#include <tamri/cobyla.h>\n${both_body}")
foreach(source ${alone_sources} c_first.cpp cxx_first.cpp)
  execute_process(COMMAND ${CXX} -std=c++17 -fsyntax-only -I${INCLUDE_DIR} ${WORK_DIR}/${source}
    RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    string(APPEND wrong "${source}: failed\n${err}\n")
  endif()
endforeach()
if(NOT wrong STREQUAL "")
  message(FATAL_ERROR "${wrong}")
endif()
