#include "hidden_caller_scope.h"

namespace {

// The context lists a scope's variables only through calls made for
// `who` and the variable browser: one measures every value's memory
// (serializing the body of each function held, which cost more than a
// whole run of a cheap problem), the other walks every symbol the session
// ever met. The scope's own table, the top of Context::varStack, holds
// just its variables; C++ lets an explicit instantiation name a private
// member, which reads it with its declared type (a change of that member
// in another Scilab release fails the build instead of misreading).
using var_stack_member = symbol::Context::VarStack symbol::Context::*;

struct var_stack_tag {
    friend var_stack_member var_stack_of(var_stack_tag);
};

template <var_stack_member Member>
struct var_stack_access {
    friend var_stack_member var_stack_of(var_stack_tag) { return Member; }
};

template struct var_stack_access<&symbol::Context::varStack>;

}  // namespace

hidden_caller_scope::hidden_caller_scope()
{
    symbol::Context *context = symbol::Context::getInstance();
    // A builtin opens no scope of its own: the current scope is its caller's.
    const int level = context->getScopeLevel();
    if (level <= SCOPE_CONSOLE)
        return;
    symbol::Context::VarStack &stack = context->*var_stack_of(var_stack_tag{});
    if (stack.empty())
        return;
    const symbol::Context::VarList &scope = *stack.top();
    hidden_.reserve(scope.size());
    for (const auto &entry : scope) {
        symbol::Variable *var = entry.second;
        if (var->empty() || var->top()->m_iLevel != level || var->isGlobal())
            continue;
        types::InternalType *value = var->top()->m_pIT;
        if (value == nullptr)
            continue;
        hidden_.emplace_back(var, value);
    }
    // Removing edits the scope's table: done once it has been read.
    for (const auto &entry : hidden_) {
        // Our reference keeps the value alive while no variable holds it.
        entry.second->IncreaseRef();
        context->remove(entry.first->getSymbol());
    }
}

hidden_caller_scope::~hidden_caller_scope()
{
    symbol::Context *context = symbol::Context::getInstance();
    for (auto &entry : hidden_) {
        context->put(entry.first, entry.second);
        entry.second->DecreaseRef();
    }
}
