// The Python module `cordic`: the engine's sine and cosine, bit for bit, for
// test benches that compare a design's outputs with a model.  One angle
// through cordic_sin_cos, a NumPy array of them through cordic_sin_cos_many
// (the batch engine, with the interpreter's lock released); the engine's
// constants as module attributes.  Arguments of the wrong type or shape are
// refused with TypeError or ValueError, never converted silently.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cordic/cordic.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace py = pybind11;

namespace {

// An angle from any Python integer (int, numpy.uint16, ...): not a float,
// not a bool, and within 0 to 65535.
uint16_t angle_from(const py::handle& value)
{
    if (PyBool_Check(value.ptr()) || !PyIndex_Check(value.ptr()))
        throw py::type_error("sin_cos: the angle must be an integer from 0 to 65535, not " +
                             std::string(py::str(py::type::handle_of(value).attr("__name__"))));
    const py::int_ number = py::reinterpret_steal<py::int_>(PyNumber_Index(value.ptr()));
    if (!number) throw py::error_already_set();
    // Any size of integer: one beyond long long is out of range as well.
    int overflow = 0;
    const long long angle = PyLong_AsLongLongAndOverflow(number.ptr(), &overflow);
    if (overflow != 0 || angle < 0 || angle > 65535)
        throw py::value_error("sin_cos: the angle must be from 0 to 65535 (65,536 to the turn), not " +
                              std::string(py::str(py::handle(number))));
    return static_cast<uint16_t>(angle);
}

py::tuple sin_cos(const py::handle& value)
{
    int16_t sine = 0;
    int16_t cosine = 0;
    cordic_sin_cos(angle_from(value), &sine, &cosine);
    return py::make_tuple(sine, cosine);
}

py::tuple sin_cos_many(const py::handle& value)
{
    if (!py::isinstance<py::array>(value))
        throw py::type_error("sin_cos_many: the angles must be a numpy array of dtype uint16, not " +
                             std::string(py::str(py::type::handle_of(value).attr("__name__"))));
    const auto array = py::reinterpret_borrow<py::array>(value);
    if (!array.dtype().is(py::dtype::of<uint16_t>()))
        throw py::type_error("sin_cos_many: the angles must have dtype uint16, not " +
                             std::string(py::str(array.dtype())));
    if (array.ndim() != 1)
        throw py::value_error("sin_cos_many: the angles must be a one-dimensional array, not " +
                              std::to_string(array.ndim()) + "-dimensional");
    // A strided view is copied into one contiguous run; a contiguous array
    // is read where it is.
    const auto angles = py::array_t<uint16_t, py::array::c_style | py::array::forcecast>::ensure(array);
    const auto count = static_cast<size_t>(angles.size());
    py::array_t<int16_t> sines(static_cast<py::ssize_t>(count));
    py::array_t<int16_t> cosines(static_cast<py::ssize_t>(count));
    const uint16_t* in = angles.data();
    int16_t* sine_out = sines.mutable_data();
    int16_t* cosine_out = cosines.mutable_data();
    {
        py::gil_scoped_release unlocked;
        cordic_sin_cos_many(in, sine_out, cosine_out, count);
    }
    return py::make_tuple(sines, cosines);
}

}  // namespace

PYBIND11_MODULE(cordic, m)
{
    m.doc() =
        "Bit-true model of the 16-bit fixed-point CORDIC sine and cosine.\n\n"
        "Angles are 0 to 65535 (65,536 to the turn); sines and cosines are int16 with 16384 for 1.0.";
    cordic_init();
    m.def("sin_cos", &sin_cos, py::arg("angle"),
          "sin_cos(angle) -> (sine, cosine): one angle, an integer from 0 to 65535.");
    m.def("sin_cos_many", &sin_cos_many, py::arg("angles"),
          "sin_cos_many(angles) -> (sines, cosines): a one-dimensional numpy uint16 array in, two int16 arrays of "
          "the same length out.");
    m.attr("STEPS") = CORDIC_STEPS;
    m.attr("ONE") = CORDIC_ONE;
    m.attr("GAIN") = CORDIC_GAIN;
    py::tuple arc_tan(CORDIC_STEPS);
    for (int i = 0; i < CORDIC_STEPS; ++i) arc_tan[static_cast<size_t>(i)] = cordic_tables.arc_tan[i];
    m.attr("ARC_TAN") = arc_tan;
}
