#include "hidden_caller_scope.h"

#include <list>

hidden_caller_scope::hidden_caller_scope()
{
    symbol::Context *context = symbol::Context::getInstance();
    // A builtin opens no scope of its own: the current scope is its caller's.
    if (context->getScopeLevel() <= SCOPE_CONSOLE)
        return;
    std::list<std::pair<std::wstring, int>> names;
    context->getCurrentScope(names, false);
    hidden_.reserve(names.size());
    for (const auto &name : names) {
        const symbol::Symbol key(name.first);
        types::InternalType *value = context->getCurrentLevel(key);
        if (value == nullptr || context->isGlobal(key))
            continue;
        // Our reference keeps the value alive while no variable holds it.
        value->IncreaseRef();
        hidden_.emplace_back(name.first, value);
        context->remove(key);
    }
}

hidden_caller_scope::~hidden_caller_scope()
{
    symbol::Context *context = symbol::Context::getInstance();
    for (auto &entry : hidden_) {
        context->put(symbol::Symbol(entry.first), entry.second);
        entry.second->DecreaseRef();
    }
}
