"""pevro for Dask DataFrames: the answer columns added to every partition,
on whatever scheduler runs them (a distributed cluster's workers included).

    >>> import dask.dataframe as dd, pevro.dask
    >>> ddf = dd.read_csv("numbers-*.csv", dtype={"phone": str}, keep_default_na=False)
    >>> placed = pevro.dask.lookup(ddf, "phone")
    >>> placed.to_parquet("placed/")

The database goes to the workers by its file's path and fingerprint
(pevro.Database pickles so): every worker must see the same data file at
that path, or its tasks fail saying so.
"""

import pandas as pd

from . import _frame, _default_database


def _answer_partition(part, column, db, threads):
    answers = db.lookup_many(part[column], threads=threads)
    # By position: the answers are the partition's rows in order, and a
    # partition's index may repeat labels.
    return part.assign(**{name: answers[name].array for name in _frame.COLUMNS})


def lookup(ddf, column, db=None, threads=1):
    """`ddf` (a dask.dataframe.DataFrame) with the columns province, city,
    area_code, card_type, outcome and reason added, the answers for the
    numbers in `column`, as Database.lookup_many gives them: categoricals
    whose categories are the data file's and known up front, so they need
    no extra pass and concatenate across partitions.

    `db`: a pevro.Database; by default pevro.open()'s file, as this process
    finds it (the workers open that same file). `threads`: cores per
    partition (1 suits a worker that runs a task per core).
    """
    import dask.dataframe

    if not isinstance(ddf, dask.dataframe.DataFrame):
        raise TypeError(f"pevro.dask.lookup() takes a dask.dataframe.DataFrame, not {type(ddf).__name__}")
    if db is None:
        db = _default_database()
    if column not in ddf.columns:
        raise KeyError(f"no column {column!r}; the columns are {list(ddf.columns)}")
    clashes = [name for name in _frame.COLUMNS if name in ddf.columns]
    if clashes:
        raise ValueError(f"the DataFrame already has columns named {clashes}; rename them first")
    meta = ddf._meta.assign(**{name: pd.Categorical([], dtype=dtype) for name, dtype in db.dtypes.items()})
    return ddf.map_partitions(_answer_partition, column, db, threads, meta=meta)
