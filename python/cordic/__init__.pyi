# Types of the cordic package, for type checkers.
from typing import Final, SupportsIndex

import numpy as np
import numpy.typing as npt

__version__: Final[str]
STEPS: Final[int]
ONE: Final[int]
GAIN: Final[int]
ARC_TAN: Final[tuple[int, ...]]

_Angles = npt.ArrayLike
_Int16Array = npt.NDArray[np.int16]

def sin_cos(angle: SupportsIndex) -> tuple[int, int]: ...
_Format = str | tuple[int, int, int] | None

def sin_cos_many(
    angles: _Angles, out: tuple[_Int16Array, _Int16Array] | None = None, format: _Format = None
) -> tuple[np.ndarray, np.ndarray] | tuple[np.integer, np.integer]: ...
def trace(angle: SupportsIndex, format: _Format = None) -> np.ndarray: ...
def as_signed16(values: npt.ArrayLike) -> _Int16Array: ...
def as_unsigned16(values: npt.ArrayLike) -> npt.NDArray[np.uint16]: ...
