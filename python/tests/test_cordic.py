"""The Python package against the engine's own definition, on every angle.

The reference here is the plain if/else form of the fourteen steps, written
again in NumPy from the published constants (each derived again below from
arctan(2^-i) and the steps' magnification), keeping every step, so that a
wrong binding, table, batch or trace shows as a mismatch.  Then NumPy's
argument rules and the refusals, the helpers for unsigned register values,
and the README's scoreboard, run as written under python3 -W error on dumps
made from the reference.

CORDIC_SOURCE_DIR names the source tree (its README and version).
"""
import ast
import inspect
import math
import os
import pathlib
import pydoc
import re
import subprocess
import sys
import textwrap
import tracemalloc

import numpy as np
import pytest

import cordic

SOURCE = pathlib.Path(os.environ["CORDIC_SOURCE_DIR"])
ANGLES = np.arange(65536, dtype=np.uint16)


def plain_steps(angles):
    """The fold, fourteen if/else steps in 16-bit arithmetic, the unfold.

    Returns (sine, cosine, rows): rows[k] holds (d, x, y, z) after step k - 1,
    row 0 the start, each an array over the angles."""
    a = np.asarray(angles).astype(np.int32)
    quadrant = a >> 14
    low = a & 0x3FFF
    r = np.where(quadrant % 2 == 1, 16384 - low, low)
    x = np.full(a.shape, cordic.GAIN, dtype=np.int32)
    y = np.zeros(a.shape, dtype=np.int32)
    z = -r
    rows = [(np.zeros(a.shape, dtype=np.int32), x, y, z)]
    for i, arc in enumerate(cordic.ARC_TAN):
        turn = np.where(z < 0, 1, -1)  # counter-clockwise while z < 0
        x, y, z = x - turn * (y >> i), y + turn * (x >> i), z + turn * arc
        rows.append(((turn + 1) // 2, x, y, z))
    cosine = np.where((quadrant == 1) | (quadrant == 2), -x, x)
    sine = np.where(quadrant >= 2, -y, y)
    return sine.astype(np.int16), cosine.astype(np.int16), rows


PLAIN_SIN, PLAIN_COS, PLAIN_ROWS = plain_steps(ANGLES)


def test_the_published_constants_and_version():
    assert (cordic.STEPS, cordic.ONE) == (14, 16384)
    arc_tan = tuple(int(math.atan(2.0**-i) / (math.pi / 2) * 16384 + 0.5) for i in range(14))
    assert cordic.ARC_TAN == arc_tan
    magnification = math.prod(math.sqrt(1 + 4.0**-i) for i in range(14))
    assert cordic.GAIN == int(16384 / magnification + 0.5)
    project = re.search(r"project\(\w+ VERSION ([0-9.]+)", (SOURCE / "CMakeLists.txt").read_text()).group(1)
    assert cordic.__version__ == project


def test_every_angle_bit_for_bit():
    sines, cosines = cordic.sin_cos_many(ANGLES)
    assert (sines.dtype, cosines.dtype, sines.shape) == (np.int16, np.int16, (65536,))
    wrong = np.flatnonzero((sines != PLAIN_SIN) | (cosines != PLAIN_COS))
    assert wrong.size == 0, f"first wrong angle: {wrong[:1]}"
    one_by_one = [a for a in range(65536) if cordic.sin_cos(a) != (PLAIN_SIN[a], PLAIN_COS[a])]
    assert one_by_one[:5] == []
    assert cordic.sin_cos(8192) == (11586, 11585)  # 45 degrees


def test_trace_of_every_angle_is_the_plain_steps():
    first = cordic.trace(10923)
    assert first.dtype.names == ("step", "d", "x", "y", "z") and first.shape == (15,)
    assert first["step"].tolist() == list(range(-1, 14))
    expected = np.stack([np.stack(row, axis=-1) for row in PLAIN_ROWS], axis=1)  # angle, row, (d, x, y, z)
    traced = np.stack([cordic.trace(a)[["d", "x", "y", "z"]].tolist() for a in range(65536)])
    wrong = np.argwhere(traced != expected)
    assert wrong.size == 0, f"first (angle, row, field) wrong: {wrong[0].tolist()}"


def member_steps(angles, w, p, n):
    """Another member written plainly from the rule: its tables from arctan
    and the steps' magnification (rounded by adding 0.5 and truncating),
    the fold by P - 2 bits, n if/else steps in 64 bits, the unfold; returns
    (sine, cosine, rows) as plain_steps does."""
    one, quarter = 1 << (w - 2), 1 << (p - 2)
    arc_tan = [int(math.atan(2.0**-i) / (math.pi / 2) * quarter + 0.5) for i in range(n)]
    gain = int(one / math.prod(math.sqrt(1 + 4.0**-i) for i in range(n)) + 0.5)
    a = np.asarray(angles).astype(np.int64)
    quadrant, low = a >> (p - 2), a & (quarter - 1)
    x, y, z = np.full(a.shape, gain, dtype=np.int64), np.zeros(a.shape, dtype=np.int64), -np.where(quadrant % 2 == 1, quarter - low, low)
    rows = [(np.zeros(a.shape, dtype=np.int64), x, y, z)]
    for i, arc in enumerate(arc_tan):
        turn = np.where(z < 0, 1, -1)
        x, y, z = x - turn * (y >> i), y + turn * (x >> i), z + turn * arc
        rows.append(((turn + 1) // 2, x, y, z))
    return np.where(quadrant >= 2, -y, y), np.where((quadrant == 1) | (quadrant == 2), -x, x), rows


@pytest.mark.parametrize(
    "spec, stride",
    [("16/16/14", 1), ("12/12/10", 1), ((18, 18, 16), 1), ("24/24/22", 7), ("12/16/14", 1), ("20/14/18", 1)],
)
def test_other_formats_bit_for_bit(spec, stride):
    w, p, n = (int(v) for v in spec.split("/")) if isinstance(spec, str) else spec
    angles = np.arange(0, 1 << p, stride, dtype=np.uint32)
    sines, cosines = cordic.sin_cos_many(angles, format=spec)
    assert sines.dtype == (np.int16 if w <= 16 else np.int32)
    plain_sine, plain_cosine, rows = member_steps(angles, w, p, n)
    wrong = np.flatnonzero((sines != plain_sine) | (cosines != plain_cosine))
    assert wrong.size == 0, f"first wrong angle: {angles[wrong[:1]]}"
    for k in (0, 1, angles.size // 3, angles.size - 1):
        traced = cordic.trace(int(angles[k]), format=spec)
        assert traced.shape == (n + 1,)
        expected = [[int(row[field][k]) for field in range(4)] for row in rows]
        assert traced[["d", "x", "y", "z"]].tolist() == [tuple(r) for r in expected]


@pytest.mark.parametrize(
    "call, error, message",
    [
        (lambda: cordic.sin_cos_many([4096], format="12/12/10"), ValueError, "from 0 to 4095 .* not 4096 at index 0"),
        (lambda: cordic.sin_cos_many([1], format="7/12/10"), ValueError, "format must be 'W/P/N'"),
        (lambda: cordic.sin_cos_many([1], format=(12, 12)), ValueError, "format must be 'W/P/N'"),
        (lambda: cordic.sin_cos_many([1], format=12.0), TypeError, "format must be 'W/P/N'"),
        (lambda: cordic.sin_cos_many([1.5], format="12/12/10"), TypeError, "must be integers"),
        (lambda: cordic.trace(-1, format="12/12/10"), ValueError, "from 0 to 4095"),
    ],
)
def test_wrong_format_or_angle_is_refused(call, error, message):
    with pytest.raises(error, match=message):
        call()


same = np.arange(0, 65536, 7)  # int64, as np.arange gives them
square = np.arange(0, 65536, 4099, dtype=np.int32)[:16].reshape(4, 4)
tagged = np.dtype(np.uint16, metadata={"unit": "angle"})


@pytest.mark.parametrize(
    "angles",
    [
        pytest.param([0, 8192, 65535], id="list"),
        pytest.param((10923, 40000), id="tuple"),
        pytest.param(same, id="int64"),
        pytest.param(square, id="2-D int32"),
        pytest.param(np.asfortranarray(square), id="Fortran order"),
        pytest.param(ANGLES[::-3], id="reversed stride"),
        pytest.param(np.arange(0, 255, dtype=np.uint8), id="uint8"),
        pytest.param(ANGLES[:100].astype(">u2"), id="big-endian uint16"),
        pytest.param(ANGLES[:100].astype(tagged), id="uint16 with metadata"),
        pytest.param(np.array([2**16 - 1, 3], dtype=object), id="object ints"),
        pytest.param(np.zeros((0, 3), dtype=np.uint16), id="empty 2-D"),
    ],
)
def test_any_integer_array_or_sequence(angles):
    sines, cosines = cordic.sin_cos_many(angles)
    expected = np.asarray(angles).astype(np.int64)
    assert sines.shape == cosines.shape == expected.shape
    assert sines.dtype == cosines.dtype == np.int16
    assert np.array_equal(sines, PLAIN_SIN[expected]) and np.array_equal(cosines, PLAIN_COS[expected])


@pytest.mark.parametrize("angle", [10923, np.uint16(10923), np.int64(10923), np.array(10923)], ids=repr)
def test_scalars_and_0d_give_numpy_scalars(angle):
    assert cordic.sin_cos(angle) == (14191, 8191)  # 60 degrees
    sine, cosine = cordic.sin_cos_many(angle)
    assert (type(sine), type(cosine), sine, cosine) == (np.int16, np.int16, 14191, 8191)


def test_out_is_written_and_returned():
    angles = square
    sines, cosines = np.empty((4, 4), np.int16), np.empty((4, 4), np.int16)
    result = cordic.sin_cos_many(angles, out=(sines, cosines))
    assert result[0] is sines and result[1] is cosines
    assert np.array_equal(sines, PLAIN_SIN[angles]) and np.array_equal(cosines, PLAIN_COS[angles])
    # Strided, byte-swapped and overlapping outs are written too.
    wide = np.zeros((4, 8), np.int16)
    swapped = np.zeros((4, 4), ">i2")
    cordic.sin_cos_many(angles, out=(wide[:, ::2], swapped))
    assert np.array_equal(wide[:, ::2], PLAIN_SIN[angles]) and not wide[:, 1::2].any()
    assert np.array_equal(swapped, PLAIN_COS[angles])
    held = np.array([0, 8192, 16384], dtype=np.uint16)
    cordic.sin_cos_many(held, out=(held.view(np.int16), np.empty(3, np.int16)))
    assert held.view(np.int16).tolist() == PLAIN_SIN[[0, 8192, 16384]].tolist()


@pytest.mark.parametrize(
    "call, argument, error, message",
    [
        (cordic.sin_cos_many, [0, 70000, -1], ValueError, r"65535 \(65,536 to the turn\), not 70000 at index 1$"),
        (cordic.sin_cos_many, square - 4099, ValueError, r"not -4099 at index \(0, 0\)$"),
        (cordic.sin_cos_many, np.array([5, 2**64 - 1], dtype=np.uint64), ValueError, "not 18446744073709551615"),
        (cordic.sin_cos_many, [1, 2**70], ValueError, f"not {2**70}"),
        (cordic.sin_cos_many, np.arange(4, dtype=np.float64), TypeError, "integers from 0 to 65535, not float64"),
        (cordic.sin_cos_many, [0.0, 1.5], TypeError, "not float64"),
        (cordic.sin_cos_many, [True, False], TypeError, "not bool"),
        (cordic.sin_cos_many, np.True_, TypeError, "not bool"),
        (cordic.sin_cos_many, ["0"], TypeError, "not <U1"),
        (cordic.sin_cos_many, [1, "a"], TypeError, "not <U21"),
        (cordic.sin_cos, 65536, ValueError, "from 0 to 65535"),
        (cordic.sin_cos, -1, ValueError, "from 0 to 65535"),
        (cordic.sin_cos, 2**70, ValueError, "from 0 to 65535"),
        (cordic.sin_cos, 1.5, TypeError, "integer from 0 to 65535, not float"),
        (cordic.sin_cos, True, TypeError, "not bool"),
        (cordic.sin_cos, np.True_, TypeError, "not bool_"),
        (cordic.sin_cos, np.array(True), TypeError, "not ndarray"),
        (cordic.trace, 65536, ValueError, "from 0 to 65535"),
        (cordic.as_signed16, [0, 65536], ValueError, "from -32768 to 65535, not 65536 at index"),
        (cordic.as_signed16, [-32769], ValueError, "not -32769"),
        (cordic.as_signed16, [1.0], TypeError, "integers, not float64"),
    ],
)
def test_wrong_input_is_refused(call, argument, error, message):
    with pytest.raises(error, match=message):
        call(argument)


def test_sin_cos_takes_its_one_angle_by_position_or_by_name():
    assert cordic.sin_cos(angle=10923) == cordic.sin_cos(10923) == (14191, 8191)
    for args, keywords in [((), {}), ((1, 2), {}), ((), {"angel": 1}), ((1,), {"angle": 1})]:
        with pytest.raises(TypeError, match="sin_cos\\(\\) takes one argument, angle"):
            cordic.sin_cos(*args, **keywords)


def test_a_loop_writing_to_out_allocates_no_arrays():
    # The interpreter's and NumPy's own small objects come to some kilobytes;
    # one array of results would be 128 KB.
    out = (np.empty(65536, np.int16), np.empty(65536, np.int16))
    cordic.sin_cos_many(ANGLES, out=out)
    tracemalloc.start()
    for _ in range(100):
        cordic.sin_cos_many(ANGLES, out=out)
    peak = tracemalloc.get_traced_memory()[1]
    tracemalloc.stop()
    assert peak < 65536, f"{peak} bytes at the peak"
    assert np.array_equal(out[0], PLAIN_SIN) and np.array_equal(out[1], PLAIN_COS)


@pytest.mark.parametrize(
    "out, error, message",
    [
        ([np.empty(3, np.int16)] * 2, TypeError, "tuple of two arrays"),
        ((np.empty(3, np.int16),), TypeError, "tuple of two arrays"),
        ((np.empty(3, np.int32), np.empty(3, np.int16)), TypeError, "sines must have dtype int16, not int32"),
        ((np.empty(3, np.int16), [0, 0, 0]), TypeError, "cosines must be a numpy array, not list"),
        ((np.empty(3, np.int16), np.empty(4, np.int16)), ValueError, r"cosines must have the angles' shape \(3,\)"),
        ((np.empty(3, np.int16), np.broadcast_to(np.int16(0), 3)), ValueError, "cosines is read-only"),
    ],
)
def test_wrong_out_is_refused(out, error, message):
    with pytest.raises(error, match=message):
        cordic.sin_cos_many([0, 1, 2], out=out)


def test_a_copy_that_cannot_be_allocated_raises_memory_error():
    # A strided view whose contiguous copy is beyond the address-space limit.
    child = """
import resource, numpy as np, cordic
big = np.zeros(2 << 26, dtype=np.uint16)
pages = int(open("/proc/self/statm").read().split()[0])
limit = pages * resource.getpagesize() + (32 << 20)
resource.setrlimit(resource.RLIMIT_AS, (limit, resource.getrlimit(resource.RLIMIT_AS)[1]))
try:
    cordic.sin_cos_many(big[::2])
except MemoryError:
    print("MemoryError")
"""
    run = subprocess.run([sys.executable, "-c", child], capture_output=True, text=True, timeout=120)
    assert (run.returncode, run.stdout) == (0, "MemoryError\n"), run.stderr


@pytest.mark.parametrize(
    "values, signed",
    [
        ([0, 1, 32767, 32768, 65535], [0, 1, 32767, -32768, -1]),
        ([-1, -32768, 16388], [-1, -32768, 16388]),
        (np.array([[65535, 1]], dtype=np.uint16), [[-1, 1]]),
    ],
)
def test_register_values_both_ways(values, signed):
    assert cordic.as_signed16(values).dtype == np.int16
    assert cordic.as_signed16(values).tolist() == signed
    assert cordic.as_unsigned16(signed).tolist() == (np.asarray(signed) & 0xFFFF).tolist()


def readme_scoreboard():
    text = (SOURCE / "README.md").read_text()
    after = text[text.index("A scoreboard for a design's dumped") :]
    return textwrap.dedent(re.search(r"```python\n(.*?)```", after, re.S).group(1))


@pytest.mark.parametrize("fault", [None, (40000, 1, +1), (50000, 0, -1)])
@pytest.mark.parametrize("unsigned", [True, False], ids=["0 to 65535", "signed"])
def test_the_readme_scoreboard(tmp_path, fault, unsigned):
    # The design's dump, made from the reference, as a [15:0] register
    # prints it (0 to 65535) or signed, with one fault at most.
    dump = np.stack([PLAIN_SIN, PLAIN_COS], axis=1).astype(np.int32)
    printed = "PASS"
    if fault:
        angle, column, change = fault
        dump[angle, column] += change
        model = (PLAIN_SIN[angle], PLAIN_COS[angle])
        dut = tuple(dump[angle])
        printed = f"FAIL at angle {angle}: ({dut[0]}, {dut[1]}), model ({model[0]}, {model[1]})"
    np.savetxt(tmp_path / "dut.txt", dump & 0xFFFF if unsigned else dump, fmt="%d")
    script = tmp_path / "scoreboard.py"
    script.write_text(readme_scoreboard())
    run = subprocess.run([sys.executable, "-W", "error", str(script)], cwd=tmp_path, capture_output=True, text=True)
    assert (run.returncode, run.stdout, run.stderr) == (0, printed + "\n", "")


def test_help_signatures_and_stub_agree():
    assert str(inspect.signature(cordic.sin_cos)) == "(angle)"
    assert str(inspect.signature(cordic.sin_cos_many)) == "(angles, out=None, format=None)"
    assert str(inspect.signature(cordic.trace)) == "(angle, format=None)"
    text = pydoc.render_doc(cordic, renderer=pydoc.plaintext)
    assert "sin_cos_many(angles, out=None, format=None)" in text and "handle" not in text
    stub = pathlib.Path(cordic.__file__).with_suffix(".pyi")
    assert (pathlib.Path(cordic.__file__).parent / "py.typed").exists()
    names = set()
    for node in ast.parse(stub.read_text()).body:
        if isinstance(node, ast.FunctionDef):
            names.add(node.name)
        elif isinstance(node, ast.AnnAssign):
            names.add(node.target.id)
    assert names == set(cordic.__all__)
