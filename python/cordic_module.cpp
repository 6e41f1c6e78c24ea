// The compiled half of the Python package `cordic` (cordic._cordic): the
// engine's sine and cosine, bit for bit, for test benches that compare a
// design's outputs with a model, and one angle's per-step trace.  One angle
// through cordic_sin_cos; an array of them (any shape, any integer dtype,
// or a sequence) through cordic_sin_cos_many with the interpreter's lock
// released; the engine's constants and the project's version as module
// attributes.  The package's __init__.py re-exports these beside its NumPy
// helpers.
//
// Arguments follow NumPy's own rules where NumPy's functions accept them,
// and are otherwise refused, never converted silently: a bool or a float is
// a TypeError, an angle outside 0 to 65535 a ValueError naming the first
// one, a copy that cannot be allocated a MemoryError.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cordic/cordic.h>
#include <cordic/cordic_format.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "port/member.h"
#include "port/trace.h"

namespace py = pybind11;

namespace {

// numpy, imported once with the module and kept to the process's end (a
// static py::object would be released after the interpreter has gone).
py::module_& numpy()
{
    static auto* module = new py::module_(py::module_::import("numpy"));
    return *module;
}

std::string text(const py::handle& value)
{
    return py::str(value);
}

std::string type_name(const py::handle& value)
{
    return text(py::type::handle_of(value).attr("__name__"));
}

[[noreturn]] void refuse_out_of_range(const char* call, const py::handle& value, const std::string& where)
{
    throw py::value_error(std::string(call) + ": the angles must be from 0 to 65535 (65,536 to the turn), not " +
                          text(value) + where);
}

// A bool (Python's or NumPy's, or a 0-d bool array) reads as an integer but
// is never an angle.
bool is_bool(const py::handle& value)
{
    if (PyBool_Check(value.ptr()) || py::isinstance(value, numpy().attr("bool_"))) return true;
    return py::isinstance<py::array>(value) && py::reinterpret_borrow<py::array>(value).dtype().kind() == 'b';
}

// One angle from any Python integer (int, numpy.uint16, a 0-d integer
// array, ...): not a float, not a bool, and within 0 to 65535.
uint16_t angle_from(const char* call, const py::handle& value)
{
    if (!PyLong_CheckExact(value.ptr()) && (is_bool(value) || !PyIndex_Check(value.ptr())))
        throw py::type_error(std::string(call) + ": an angle must be an integer from 0 to 65535, not " +
                             type_name(value));
    const auto number = py::reinterpret_steal<py::int_>(PyNumber_Index(value.ptr()));
    if (!number) throw py::error_already_set();
    // Any size of integer: one beyond long long is out of range as well.
    int overflow = 0;
    const long long angle = PyLong_AsLongLongAndOverflow(number.ptr(), &overflow);
    if (overflow != 0 || angle < 0 || angle > static_cast<long long>(cordic_default_angle_max))
        refuse_out_of_range(call, number, "");
    return static_cast<uint16_t>(angle);
}

// " at index (i, j)" for the flat position `flat` of an array of `shape`,
// or "" for a 0-d one.
std::string index_text(const py::array& array, const py::handle& flat)
{
    if (array.ndim() == 0) return "";
    const py::tuple index = numpy().attr("unravel_index")(flat, array.attr("shape"));
    std::string list;
    for (const auto& i : index) list += (list.empty() ? "" : ", ") + text(i);
    return " at index " + (index.size() == 1 ? list : "(" + list + ")");
}

// The angles of `value` (any integer array, a sequence of integers, a
// scalar) as a C-ordered uint16 array of the same shape: the array itself
// where it already is one, else a copy.  NumPy raises MemoryError where a
// copy cannot be allocated.
py::array angle_array(const char* call, const py::handle& value)
{
    // The common case first, with no call into NumPy: an array the engine
    // can read as it is.
    if (py::isinstance<py::array_t<uint16_t, py::array::c_style>>(value)) {
        auto ready = py::reinterpret_borrow<py::array>(value);
        if (reinterpret_cast<uintptr_t>(ready.data()) % alignof(uint16_t) == 0) return ready;
    }
    py::module_& np = numpy();
    auto array = py::reinterpret_steal<py::array>(np.attr("asarray")(value).release());
    const char kind = array.dtype().kind();
    if (kind == 'O') {
        // Python integers too large for any NumPy integer: each is checked
        // as one angle, so the first one out of range is named.
        py::array_t<uint16_t> angles(py::array::ShapeContainer(array.shape(), array.shape() + array.ndim()));
        const py::object flat = array.attr("flat");
        uint16_t* out = angles.mutable_data();
        for (const auto& item : flat) *out++ = angle_from(call, item);
        return angles;
    }
    if (kind != 'i' && kind != 'u')
        throw py::type_error(std::string(call) + ": the angles must be integers from 0 to 65535, not " +
                             text(array.dtype()));
    // Values of a wider or signed dtype are checked before they are narrowed.
    if (!(kind == 'u' && array.dtype().itemsize() <= 2)) {
        py::object outside = np.attr("greater")(array, cordic_default_angle_max);
        if (kind == 'i') outside = np.attr("logical_or")(outside, np.attr("less")(array, 0));
        const py::array first = np.attr("flatnonzero")(outside);
        if (first.size() != 0) {
            const py::object at = first.attr("__getitem__")(0);
            refuse_out_of_range(call, array.attr("flat").attr("__getitem__")(at), index_text(array, at));
        }
    }
    return np.attr("asarray")(array, py::arg("dtype") = np.attr("uint16"), py::arg("order") = "C");
}

// Whether two arrays may share memory: for C-ordered ones, whether their
// bytes overlap; else NumPy's own bound.
bool may_share_memory(const py::array& a, const py::array& b)
{
    if ((a.flags() & b.flags() & py::array::c_style) != 0) {
        const auto* a_first = static_cast<const char*>(a.data());
        const auto* b_first = static_cast<const char*>(b.data());
        return a.nbytes() != 0 && b.nbytes() != 0 && a_first < b_first + b.nbytes() && b_first < a_first + a.nbytes();
    }
    return numpy().attr("may_share_memory")(a, b).cast<bool>();
}

// Whether `array` is a native, C-ordered, aligned, writeable int16 array of
// `shape` that shares no memory with `others`: one the engine can write.
bool writable_in_place(const py::array& array, const py::array& a, const py::array& b)
{
    const bool aligned = reinterpret_cast<uintptr_t>(array.data()) % alignof(int16_t) == 0;
    return (array.flags() & py::array::c_style) != 0 && aligned && array.writeable() &&
           array.dtype().is(py::dtype::of<int16_t>()) && !may_share_memory(array, a) && !may_share_memory(array, b);
}

// The two arrays of out=(sines, cosines), each an int16 array of `shape`.
py::tuple checked_out(const py::object& out, const py::array& angles)
{
    if (!py::isinstance<py::tuple>(out) || py::len(out) != 2)
        throw py::type_error("sin_cos_many: out must be a tuple of two arrays (sines, cosines), not " + type_name(out));
    const auto pair = py::reinterpret_borrow<py::tuple>(out);
    for (const char* name : {"sines", "cosines"}) {
        const py::handle array = pair[name[0] == 's' ? 0 : 1];
        if (!py::isinstance<py::array>(array))
            throw py::type_error(std::string("sin_cos_many: out's ") + name + " must be a numpy array, not " +
                                 type_name(array));
        const auto checked = py::reinterpret_borrow<py::array>(array);
        const py::dtype dtype = checked.dtype();
        if (dtype.kind() != 'i' || dtype.itemsize() != 2)
            throw py::type_error(std::string("sin_cos_many: out's ") + name + " must have dtype int16, not " +
                                 text(dtype));
        const bool same_shape = checked.ndim() == angles.ndim() &&
                                std::equal(angles.shape(), angles.shape() + angles.ndim(), checked.shape());
        if (!same_shape)
            throw py::value_error(std::string("sin_cos_many: out's ") + name + " must have the angles' shape " +
                                  text(angles.attr("shape")) + ", not " + text(checked.attr("shape")));
        if (!checked.writeable()) throw py::value_error(std::string("sin_cos_many: out's ") + name + " is read-only");
    }
    return pair;
}

py::tuple sin_cos(const py::handle& value)
{
    int16_t sine = 0;
    int16_t cosine = 0;
    cordic_sin_cos(angle_from("sin_cos", value), &sine, &cosine);
    return py::make_tuple(sine, cosine);
}

// sin_cos as the interpreter calls it, with no layer between: an int from 0
// to 65535 given by position (nearly every call) goes straight to the
// engine and back as a tuple of two ints, so that the call costs about what
// math.sin and math.cos together cost; anything else (a keyword, a NumPy
// integer, a wrong type or value) takes sin_cos above, with its checks and
// its messages.
PyObject* sin_cos_call(PyObject*, PyObject* const* args, Py_ssize_t count, PyObject* keywords) noexcept
{
    if (count == 1 && keywords == nullptr && PyLong_CheckExact(args[0])) {
        int overflow = 0;
        const long angle = PyLong_AsLongAndOverflow(args[0], &overflow);
        if (overflow == 0 && angle >= 0 && angle <= static_cast<long>(cordic_default_angle_max)) {
            int16_t sine = 0;
            int16_t cosine = 0;
            cordic_sin_cos(static_cast<uint16_t>(angle), &sine, &cosine);
            PyObject* pair = PyTuple_New(2);
            PyObject* sine_object = PyLong_FromLong(sine);
            PyObject* cosine_object = PyLong_FromLong(cosine);
            if (pair == nullptr || sine_object == nullptr || cosine_object == nullptr) {
                Py_XDECREF(pair);
                Py_XDECREF(sine_object);
                Py_XDECREF(cosine_object);
                return nullptr;
            }
            PyTuple_SET_ITEM(pair, 0, sine_object);
            PyTuple_SET_ITEM(pair, 1, cosine_object);
            return pair;
        }
    }
    const Py_ssize_t named = keywords == nullptr ? 0 : PyTuple_GET_SIZE(keywords);
    if (count + named != 1 ||
        (named == 1 && PyUnicode_CompareWithASCIIString(PyTuple_GET_ITEM(keywords, 0), "angle") != 0)) {
        PyErr_SetString(PyExc_TypeError, "sin_cos() takes one argument, angle");
        return nullptr;
    }
    try {
        return sin_cos(py::handle(args[0])).release().ptr();
    } catch (py::error_already_set& e) {
        e.restore();
    } catch (py::builtin_exception& e) {
        e.set_error();
    } catch (const std::bad_alloc&) {
        PyErr_NoMemory();
    }
    return nullptr;
}

PyMethodDef direct_calls[] = {
    {"sin_cos", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(sin_cos_call)),
     METH_FASTCALL | METH_KEYWORDS,
     "sin_cos(angle)\n--\n\n"
     "The sine and cosine of one angle, (sine, cosine), as the engine gives them.\n\n"
     "angle is an integer from 0 to 65535 (65,536 to the turn): an int, a NumPy\n"
     "integer or a 0-d integer array; a bool or a float is refused with TypeError,\n"
     "an angle outside that range with ValueError.  The results are ints in units\n"
     "of 1/16384, from -16388 to 16388."},
    {nullptr, nullptr, 0, nullptr},
};

