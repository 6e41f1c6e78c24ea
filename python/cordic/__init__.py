"""Bit-true model of the 16-bit fixed-point CORDIC sine and cosine.

Angles are unsigned 16-bit CORDIC units, 0 to 65535 (65,536 to the turn,
16,384 to a right angle); sines and cosines are signed 16-bit with 16384
for 1.0.  For test benches that compare a design's outputs with the engine:

    sin_cos(angle)             one angle -> (sine, cosine)
    sin_cos_many(angles)       any integer array or sequence -> two int16 arrays
    trace(angle)               the start and each of the 14 steps (x, y, z, d)
    as_signed16(values)        a [15:0] register's unsigned dump -> int16
    as_unsigned16(values)      int16 results -> the register's 0 to 65535

sin_cos_many and trace take format='W/P/N' (or a tuple) for another member
of the family: W value bits, P angle bits, N steps
(sin_cos_many(a, format="18/18/16")).

The constants the engine runs on are STEPS, ONE, GAIN and ARC_TAN.
"""
import numpy as _np

from cordic._cordic import ARC_TAN, GAIN, ONE, STEPS, __version__, sin_cos, sin_cos_many, trace

__all__ = [
    "ARC_TAN",
    "GAIN",
    "ONE",
    "STEPS",
    "__version__",
    "as_signed16",
    "as_unsigned16",
    "sin_cos",
    "sin_cos_many",
    "trace",
]


def _sixteen_bits(call, values, low, high):
    """values as an integer array, each checked to lie within low..high."""
    array = _np.asarray(values)
    if array.dtype.kind not in "iu":
        raise TypeError(f"{call}: the values must be integers, not {array.dtype}")
    outside = _np.flatnonzero((array < low) | (array > high))
    if outside.size:
        first = outside[0]
        where = "" if array.ndim == 0 else f" at index {_np.unravel_index(first, array.shape)}"
        raise ValueError(f"{call}: the values must be from {low} to {high}, not {array.flat[first]}{where}")
    return array


def as_signed16(values):
    """A 16-bit register's values as signed numbers: an int16 array of their shape.

    A 16-bit register's values as the signed numbers they hold: 32768 to
    65535 (what a dump of a [15:0] register prints for a negative value) are
    -32768 to -1, and -32768 to 32767 stay as they are, so a dump written
    either way reads the same.  values is any integer array, sequence or
    scalar; one outside -32768..65535 is refused with ValueError naming the
    first.  Read a dump as int32 (np.loadtxt(..., dtype=np.int32)), then
    pass it here.
    """
    array = _sixteen_bits("as_signed16", values, -32768, 65535)
    return array.astype(_np.int64).astype(_np.uint16).view(_np.int16)


def as_unsigned16(values):
    """Signed 16-bit values as a register holds them: a uint16 array of their shape.

    The other way: signed 16-bit values (the model's results) as a [15:0]
    register holds them, -32768 to -1 as 32768 to 65535, for writing a
    design's expected values.  values outside -32768..65535 are refused
    with ValueError naming the first.
    """
    array = _sixteen_bits("as_unsigned16", values, -32768, 65535)
    return array.astype(_np.int64).astype(_np.uint16)
