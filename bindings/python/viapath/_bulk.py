"""Bulk results: numpy arrays when numpy can be imported, plain lists otherwise."""
import ctypes

from . import _args

try:
    import numpy
except ImportError:
    numpy = None


def id_array(ids, name):
    """ids (any iterable of integers, or an integer numpy array) as a ctypes
    int32 array, every one range-checked; ValueError naming the first bad one."""
    if numpy is not None and isinstance(ids, numpy.ndarray):
        ids = ids.reshape(-1).tolist()
    checked = [_args.int32(v, "%s[%d]" % (name, k)) for k, v in enumerate(ids)]
    _args.count(len(checked), "the number of " + name)
    return (ctypes.c_int32 * len(checked))(*checked)


def matrix_buffer(rows, cols):
    """A row-major float32 buffer for rows x cols cells and a pointer to it."""
    if numpy is not None:
        out = numpy.empty((rows, cols), dtype=numpy.float32)
        return out, out.ctypes.data_as(ctypes.POINTER(ctypes.c_float))
    out = (ctypes.c_float * (rows * cols))()
    return out, ctypes.cast(out, ctypes.POINTER(ctypes.c_float))


def matrix_result(out, rows, cols):
    if numpy is not None:
        return out
    flat = list(out)
    return [flat[r * cols:(r + 1) * cols] for r in range(rows)]


def floats(values):
    """float32 distances (numpy) or a list of floats."""
    return numpy.array(values, dtype=numpy.float32) if numpy is not None else list(values)


def ints(values):
    return numpy.array(values, dtype=numpy.int32) if numpy is not None else list(values)


def doubles(values):
    return numpy.array(values, dtype=numpy.float64) if numpy is not None else list(values)
