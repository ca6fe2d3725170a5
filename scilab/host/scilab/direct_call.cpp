// call_directly: the user's function takes the command's entry on the
// interpreter's call stack while it runs.
#include "direct_call.h"

#pragma GCC visibility push(default)
#include "context.hxx"
#pragma GCC visibility pop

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
        depth_ = ConfigVariable::getWhere().size();
    }

    // Entries above the function's own are those of calls inside it that
    // an exception of no interpreter type (a Java call's, say) skipped
    // without taking theirs off.
    ~stand_in()
    {
        while (ConfigVariable::getWhere().size() > depth_)
            ConfigVariable::where_end();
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
    std::size_t depth_ = 0;
};

// The interpreter's state that each macro call opens and closes: its
// variables' scope and the recursion count. Its own errors close them on
// the way out; an exception of another type (a gateway's std::exception)
// passes every macro's handler by and leaves them open, and the session
// then reads and frees variables of scopes that are gone. Put back as
// they were before the call.
class interpreter_marks {
public:
    interpreter_marks()
        : scope_(symbol::Context::getInstance()->getScopeLevel()),
          recursion_(ConfigVariable::getRecursionLevel())
    {
    }

    void restore() const
    {
        symbol::Context *context = symbol::Context::getInstance();
        while (context->getScopeLevel() > scope_)
            context->scope_end();
        while (ConfigVariable::getRecursionLevel() > recursion_)
            ConfigVariable::decreaseRecursion();
    }

private:
    int scope_;
    int recursion_;
};

}  // namespace

types::Callable::ReturnValue call_directly(types::Callable &function, types::typed_list &in,
                                           types::optional_list &opt, int lhs,
                                           types::typed_list &out)
{
    const interpreter_marks marks;
    stand_in entry(function);
    try {
        return function.call(in, opt, lhs, out);
    } catch (const ast::ScilabException &) {
        // The interpreter's own (errors and aborts) were handled inside.
        throw;
    } catch (...) {
        marks.restore();
        throw;
    }
}

}  // namespace scilab_host
