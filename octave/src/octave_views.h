// Octave's values seen by the front-end library: a real double array
// through a pointer to its own data, integers, singles and booleans
// converted exactly, strings, cells and structs entry by entry, function
// handles as handles to the octave_value itself. The views hold on to
// the values they show (a reference each, no copy of the data) for as
// long as this object lives.
#ifndef TAMRI_OCTAVE_VIEWS_H
#define TAMRI_OCTAVE_VIEWS_H

#include <deque>

#include <octave/oct.h>
#include <octave/interpreter.h>

#include "value_view.h"

class octave_views {
public:
    explicit octave_views(octave::interpreter &interp) : interp_(interp) {}

    tamri_frontend::value_view view(const octave_value &v);

    // The value behind a view's handle.
    static const octave_value &value(const void *handle)
    {
        return *static_cast<const octave_value *>(handle);
    }

private:
    octave::interpreter &interp_;
    std::deque<octave_value> kept_;
};

// The view of a value that a user's function returned: numbers only are
// read; it must not outlive v.
tamri_frontend::value_view returned_view(const octave_value &v);

#endif
