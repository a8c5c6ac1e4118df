"""What lookup_many() accepts, sorted into the three forms the compiled part
reads: int64 numbers (with the rows that are missing), float64 numbers, or
Python objects one by one."""

import numpy as np
import pandas as pd

_INT64_MAX = np.iinfo(np.int64).max


class Values:
    """A batch ready for the compiled part: `kind` is "int64", "float64" or
    "objects"; `data` the numbers (a contiguous array) or the objects (a
    tuple or object array); `missing` a boolean mask or None; `index` the
    index the answers get (None: 0, 1, 2, ...)."""

    __slots__ = ("kind", "data", "missing", "index")

    def __init__(self, kind, data, missing=None, index=None):
        self.kind = kind
        self.data = data
        self.missing = missing
        self.index = index


def _wrong(what, kind):
    return TypeError(
        f"lookup_many() takes a list, tuple, numpy array or pandas Series of phone numbers "
        f"(str, int, float or missing values); got {what}{kind}"
    )


def _type_name(value):
    kind = type(value)
    return kind.__qualname__ if kind.__module__ == "builtins" else f"{kind.__module__}.{kind.__qualname__}"


def _from_numpy(array, what):
    if array.ndim != 1:
        raise _wrong(f"a {array.ndim}-dimensional array", "")
    kind = array.dtype.kind
    if kind == "i" or (kind == "u" and array.dtype.itemsize < 8):
        return Values("int64", np.ascontiguousarray(array, dtype=np.int64))
    if kind == "u":
        # Above int64's range a uint64 is still a number: its digits.
        if len(array) and array.max() > _INT64_MAX:
            return Values("objects", array.astype(object))
        return Values("int64", np.ascontiguousarray(array, dtype=np.int64))
    if kind == "f":
        if array.dtype != np.float64:
            # float32 holds seven digits: an eleven-digit number in it is
            # already another number.
            raise _wrong(what, f" of {array.dtype}, which cannot hold an eleven-digit number; use float64, Int64 or str")
        return Values("float64", np.ascontiguousarray(array))
    if kind == "O":
        return Values("objects", np.ascontiguousarray(array))
    if kind == "U":
        return Values("objects", array.astype(object))
    raise _wrong(what, f" of {array.dtype}")


def _from_extension(array, what):
    dtype = array.dtype
    if isinstance(dtype, pd.CategoricalDtype) or isinstance(dtype, pd.StringDtype):
        return Values("objects", np.asarray(array, dtype=object))
    if pd.api.types.is_bool_dtype(dtype):
        raise _wrong(what, f" of {dtype}")
    if pd.api.types.is_integer_dtype(dtype) and isinstance(array, pd.api.extensions.ExtensionArray):
        missing = np.asarray(array.isna(), dtype=bool)
        if dtype.kind == "u" and dtype.itemsize == 8:
            raw = array.to_numpy(dtype=np.uint64, na_value=0)
            if len(raw) and raw.max() > _INT64_MAX:
                return Values("objects", array.to_numpy(dtype=object, na_value=None))
            numbers = raw.astype(np.int64)
        else:
            numbers = array.to_numpy(dtype=np.int64, na_value=0)
        return Values("int64", numbers, missing if missing.any() else None)
    if pd.api.types.is_float_dtype(dtype) and isinstance(array, pd.api.extensions.ExtensionArray):
        if dtype.numpy_dtype != np.float64:
            raise _wrong(what, f" of {dtype}, which cannot hold an eleven-digit number; use Float64, Int64 or str")
        return Values("float64", array.to_numpy(dtype=np.float64, na_value=np.nan))
    raise _wrong(what, f" of {dtype}")


def read(values):
    """`values` sorted into a Values, or TypeError naming what it is."""
    if isinstance(values, pd.Series):
        what = "a Series"
        index = values.index
        array = values.array
    elif isinstance(values, (pd.Index, pd.api.extensions.ExtensionArray)):
        what, index, array = f"a {type(values).__name__}", None, values
        if isinstance(values, pd.Index):
            array = values.array
    elif isinstance(values, np.ndarray):
        return _from_numpy(values, "an array")
    elif isinstance(values, (list, tuple)):
        return Values("objects", tuple(values))
    elif values is None:
        raise _wrong("None", "")
    elif isinstance(values, (str, bytes, int, float)):
        raise _wrong(f"one {type(values).__name__}", "; db.lookup() takes one number")
    else:
        raise _wrong(_type_name(values), "")
    # A Series holds a numpy array (PandasArray) or one of pandas' own.
    if isinstance(array, pd.arrays.PandasArray):
        result = _from_numpy(array.to_numpy(), what)
    else:
        result = _from_extension(array, what)
    result.index = index
    return result
