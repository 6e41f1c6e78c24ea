"""The Python model against the engine's own definition, on every angle.

The reference here is the plain if/else form of the fourteen steps, written
again in NumPy from the published constants (each derived again below from
arctan(2^-i) and the steps' magnification), so that a wrong binding, a wrong
table or a wrong batch shows as a mismatch.  Then the refusals of wrong
input, and the README's scoreboard on a dump with one fault in it.
"""
import math
import unittest

import numpy as np

import cordic


def plain_steps(angles):
    """The fold, fourteen if/else steps in 16-bit arithmetic, the unfold."""
    a = angles.astype(np.int32)
    quadrant = a >> 14
    low = a & 0x3FFF
    r = np.where(quadrant % 2 == 1, 16384 - low, low)
    x = np.full(a.shape, cordic.GAIN, dtype=np.int32)
    y = np.zeros(a.shape, dtype=np.int32)
    z = -r
    for i, arc in enumerate(cordic.ARC_TAN):
        turn = np.where(z < 0, 1, -1)  # counter-clockwise while z < 0
        x, y, z = x - turn * (y >> i), y + turn * (x >> i), z + turn * arc
    cosine = np.where((quadrant == 1) | (quadrant == 2), -x, x)
    sine = np.where(quadrant >= 2, -y, y)
    return sine.astype(np.int16), cosine.astype(np.int16)


class Constants(unittest.TestCase):
    def test_the_published_constants(self):
        self.assertEqual(cordic.STEPS, 14)
        self.assertEqual(cordic.ONE, 16384)
        arc_tan = tuple(int(math.atan(2.0**-i) / (math.pi / 2) * 16384 + 0.5) for i in range(14))
        self.assertEqual(cordic.ARC_TAN, arc_tan)
        magnification = math.prod(math.sqrt(1 + 4.0**-i) for i in range(14))
        self.assertEqual(cordic.GAIN, int(16384 / magnification + 0.5))


class EveryAngle(unittest.TestCase):
    angles = np.arange(65536, dtype=np.uint16)

    def test_batch_is_bit_identical_to_the_plain_steps(self):
        sines, cosines = cordic.sin_cos_many(self.angles)
        self.assertEqual((sines.dtype, cosines.dtype), (np.int16, np.int16))
        self.assertEqual((sines.shape, cosines.shape), ((65536,), (65536,)))
        plain_sines, plain_cosines = plain_steps(self.angles)
        wrong = np.flatnonzero((sines != plain_sines) | (cosines != plain_cosines))
        self.assertEqual(wrong.size, 0, f"first wrong angle: {wrong[:1]}")

    def test_one_call_agrees_with_the_batch(self):
        sines, cosines = cordic.sin_cos_many(self.angles)
        wrong = [a for a in range(65536) if cordic.sin_cos(a) != (sines[a], cosines[a])]
        self.assertEqual(wrong[:5], [])

    def test_known_angles(self):
        self.assertEqual(cordic.sin_cos(8192), (11586, 11585))  # 45 degrees
        self.assertEqual(cordic.sin_cos(np.uint16(10923)), (14191, 8191))  # 60 degrees, a NumPy integer

    def test_strided_and_empty_arrays(self):
        every_third = self.angles[::3]
        sines, cosines = cordic.sin_cos_many(every_third)
        plain_sines, plain_cosines = plain_steps(every_third)
        self.assertTrue(np.array_equal(sines, plain_sines) and np.array_equal(cosines, plain_cosines))
        sines, cosines = cordic.sin_cos_many(np.array([], dtype=np.uint16))
        self.assertEqual((sines.size, cosines.size), (0, 0))


class Refusals(unittest.TestCase):
    def test_wrong_input_is_refused(self):
        cases = [
            (cordic.sin_cos_many, np.arange(4, dtype=np.int16), TypeError, "dtype uint16, not int16"),
            (cordic.sin_cos_many, np.arange(4, dtype=np.float64), TypeError, "dtype uint16, not float64"),
            (cordic.sin_cos_many, np.arange(4, dtype=np.uint32), TypeError, "dtype uint16, not uint32"),
            (cordic.sin_cos_many, [0, 8192], TypeError, "numpy array of dtype uint16, not list"),
            (cordic.sin_cos_many, np.zeros((2, 2), dtype=np.uint16), ValueError, "one-dimensional"),
            (cordic.sin_cos_many, np.uint16(5), TypeError, "numpy array"),
            (cordic.sin_cos, 65536, ValueError, "from 0 to 65535"),
            (cordic.sin_cos, -1, ValueError, "from 0 to 65535"),
            (cordic.sin_cos, 2**70, ValueError, "from 0 to 65535"),
            (cordic.sin_cos, 1.5, TypeError, "integer"),
            (cordic.sin_cos, True, TypeError, "integer"),
        ]
        for call, argument, error, message in cases:
            with self.subTest(call=call.__name__, argument=repr(argument)):
                with self.assertRaisesRegex(error, message):
                    call(argument)


class Scoreboard(unittest.TestCase):
    def test_reports_the_first_mismatch(self):
        # A design's dump with two faults; the README's scoreboard, as it stands.
        angles = np.arange(65536, dtype=np.uint16)
        dut_sin, dut_cos = cordic.sin_cos_many(angles)
        dut_sin, dut_cos = dut_sin.copy(), dut_cos.copy()
        dut_cos[40000] += 1
        dut_sin[50000] -= 1
        sin, cos = cordic.sin_cos_many(angles)
        bad = np.flatnonzero((dut_sin != sin) | (dut_cos != cos))
        self.assertEqual(bad.tolist(), [40000, 50000])
        self.assertEqual(int(bad[0]), 40000)


if __name__ == "__main__":
    unittest.main()