// The format= argument: None or the default member (16/16/14) give the
// engine itself; "W/P/N" or a sequence (W, P, N) any other member of the
// family, with W and P 8 to 32 and N 1 to 32.
std::optional<CordicFormat> format_from(const char* call, const py::object& value)
{
    if (value.is_none()) return std::nullopt;
    const std::string wrong = std::string(call) +
                              ": format must be 'W/P/N' or (W, P, N): value bits and angle bits 8 to 32, steps 1 to "
                              "32, not " +
                              text(py::repr(value));
    std::vector<long> numbers;
    if (py::isinstance<py::str>(value)) {
        const std::string spec = value.cast<std::string>();
        size_t at = 0;
        while (at <= spec.size()) {
            const size_t slash = std::min(spec.find('/', at), spec.size());
            const std::string part = spec.substr(at, slash - at);
            if (part.empty() || part.size() > 3 || part.find_first_not_of("0123456789") != std::string::npos)
                throw py::value_error(wrong);
            numbers.push_back(std::stol(part));
            at = slash + 1;
        }
    } else if (py::isinstance<py::sequence>(value)) {
        for (const py::handle item : py::reinterpret_borrow<py::sequence>(value)) {
            if (is_bool(item) || !PyIndex_Check(item.ptr())) throw py::type_error(wrong);
            const auto number = py::reinterpret_steal<py::int_>(PyNumber_Index(item.ptr()));
            if (!number) throw py::error_already_set();
            int overflow = 0;
            const long n = PyLong_AsLongAndOverflow(number.ptr(), &overflow);
            numbers.push_back(overflow != 0 ? -1 : n);
        }
    } else {
        throw py::type_error(wrong);
    }
    CordicFormat format;
    if (numbers.size() != 3 || numbers[0] > 32 || numbers[1] > 32 || numbers[2] > 32 || numbers[0] < 0 ||
        numbers[1] < 0 || numbers[2] < 0 ||
        cordic_format_derive(static_cast<int>(numbers[0]), static_cast<int>(numbers[1]), static_cast<int>(numbers[2]),
                             &format) != CORDIC_FORMAT_OK)
        throw py::value_error(wrong);
    if (member_is_default(format)) return std::nullopt;
    return format;
}

