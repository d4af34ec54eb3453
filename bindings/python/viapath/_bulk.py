"""Bulk results: numpy arrays when numpy can be imported, plain lists otherwise.
numpy is imported at the first bulk call, not with the package: a host that
only routes never pays for it."""
import ctypes

from . import _args

_numpy = False  # not looked for yet


def numpy_module():
    """The numpy module, or None where it cannot be imported."""
    global _numpy
    if _numpy is False:
        try:
            import numpy
        except ImportError:
            numpy = None
        _numpy = numpy
    return _numpy


def id_array(ids, name):
    """ids (any iterable of integers, or an integer numpy array) as a ctypes
    int32 array, every one range-checked; ValueError naming the first bad one."""
    numpy = numpy_module()
    if numpy is not None and isinstance(ids, numpy.ndarray):
        if ids.dtype.kind in "iu":
            return _checked_numpy_ids(ids.reshape(-1), name)
        ids = ids.reshape(-1).tolist()
    checked = [_args.int32(v, "%s[%d]" % (name, k)) for k, v in enumerate(ids)]
    _args.count(len(checked), "the number of " + name)
    return (ctypes.c_int32 * len(checked))(*checked)


def _checked_numpy_ids(ids, name):
    # The range check on the whole array at once; a large array of ids would
    # otherwise cost a Python call per id.
    numpy = numpy_module()
    bad = numpy.flatnonzero((ids < _args.INT32_MIN) | (ids > _args.INT32_MAX))
    if len(bad):
        _args.int32(int(ids[bad[0]]), "%s[%d]" % (name, bad[0]))
    _args.count(len(ids), "the number of " + name)
    return (ctypes.c_int32 * len(ids)).from_buffer(ids.astype(numpy.int32))


def double_array(values, name, count):
    """values (numbers, or a numpy array) as a ctypes double array of exactly
    `count` items; TypeError naming a value that is not a number."""
    numpy = numpy_module()
    if not (numpy is not None and isinstance(values, numpy.ndarray)):
        try:
            values = list(values)
        except TypeError:
            raise TypeError("%s must be a sequence of numbers, not %s"
                            % (name, type(values).__name__)) from None
    if numpy is not None:
        try:
            flat = numpy.asarray(values, dtype=numpy.float64).reshape(-1)
        except (TypeError, ValueError):
            flat = None  # the per-value check below names the culprit
        if flat is not None:
            _check_count(len(flat), name, count)
            return (ctypes.c_double * len(flat)).from_buffer(flat.copy())
    checked = [_args.real(v, "%s[%d]" % (name, k)) for k, v in enumerate(values)]
    _check_count(len(checked), name, count)
    return (ctypes.c_double * len(checked))(*checked)


def _check_count(n, name, count):
    if n != count:
        raise ValueError("%s has %d values for %d ids" % (name, n, count))


def _buffer(rows, cols, dtype, ctype):
    """A row-major buffer for rows x cols cells and a pointer to it."""
    numpy = numpy_module()
    if numpy is not None:
        out = numpy.empty((rows, cols), dtype=dtype)
        return out, out.ctypes.data_as(ctypes.POINTER(ctype))
    out = (ctype * (rows * cols))()
    return out, ctypes.cast(out, ctypes.POINTER(ctype))


def matrix_buffer(rows, cols):
    """float32 cells (the matrix of the searches)."""
    return _buffer(rows, cols, "float32", ctypes.c_float)


def double_buffer(rows, cols):
    """float64 cells (the hierarchy's exact distances)."""
    return _buffer(rows, cols, "float64", ctypes.c_double)


def matrix_result(out, rows, cols):
    if numpy_module() is not None:
        return out
    flat = list(out)
    return [flat[r * cols:(r + 1) * cols] for r in range(rows)]


def _array(values, dtype):
    numpy = numpy_module()
    return numpy.array(values, dtype=getattr(numpy, dtype)) if numpy is not None else list(values)


def floats(values):
    """float32 distances (numpy) or a list of floats."""
    return _array(values, "float32")


def ints(values):
    return _array(values, "int32")


def doubles(values):
    return _array(values, "float64")


def int64s(values):
    """int64 ids (numpy) or a list (OpenStreetMap's ids need 64 bits)."""
    return _array(values, "int64")
