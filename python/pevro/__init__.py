"""Where a Chinese mobile number belongs — province, city, area code and
card type — looked up offline in a local data file of number ranges,
pevro.dat, a column of numbers at a time.

    >>> import pevro
    >>> db = pevro.open()                       # the file pevro-lookup would find
    >>> db.lookup("13800138000")
    Answer(province='北京', city='北京', area_code='010', card_type='中国移动', outcome='found', reason=None)
    >>> places = db.lookup_many(df["phone"])    # a DataFrame with df's index
    >>> df = df.join(places)

Every number is answered as `pevro-lookup --csv` answers the same cell:
read as people and spreadsheets write numbers ("+86 138-0013-8000",
13800138000.0, '="13800138000"', full-width digits), and a number that is
none is no error but a row whose outcome is "rejected" with its reason.

The answer columns, and what Answer holds:

    province, city, area_code, card_type
        the data file's place for the number; "未知" four times when no
        record covers it; empty (NaN, None) when it was rejected. Area codes
        are text: "010" keeps its zero.
    outcome
        "found", "not_found", "rejected" or "data_error".
    reason
        why it was rejected ("not a mobile number: ..."); empty otherwise.

In a DataFrame all six are categoricals whose categories are the data
file's whole list for that field, the same in every call: the results of
many calls concatenate (pd.concat) and compare without turning into
objects, and a million rows take about 8 bytes each.

pevro.dask.lookup() does the same for a Dask DataFrame.
"""

import collections
import os
import threading

import numpy as np
import pandas as pd

from . import _frame, _values
from ._pevro import Error, configure, find_data_file, version
from ._pevro import open as _open_data

__all__ = ["Answer", "Database", "Error", "lookup_many", "open", "version"]
__version__ = version

Error.__module__ = __name__
Error.__doc__ = """A data file that cannot be found, opened or read to its end, or
that is not the one a database sent to this process was opened from. The
message is the one pevro-lookup prints ("cannot open the data file
/x/pevro.dat: File not found.")."""

configure((pd.NA, pd.NaT), np.integer)


class Answer(collections.namedtuple("Answer", _frame.COLUMNS)):
    """One number's answer: province, city, area_code, card_type (str, or
    None when rejected), outcome (str) and reason (str, or None unless
    rejected)."""

    __slots__ = ()


def _threads(threads):
    if isinstance(threads, bool) or not isinstance(threads, int):
        raise TypeError(f"threads must be an int, not {type(threads).__name__}")
    if threads < 1:
        raise ValueError(f"threads must be 1 or more, not {threads}")
    # No call is ever cut in more slices than this (nor than it has rows
    # for: a thread takes 32,768 at least).
    return min(threads, 1024)


class _Opened:
    """A compiled database with what the Python side keeps beside it."""

    __slots__ = ("data", "path", "resolved", "dtypes")

    def __init__(self, data, path, resolved):
        self.data = data
        self.path = path
        self.resolved = resolved
        self.dtypes = _frame.column_dtypes(data)


def _open_file(path):
    """Opens `path` (str or path-like): the compiled database, and the file's
    path made absolute and with its links resolved, which is what a process
    it is sent to opens."""
    if not isinstance(path, (str, os.PathLike)):
        raise TypeError(f"path must be str or os.PathLike, not {type(path).__name__}")
    path = os.fsdecode(path)
    # Opened as given, so that messages name the file as the caller did.
    data = _open_data(path)
    return _Opened(data, os.path.abspath(path), os.path.realpath(path))