// The angles of `value` for a member of 2^P angles: a C-ordered uint32
// array of its shape, each checked to lie within 0 to 2^P - 1.
py::array member_angle_array(const char* call, const py::handle& value, const CordicFormat& format)
{
    py::module_& np = numpy();
    const std::string range = "0 to " + std::to_string(format.turn - 1) + " (" + std::to_string(format.turn) +
                              " to the turn of format " + member_name(format) + ")";
    auto array = py::reinterpret_steal<py::array>(np.attr("asarray")(value).release());
    const char kind = array.dtype().kind();
    if (kind != 'i' && kind != 'u')
        throw py::type_error(std::string(call) + ": the angles must be integers from " + range + ", not " +
                             text(array.dtype()));
    py::object outside = np.attr("greater")(array, format.turn - 1);
    if (kind == 'i') outside = np.attr("logical_or")(outside, np.attr("less")(array, 0));
    const py::array first = np.attr("flatnonzero")(outside);
    if (first.size() != 0) {
        const py::object at = first.attr("__getitem__")(0);
        throw py::value_error(std::string(call) + ": the angles must be from " + range + ", not " +
                              text(array.attr("flat").attr("__getitem__")(at)) + index_text(array, at));
    }
    return np.attr("asarray")(array, py::arg("dtype") = np.attr("uint32"), py::arg("order") = "C");
}

