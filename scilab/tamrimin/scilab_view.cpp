#include "scilab_view.h"

#include <cstddef>
#include <vector>

#pragma GCC visibility push(default)
#include "int.hxx"
#include "string.hxx"
#pragma GCC visibility pop

namespace {

using tamri_frontend::value_kind;
using tamri_frontend::value_view;

void set_dims(value_view &view, types::GenericType *g)
{
    const int count = g->getDims();
    const int *dims = g->getDimsArray();
    view.rows = static_cast<std::size_t>(dims[0]);
    view.cols = count > 1 ? static_cast<std::size_t>(dims[1]) : 1;
    if (count > 2)
        view.dims.assign(dims, dims + count);
    view.numel = static_cast<std::size_t>(g->getSize());
}

template <class T>
void convert_integers(value_view &view, types::InternalType *v)
{
    T *m = v->getAs<T>();
    set_dims(view, m);
    std::vector<double> values(view.numel);
    const auto *data = m->get();
    for (std::size_t k = 0; k < values.size(); ++k)
        values[k] = static_cast<double>(data[k]);
    view.hold(std::move(values));
}

}  // namespace

tamri_frontend::value_view scilab_view(types::InternalType *v)
{
    value_view view;
    view.handle = v;
    if (v == nullptr)
        return view;  // absent
    // Scilab's own names (string, boolean, int32, st, list...), but double
    // for what it calls a constant, as the front end's messages expect.
    view.type_name = v->isDouble() ? "double" : scilab_host::narrow(v->getTypeStr());
    switch (v->getType()) {
    case types::InternalType::ScilabDouble: {
        types::Double *d = v->getAs<types::Double>();
        set_dims(view, d);
        view.data = d->getReal();
        if (d->isComplex()) {
            view.kind = value_kind::complex;
            view.imag = d->getImg();
        } else {
            view.kind = value_kind::real;
        }
        break;
    }
    case types::InternalType::ScilabInt8:
        view.kind = value_kind::integer;
        convert_integers<types::Int8>(view, v);
        break;
    case types::InternalType::ScilabUInt8:
        view.kind = value_kind::integer;
        convert_integers<types::UInt8>(view, v);
        break;
    case types::InternalType::ScilabInt16:
        view.kind = value_kind::integer;
        convert_integers<types::Int16>(view, v);
        break;
    case types::InternalType::ScilabUInt16:
        view.kind = value_kind::integer;
        convert_integers<types::UInt16>(view, v);
        break;
    case types::InternalType::ScilabInt32:
        view.kind = value_kind::integer;
        convert_integers<types::Int32>(view, v);
        break;
    case types::InternalType::ScilabUInt32:
        view.kind = value_kind::integer;
        convert_integers<types::UInt32>(view, v);
        break;
    case types::InternalType::ScilabInt64:
        view.kind = value_kind::integer;
        convert_integers<types::Int64>(view, v);
        break;
    case types::InternalType::ScilabUInt64:
        view.kind = value_kind::integer;
        convert_integers<types::UInt64>(view, v);
        break;
    case types::InternalType::ScilabBool:
        view.kind = value_kind::logical;
        convert_integers<types::Bool>(view, v);
        break;
    case types::InternalType::ScilabString: {
        types::String *s = v->getAs<types::String>();
        view.kind = value_kind::string;
        set_dims(view, s);
        view.strings.reserve(view.numel);
        for (std::size_t k = 0; k < view.numel; ++k)
            view.strings.push_back(scilab_host::narrow(s->get(static_cast<int>(k))));
        break;
    }
    case types::InternalType::ScilabFunction:
    case types::InternalType::ScilabMacro:
    case types::InternalType::ScilabMacroFile: {
        types::Callable *c = v->getAs<types::Callable>();
        view.kind = value_kind::function;
        view.rows = view.cols = view.numel = 1;
        view.function_name = scilab_host::narrow(c->getName());
        // A builtin says nothing of its outputs.
        view.declared_outputs = v->isFunction() ? -1 : c->getNbOutputArgument();
        break;
    }
    case types::InternalType::ScilabList: {
        types::List *l = v->getAs<types::List>();
        view.kind = value_kind::cell;
        const int size = l->getSize();
        view.rows = 1;
        view.cols = view.numel = static_cast<std::size_t>(size);
        view.elements.reserve(view.numel);
        for (int k = 0; k < size; ++k)
            view.elements.push_back(scilab_view(l->get(k)));
        break;
    }
    case types::InternalType::ScilabStruct: {
        types::Struct *s = v->getAs<types::Struct>();
        set_dims(view, s);
        if (s->getSize() == 0) {
            // Scilab's struct() is 0x0 where Octave's is 1x1: in both, a
            // struct with no field.
            view.kind = value_kind::structure;
            view.rows = view.cols = view.numel = 1;
            break;
        }
        if (s->getSize() != 1) {
            view.kind = value_kind::other;
            break;
        }
        view.kind = value_kind::structure;
        types::SingleStruct *one = s->get(0);
        const std::vector<types::InternalType *> &data = one->getData();
        // The fields in the order they were added: their indices.
        std::vector<const std::wstring *> names(data.size(), nullptr);
        for (const auto &field : one->getFields())
            if (field.second >= 0 && static_cast<std::size_t>(field.second) < names.size())
                names[static_cast<std::size_t>(field.second)] = &field.first;
        view.fields.reserve(names.size());
        for (std::size_t k = 0; k < names.size(); ++k)
            if (names[k] != nullptr)
                view.fields.emplace_back(scilab_host::narrow(*names[k]), scilab_view(data[k]));
        break;
    }
    default:
        view.kind = value_kind::other;
        view.sparse = v->isSparse() || v->isSparseBool();
        if (v->isGenericType())
            set_dims(view, v->getAs<types::GenericType>());
        break;
    }
    return view;
}
