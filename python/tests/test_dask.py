"""pevro.dask.lookup on a cluster of two worker processes on this machine,
over a CSV that Dask reads in several partitions: the answers are
pevro-lookup --csv's on the same file, row for row."""

import csv
import logging

import dask.dataframe as dd
import numpy as np
import pytest
from distributed import Client, LocalCluster

import pevro
import pevro.dask
from conftest import ANSWER_COLUMNS, as_text, cli_answers

ROWS = 200_000


def _write_customers(path):
    """Customers with a phone column as people and spreadsheets write it:
    mostly plain numbers, some with +86, spaces and dashes, some empty,
    some that are no number, and a note column that needs CSV quoting."""
    rng = np.random.default_rng(25)
    numbers = rng.integers(13_000_000_000, 19_999_999_999, ROWS)
    kinds = rng.integers(0, 100, ROWS)
    with open(path, "w", newline="", encoding="utf-8") as out:
        writer = csv.writer(out, lineterminator="\n")
        writer.writerow(["id", "phone", "note"])
        for i, (number, kind) in enumerate(zip(numbers, kinds)):
            text = str(number)
            if kind < 5:
                text = f"+86 {text[:3]}-{text[3:7]}-{text[7:]}"
            elif kind < 7:
                text = ""
            elif kind < 9:
                text = text[:6]
            elif kind < 10:
                text = f"{text}.0"
            note = 'said "call back", later' if kind % 13 == 0 else "ok"
            writer.writerow([i, text, note])


def _databases_received():
    return len(pevro._received_data)


def test_a_cluster_answers_a_csv_as_pevro_lookup(lookup_exe, data_file, tmp_path, monkeypatch):
    path = tmp_path / "customers.csv"
    _write_customers(path)
    # The default database, as the driver finds it: the workers are sent
    # its path and fingerprint.
    monkeypatch.setenv("PEVRO_DATA", data_file)

    ddf = dd.read_csv(path, blocksize=path.stat().st_size // 5 + 1, dtype={"phone": str}, keep_default_na=False)
    assert ddf.npartitions >= 4
    placed = pevro.dask.lookup(ddf, "phone")
    assert list(placed.columns) == ["id", "phone", "note", *ANSWER_COLUMNS]
    with LocalCluster(
        n_workers=2,
        threads_per_worker=1,
        processes=True,
        host="127.0.0.1",
        dashboard_address=None,
        local_directory=str(tmp_path / "workers"),
        silence_logs=logging.ERROR,
    ) as cluster, Client(cluster) as client:
        result = placed.compute()
        assert sum(client.run(_databases_received).values()) >= 1

    assert len(result) == ROWS
    assert list(result["id"]) == list(range(ROWS))
    db = pevro.open(data_file)
    for name in ANSWER_COLUMNS:
        assert result[name].dtype == placed[name].dtype == db.dtypes[name], name
    answers = cli_answers(lookup_exe, data_file, path)
    got = as_text(result)
    mismatched = (got != answers).any(axis=1)
    assert not mismatched.any(), f"{mismatched.sum()} rows differ, the first:\n{got[mismatched].head()}"


def test_lookup_refuses_what_it_cannot_add_to(db):
    ddf = dd.from_dict({"phone": ["13800138000"], "city": ["x"]}, npartitions=1)
    with pytest.raises(ValueError, match="city"):
        pevro.dask.lookup(ddf, "phone", db=db)
    with pytest.raises(KeyError, match="mobile"):
        pevro.dask.lookup(ddf, "mobile", db=db)
    with pytest.raises(TypeError, match="DataFrame"):
        pevro.dask.lookup(ddf.compute(), "phone", db=db)
