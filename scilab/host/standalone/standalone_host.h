// standalone_host.h - an in-process interpreter behind the host interface
// of host_api.h, for running the gateway without Scilab.
//
// It keeps numbered variable positions holding real matrices, strings and
// functions; runs interpreter functions that are C++ callables with
// declared numbers of inputs and outputs (and that may fail with a
// message); keeps a registry of "dynamically linked" compiled functions;
// prints through the console library (so console output is captured per
// call); and runs a command as the interpreter does: it loads the
// interface library by name, looks up its entry, sets Fin, Rhs and Lhs,
// calls it and collects the outputs that LhsVar names.
//
// One Host at a time: the host interface is a set of C globals.
#ifndef TAMRI_STANDALONE_HOST_H
#define TAMRI_STANDALONE_HOST_H

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace standalone {

struct Function;

// A value of the interpreter.
struct Value {
    enum class Kind { real, string, function };
    Kind kind = Kind::real;
    int rows = 0;
    int cols = 0;
    std::vector<double> values;  // real: column by column
    std::string text;            // string
    std::shared_ptr<const Function> function;

    static Value real(int rows, int cols, std::vector<double> values);
    static Value scalar(double v);
    static Value row(std::vector<double> v);
    static Value column(std::vector<double> v);
    static Value empty();
    static Value str(std::string text);
    static Value fn(Function f);
};

// Same kind and content; NaNs compare equal to NaNs, values bit for bit
// otherwise (so -0 differs from 0).
bool operator==(const Value &a, const Value &b);
inline bool operator!=(const Value &a, const Value &b) { return !(a == b); }
std::ostream &operator<<(std::ostream &out, const Value &v);

// What an interpreter function gives back: its outputs, or a failure
// with the interpreter's message.
struct Outcome {
    bool ok = true;
    std::vector<Value> outputs;
    std::string message;

    static Outcome values(std::vector<Value> outputs);
    static Outcome failure(std::string message);
};

// An interpreter function. It is called with as many inputs as the
// caller passes (normally `inputs`); giving fewer outputs than the caller
// asks for is a failure, as in the interpreter.
struct Function {
    int inputs = 1;
    int outputs = 3;
    std::function<Outcome(const std::vector<Value> &in)> body;
};

// One scifunction_ call as the host saw it.
struct FunctionCallRecord {
    int first;        // first position of inputs and outputs
    int lhs;          // outputs asked for
    int rhs;          // inputs passed
    int host_rhs;     // the host's Rhs and Nbvars during the call
    int host_nbvars;
    std::vector<Value> inputs;
};

// What one command (or frame) left behind.
struct CallResult {
    bool raised = false;        // an error was raised (error_, Scierror, checks)
    int error_code = 0;         // the first one raised
    std::string error_message;  // its message ("" for error_)
    std::vector<Value> outputs; // outputs 1.. that LhsVar names, none on error
    std::vector<int> lhsvar;    // LhsVar(1..3) as the command left them
    std::string console;        // everything printed during the call
    std::vector<Value> arguments_after;  // the arguments as the call left them
    int rhs_after = 0;          // Rhs and Nbvars when the entry returned
    int nbvars_after = 0;
    std::string command_name;   // what the entry stored in the API context
    int variable_reads = 0;     // positions looked up (addresses, getrhsvar_)
};

class Host {
public:
    Host();
    ~Host();
    Host(const Host &) = delete;
    Host &operator=(const Host &) = delete;

    // Loads an interface library (dlopen), looks up entry and makes
    // names its commands 1, 2, ... (Fin). Returns "" or the loader's
    // error.
    std::string load_interface(const std::string &library, const std::string &entry,
                               const std::vector<std::string> &names);

    // An exported symbol of a loaded interface library, or null.
    void *symbol(const std::string &name) const;

    // Links a compiled function into the host under name, as the
    // interpreter's link does; SearchInDynLinks finds it.
    template <class F>
    void link(const std::string &name, F *entry)
    {
        link_entry(name, reinterpret_cast<void (*)()>(entry));
    }

    // Runs a command of a loaded interface with these arguments and Lhs.
    CallResult call(const std::string &command, std::vector<Value> args, int lhs);

    // Runs body inside a command frame holding args (positions 1..), as
    // if a command were running; for driving exported gateway functions
    // directly.
    CallResult run_in_frame(std::vector<Value> args, int lhs,
                            const std::function<void()> &body);

    // The host's Rhs and Nbvars now (for functions that look during a run).
    int rhs() const;
    int nbvars() const;

    // Names looked up by SearchInDynLinks and the scifunction_ calls,
    // since the Host was made or the logs were cleared.
    const std::vector<std::string> &dynlink_lookups() const;
    const std::vector<FunctionCallRecord> &function_calls() const;
    void clear_logs();

    // Makes the nth variable allocation from now on fail (1 = the next
    // one), as when the interpreter's memory is exhausted; 0 disarms.
    void fail_allocation(int nth);

private:
    void link_entry(const std::string &name, void (*entry)());
};

}  // namespace standalone

#endif