class Database:
    """A data file opened for lookups. Get one with pevro.open().

    Its methods may be called from many threads at once; lookups let the
    interpreter's lock go while they run.
    """

    __slots__ = ("_opened", "_reloading", "__weakref__")

    def __init__(self, opened):
        # A snapshot swapped whole by reload(): a call reads it once, so it
        # answers from one file and gives that file's categories.
        self._opened = opened
        self._reloading = threading.Lock()

    @property
    def path(self):
        """The data file's path, absolute, as it was opened."""
        return self._opened.path

    @property
    def info(self):
        """What was opened: path, size (bytes), modified_ns (its modification
        time, nanoseconds since 1970), head_hash (FNV-1a of its first 4,096
        bytes), records, places (distinct place texts) and prefixes (how many
        of the mobile prefixes 1000000..1999999 it covers)."""
        opened = self._opened
        data = opened.data
        return Info(opened.path, data.size, data.modified_ns, data.head_hash, data.records, data.places, data.prefixes)

    @property
    def dtypes(self):
        """The six answer columns' CategoricalDtypes, by column name."""
        return dict(self._opened.dtypes)

    def lookup(self, number):
        """The Answer for one number: a str as written, an int, a float (a
        whole one as its integer), or None/NaN/pd.NA (an empty cell).
        TypeError for any other type."""
        return tuple.__new__(Answer, self._opened.data.lookup(number))

    def lookup_many(self, values, threads=1):
        """A DataFrame of the answers for `values`, row for row, with the
        columns province, city, area_code, card_type, outcome and reason.

        `values` is a list or tuple, a numpy array or a pandas Series (whose
        index the result takes) of phone numbers:

        - str, as written, read as pevro-lookup --csv reads a cell;
        - int64 (and the other integer types), as their digits;
        - float64, the way read_csv hands back a phone column with gaps: a
          whole number is its integer (13800138000.0 is 13800138000), NaN an
          empty cell, anything else the text Python writes for it (1.5,
          1e-05: rejected as a fraction). float32 cannot hold an
          eleven-digit number and is refused;
        - pandas' nullable Int64 (pd.NA an empty cell) and string dtypes, and
          categoricals of any of these;
        - in a list or an object array, any mix of str, int, float and
          missing values (None, NaN, pd.NA).

        A float column cannot say how its cells were written: read_csv turns
        "1.38001E+10" (a spreadsheet that dropped digits, which pevro-lookup
        refuses) into 13800100000.0, which is found. Read the column with
        dtype=str and keep_default_na=False for pevro-lookup's answer on
        every cell.

        TypeError, naming the type, for any other container or value; a
        number that is no mobile number is a row with outcome "rejected".

        `threads`: the cores this one call uses (the work is split among
        them; the interpreter's lock is let go meanwhile).
        """
        threads = _threads(threads)
        opened = self._opened
        batch = _values.read(values)
        data = opened.data
        if batch.kind == "int64":
            codes = data.codes_of_int64(batch.data, batch.missing, threads)
        elif batch.kind == "float64":
            codes = data.codes_of_float64(batch.data, threads)
        else:
            codes = data.codes_of_objects(batch.data, threads)
        return _frame.answers_frame(codes, opened.dtypes, batch.index)

    def reload(self, path=None):
        """Opens `path` (by default the file this database was opened from, as
        it is now) and, only when it opens and reads to its end, answers
        from it from then on; calls under way finish on the old file.
        Otherwise raises Error and keeps the old file."""
        with self._reloading:
            self._opened = _open_file(self._opened.path if path is None else path)

    def __reduce__(self):
        # Sent by the file's path and fingerprint, not its contents: the
        # process it goes to opens the same file, and refuses one that is
        # not the same (its categories would not be either).
        opened = self._opened
        data = opened.data
        return (_received, (opened.resolved, data.size, data.modified_ns, data.head_hash))

    def __dask_tokenize__(self):
        opened = self._opened
        return ("pevro.Database", opened.resolved, opened.data.size, opened.data.modified_ns, opened.data.head_hash)

    def __repr__(self):
        return f"<pevro.Database {self.path!r}, {self._opened.data.records} records>"


Info = collections.namedtuple("Info", "path size modified_ns head_hash records places prefixes")


def open(path=None):  # noqa: A001 - the module's own open, as in gzip.open
    """The data file at `path` opened for lookups; with no path, the file
    pevro-lookup finds: $PEVRO_DATA; else pevro.dat in the working folder;
    else your own data set ($XDG_DATA_HOME/pevro, by default
    ~/.local/share/pevro); else the one installed with pevro
    (/usr/share/pevro/pevro.dat).

    Raises Error, with pevro-lookup's message, when the file is missing,
    cannot be read, or holds a record that does not read.
    """
    if path is None:
        path = find_data_file()
    return Database(_open_file(path))


# Databases this process was sent, by fingerprint: a worker that is sent
# the same database with every task opens its file once. A few at most,
# the newest kept.
_received_data = collections.OrderedDict()
_received_lock = threading.Lock()
_RECEIVED_KEPT = 4


def _received(resolved, size, modified_ns, head_hash):
    """A database sent to this process (unpickled): its file opened here,
    and held to the fingerprint it was sent with."""
    key = (resolved, size, modified_ns, head_hash)
    with _received_lock:
        opened = _received_data.get(key)
        if opened is None:
            opened = _open_file(resolved)
            here = (opened.data.size, opened.data.modified_ns, opened.data.head_hash)
            if here != key[1:]:
                raise Error(_not_the_same_file(resolved, key[1:], here))
            _received_data[key] = opened
            while len(_received_data) > _RECEIVED_KEPT:
                _received_data.popitem(last=False)
        else:
            _received_data.move_to_end(key)
    return Database(opened)


def _not_the_same_file(path, sent, here):
    names = ("size", "modification time (ns)", "hash of its first 4096 bytes")
    differ = "; ".join(f"{name} {there} there, {mine} here" for name, there, mine in zip(names, sent, here) if there != mine)
    return (
        f"the data file {path} in this process is not the one the database was opened from ({differ}): "
        f"its answers and categories would differ; give every process the same file"
    )


_default = None
_default_lock = threading.Lock()


def _default_database():
    global _default
    with _default_lock:
        if _default is None:
            _default = open()
        return _default


def lookup_many(values, threads=1):
    """Database.lookup_many() on the default database: the file pevro.open()
    finds, opened on the first call in each process and kept."""
    return _default_database().lookup_many(values, threads=threads)