// sin_cos_many for another member: int16 results for W up to 16, int32
// beyond, as the engine's member calls give them.
py::object member_sin_cos_many(const py::handle& value, const py::object& out, const CordicFormat& format)
{
    if (!out.is_none())
        throw py::type_error("sin_cos_many: out= is for the default format; another format returns new arrays");
    const py::array angles = member_angle_array("sin_cos_many", value, format);
    const py::array::ShapeContainer shape(angles.shape(), angles.shape() + angles.ndim());
    py::array sines(py::dtype::of<int32_t>(), shape);
    py::array cosines(py::dtype::of<int32_t>(), shape);
    const auto count = static_cast<size_t>(angles.size());
    const auto* in = static_cast<const uint32_t*>(angles.data());
    auto* sine_out = static_cast<int32_t*>(sines.mutable_data());
    auto* cosine_out = static_cast<int32_t*>(cosines.mutable_data());
    {
        py::gil_scoped_release unlocked;
        cordic_format_sin_cos_many(&format, in, sine_out, cosine_out, count);
    }
    if (format.value_bits <= CORDIC_FORMAT_MAX_BITS16) {
        sines = sines.attr("astype")(numpy().attr("int16"));
        cosines = cosines.attr("astype")(numpy().attr("int16"));
    }
    if (angles.ndim() == 0) return py::make_tuple(sines[py::tuple()], cosines[py::tuple()]);
    return py::make_tuple(sines, cosines);
}

