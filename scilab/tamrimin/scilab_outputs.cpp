#include "scilab_outputs.h"

#include <cstring>

namespace {

types::InternalType *make_value(const tamri_frontend::out_field &f)
{
    using kind = decltype(tamri_frontend::out_field::kind);
    switch (f.kind) {
    case kind::number:
        return new types::Double(f.number);
    case kind::text:
        return new types::String(scilab_host::widen(f.text).c_str());
    case kind::column: {
        const int rows = f.column == nullptr ? 0 : static_cast<int>(f.column->size());
        if (rows == 0)
            return types::Double::Empty();
        // A point comes in x0's shape (two dimensions in Scilab).
        const int shaped_rows = f.shape.size() == 2 ? static_cast<int>(f.shape[0]) : rows;
        double *data = nullptr;
        types::Double *column =
            new types::Double(shaped_rows, rows / (shaped_rows > 0 ? shaped_rows : 1), &data);
        std::memcpy(data, f.column->data(), sizeof(double) * static_cast<std::size_t>(rows));
        return column;
    }
    case kind::structure:
        return make_struct(f.fields);
    case kind::empty:
    default:
        return types::Double::Empty();
    }
}

}  // namespace

types::Struct *make_struct(const std::vector<tamri_frontend::out_field> &fields)
{
    types::Struct *s = new types::Struct(1, 1);
    try {
        for (const tamri_frontend::out_field &f : fields)
            s->addField(scilab_host::widen(f.name));
        types::SingleStruct *one = s->get(0);
        for (const tamri_frontend::out_field &f : fields)
            one->set(scilab_host::widen(f.name), make_value(f));
    } catch (...) {
        s->killMe();
        throw;
    }
    return s;
}
