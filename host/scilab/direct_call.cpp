// call_directly: the user's function takes the command's entry on the
// interpreter's call stack while it runs.
#include "direct_call.h"

namespace scilab_host {

namespace {

// Swaps the command's entry (the top of the call stack when the command
// runs) for one of the function at the same caller's line, and back.
class stand_in {
public:
    explicit stand_in(types::Callable &function)
    {
        const std::vector<ConfigVariable::WhereEntry> &where = ConfigVariable::getWhere();
        if (!where.empty()) {
            command_ = where.back();
            ConfigVariable::where_end();
        }
        // A throw here (the function's file cannot be read) leaves the
        // command's entry to the destructor, which does not run: put it
        // back before letting the throw go on.
        try {
            ConfigVariable::where_begin(command_.m_line, command_.m_absolute_line, &function);
        } catch (...) {
            restore_command();
            throw;
        }
    }

    ~stand_in()
    {
        ConfigVariable::where_end();
        restore_command();
    }

    stand_in(const stand_in &) = delete;
    stand_in &operator=(const stand_in &) = delete;

private:
    // The list only grew since the command's entry was taken off, so
    // putting one back allocates nothing and cannot throw.
    void restore_command() noexcept
    {
        if (command_.call != nullptr)
            ConfigVariable::where_begin(command_.m_line, command_.m_absolute_line, command_.call);
    }

    ConfigVariable::WhereEntry command_{0, 0, 0, nullptr, nullptr};
};

}  // namespace

types::Callable::ReturnValue call_directly(types::Callable &function, types::typed_list &in,
                                           types::optional_list &opt, int lhs,
                                           types::typed_list &out)
{
    stand_in entry(function);
    return function.call(in, opt, lhs, out);
}

}  // namespace scilab_host