py::object sin_cos_many(const py::handle& value, const py::object& out, const py::object& format_value)
{
    if (const std::optional<CordicFormat> format = format_from("sin_cos_many", format_value))
        return member_sin_cos_many(value, out, *format);
    const py::array angles = angle_array("sin_cos_many", value);
    const py::tuple given = out.is_none() ? py::tuple() : checked_out(out, angles);
    // The engine writes into the given arrays where it can, else into new
    // ones that are then copied there (NumPy's rules for a strided, swapped
    // or overlapping out).
    const auto result_for = [&](size_t i) {
        if (!given.empty()) {
            const auto array = py::reinterpret_borrow<py::array>(given[i]);
            if (writable_in_place(array, angles, py::reinterpret_borrow<py::array>(given[1 - i]))) return array;
        }
        return py::array(py::dtype::of<int16_t>(),
                         py::array::ShapeContainer(angles.shape(), angles.shape() + angles.ndim()));
    };
    py::array sines = result_for(0);
    py::array cosines = result_for(1);
    const auto count = static_cast<size_t>(angles.size());
    const auto* in = static_cast<const uint16_t*>(angles.data());
    auto* sine_out = static_cast<int16_t*>(sines.mutable_data());
    auto* cosine_out = static_cast<int16_t*>(cosines.mutable_data());
    {
        py::gil_scoped_release unlocked;
        cordic_sin_cos_many(in, sine_out, cosine_out, count);
    }
    if (!given.empty()) {
        const py::array pair[2] = {sines, cosines};
        for (size_t i = 0; i < 2; ++i)
            if (!pair[i].is(given[i])) numpy().attr("copyto")(given[i], pair[i]);
        return given;
    }
    // A scalar or a 0-d array gives NumPy scalars, as NumPy's own functions do.
    if (angles.ndim() == 0) return py::make_tuple(sines[py::tuple()], cosines[py::tuple()]);
    return py::make_tuple(sines, cosines);
}

// The fields of a trace row.
struct TraceRow {
    int8_t step;  // -1 for the start, then 0 to 13
    int8_t d;     // 1: counter-clockwise (z < 0 before the step), 0: clockwise; 0 on the start row
    int16_t x, y, z;
};

// A member's trace row: x, y and z in 32 bits.
struct MemberTraceRow {
    int8_t step;
    int8_t d;
    int32_t x, y, z;
};

py::array member_trace_rows(const py::handle& value, const CordicFormat& format)
{
    const py::array angle = member_angle_array("trace", value, format);
    if (angle.ndim() != 0) throw py::type_error("trace: the angle must be one integer, not an array");
    const MemberTrace t = member_trace(format, *static_cast<const uint32_t*>(angle.data()));
    py::array_t<MemberTraceRow> rows(static_cast<py::ssize_t>(t.steps.size() + 1));
    MemberTraceRow* row = rows.mutable_data();
    *row++ = {-1, 0, t.x0, t.y0, t.z0};
    for (size_t i = 0; i < t.steps.size(); ++i) {
        const MemberStep& s = t.steps[i];
        *row++ = {static_cast<int8_t>(i), static_cast<int8_t>(s.counter_clockwise ? 1 : 0), s.x, s.y, s.z};
    }
    return rows;
}

py::array trace(const py::handle& value, const py::object& format_value)
{
    if (const std::optional<CordicFormat> format = format_from("trace", format_value))
        return member_trace_rows(value, *format);
    const Trace t = trace_rotation(angle_from("trace", value));
    py::array_t<TraceRow> rows(cordic_steps + 1);
    TraceRow* row = rows.mutable_data();
    *row++ = {-1, 0, t.x0, t.y0, t.z0};
    for (int i = 0; i < cordic_steps; ++i) {
        const TraceStep& s = t.steps[static_cast<size_t>(i)];
        *row++ = {static_cast<int8_t>(i), static_cast<int8_t>(s.counter_clockwise ? 1 : 0), s.x, s.y, s.z};
    }
    return rows;
}

}  // namespace

PYBIND11_MODULE(_cordic, m)
{
    // The signatures are written as the first line of each docstring, in
    // the form inspect.signature reads (name(args), then "--").
    py::options options;
    options.disable_function_signatures();
    PYBIND11_NUMPY_DTYPE(TraceRow, step, d, x, y, z);
    PYBIND11_NUMPY_DTYPE(MemberTraceRow, step, d, x, y, z);
    numpy();
    cordic_init();
    m.doc() = "The compiled half of the cordic package; import cordic instead.";
    if (PyModule_AddFunctions(m.ptr(), direct_calls) != 0) throw py::error_already_set();
    m.def("sin_cos_many", &sin_cos_many, py::arg("angles"), py::arg("out") = py::none(), py::arg("format") = py::none(),
          "sin_cos_many(angles, out=None, format=None)\n--\n\n"
          "The sines and cosines of many angles, (sines, cosines), bit for bit what\n"
          "sin_cos gives for each, by the engine's batch call.\n\n"
          "angles is any integer array (any dtype, shape or strides), a sequence of\n"
          "integers or a scalar, each from 0 to 65535; the first one out of range is\n"
          "named in a ValueError, a bool or float dtype is refused with TypeError.\n"
          "The results are int16 arrays of the angles' shape (NumPy int16 scalars for\n"
          "a scalar or 0-d input).  out=(sines, cosines) names two int16 arrays of that\n"
          "shape to write them to; they are then returned.\n\n"
          "format='W/P/N' or (W, P, N) gives another member of the family: W value\n"
          "bits (one = 2**(W-2)), P angle bits (angles 0 to 2**P - 1), N steps, W and P\n"
          "8 to 32, N 1 to 32, its tables derived by the engine's rule; the results are\n"
          "int16 arrays for W up to 16 and int32 beyond, bit for bit the engine's\n"
          "cordic_format_sin_cos_many (out= is then refused).  None or '16/16/14' is\n"
          "the engine itself.");
    m.def("trace", &trace, py::arg("angle"), py::arg("format") = py::none(),
          "trace(angle, format=None)\n--\n\n"
          "One angle's way through the fourteen rotation steps, as a NumPy structured\n"
          "array of 15 rows with fields step, d, x, y, z.\n\n"
          "Row 0 is the start (step -1): x is the gain, y is 0 and z is -r, the angle\n"
          "folded into the first quadrant and negated (z holds the negated angle still\n"
          "to turn).  Row i + 1 holds x, y and z after step i (0 to 13) and its direction\n"
          "d: 1 when z was negative before it (counter-clockwise: x -= y >> i,\n"
          "y += x >> i, z += ARC_TAN[i]), 0 otherwise (clockwise).  The unfold then\n"
          "negates x (the cosine) in quadrants 1 and 2 and y (the sine) in 2 and 3,\n"
          "counting quadrants 0 to 3 as angle >> 14.\n\n"
          "format='W/P/N' or (W, P, N), as for sin_cos_many, traces that member: N + 1\n"
          "rows, x, y and z in 32 bits, arctangents from its own table, quadrants\n"
          "angle >> (P - 2).");
    m.attr("STEPS") = CORDIC_STEPS;
    m.attr("ONE") = CORDIC_ONE;
    m.attr("GAIN") = CORDIC_GAIN;
    py::tuple arc_tan(CORDIC_STEPS);
    for (int i = 0; i < CORDIC_STEPS; ++i) arc_tan[static_cast<size_t>(i)] = cordic_tables.arc_tan[i];
    m.attr("ARC_TAN") = arc_tan;
    m.attr("__version__") = CORDIC_VERSION;
}
