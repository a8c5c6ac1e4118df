"""A database's life: opening (and the messages pevro-lookup gives), reload,
being sent to another process, and answering on many threads at once."""

import concurrent.futures
import multiprocessing
import os
import pickle
import subprocess
import threading

import numpy as np
import pandas as pd
import pytest

import pevro
from conftest import assert_same_answers

BEIJING = "1380013 1380013 北京 北京 010 中国移动"
SHANGHAI = "1380013 1380013 上海 上海 021 中国移动"
NANJING = "1391234 1391234 江苏 南京 025 中国移动"


def write_data(path, *records):
    path.write_bytes("".join(record + "\r\n" for record in records).encode("gbk"))
    return path


def cli_message(lookup_exe, *args, env=None):
    """What pevro-lookup says on standard error, without its name."""
    run = subprocess.run([lookup_exe, *args, "13800138000"], capture_output=True, text=True, env=env)
    return run.stderr.replace("pevro-lookup: ", "").rstrip("\n")


def test_a_file_that_cannot_be_opened_is_an_error_in_the_librarys_words(tmp_path):
    os.mkfifo(tmp_path / "fifo.dat")
    for path, why in (
        (tmp_path / "missing.dat", "File not found."),
        (tmp_path, "it is a folder, not a regular file."),
        (tmp_path / "fifo.dat", "it is a FIFO, not a regular file."),
    ):
        with pytest.raises(pevro.Error) as raised:
            pevro.open(path)
        assert str(raised.value) == f"cannot open the data file {path}: {why}"


def test_a_file_with_a_malformed_record_is_an_error_naming_its_line(lookup_exe, tmp_path):
    path = write_data(tmp_path / "pevro.dat", BEIJING, NANJING, "1391235 x 江苏 南京 025 中国移动", BEIJING)
    with pytest.raises(pevro.Error) as raised:
        pevro.open(path)
    said = f"the data file {path} cannot be read from line 3 (Invalid numeric input)"
    assert str(raised.value) == said
    assert cli_message(lookup_exe, "--data", str(path)).startswith(said)


def test_without_a_path_the_file_is_found_where_pevro_lookup_finds_it(lookup_exe, tmp_path, monkeypatch):
    monkeypatch.setenv("XDG_DATA_HOME", str(tmp_path / "no-user-data"))
    monkeypatch.chdir(tmp_path)
    monkeypatch.setenv("PEVRO_DATA", str(tmp_path / "missing.dat"))
    with pytest.raises(pevro.Error) as raised:
        pevro.open()
    assert str(raised.value) == cli_message(lookup_exe)
    monkeypatch.delenv("PEVRO_DATA")
    write_data(tmp_path / "pevro.dat", BEIJING)
    db = pevro.open()
    assert db.path == str(tmp_path / "pevro.dat")
    assert db.lookup("13800138000").city == "北京"


def test_reload_swaps_in_a_file_that_reads_and_keeps_the_old_otherwise(tmp_path):
    path = write_data(tmp_path / "pevro.dat", BEIJING)
    db = pevro.open(path)
    before = db.lookup_many(["13800138000"])
    db.reload(write_data(tmp_path / "new.dat", SHANGHAI, NANJING))
    after = db.lookup_many(["13800138000", "13912345678"])
    assert list(after["city"]) == ["上海", "南京"]
    assert "南京" in db.dtypes["city"].categories and "北京" not in db.dtypes["city"].categories
    # A frame made before keeps the categories it was made with.
    assert list(before["city"]) == ["北京"] and "北京" in before["city"].cat.categories

    write_data(tmp_path / "bad.dat", BEIJING, "garbage")
    for bad, message in ((tmp_path / "missing.dat", "File not found"), (tmp_path / "bad.dat", "line 2")):
        with pytest.raises(pevro.Error, match=message):
            db.reload(bad)
        assert db.lookup("13800138000").city == "上海"
        assert db.path == str(tmp_path / "new.dat")

    # With no path, the file it was opened from, as it is now.
    write_data(tmp_path / "new.dat", BEIJING)
    db.reload()
    assert db.lookup("13800138000").city == "北京"


def test_lookups_during_reloads_answer_from_one_file_each(tmp_path):
    beijing = write_data(tmp_path / "beijing.dat", BEIJING)
    shanghai = write_data(tmp_path / "shanghai.dat", SHANGHAI, NANJING)
    db = pevro.open(beijing)
    numbers = np.full(200_000, 13800138000, dtype=np.int64)
    stop = threading.Event()

    def reload_back_and_forth():
        while not stop.is_set():
            db.reload(shanghai)
            db.reload(beijing)

    reloader = threading.Thread(target=reload_back_and_forth)
    reloader.start()
    try:
        for _ in range(30):
            answers = db.lookup_many(numbers, threads=2)
            cities = answers["city"]
            assert cities.nunique() == 1
            assert cities.iloc[0] == ("北京" if "北京" in cities.cat.categories else "上海")
    finally:
        stop.set()
        reloader.join()


def _answers_in_a_worker(db, values):
    return db.lookup_many(values)


def _spawned():
    return concurrent.futures.ProcessPoolExecutor(1, mp_context=multiprocessing.get_context("spawn"))


def test_a_database_sent_to_another_process_answers_as_here(db, tmp_path, monkeypatch):
    values = ["13800138000", "+86 139 1234 5678", "x", 19912345678]
    with _spawned() as worker:
        there = worker.submit(_answers_in_a_worker, db, values).result()
    pd.testing.assert_frame_equal(there, db.lookup_many(values))

    # A file found in the working folder goes by its absolute path, with
    # its links resolved: the other process may work elsewhere.
    folder = tmp_path / "data"
    folder.mkdir()
    write_data(folder / "v1.dat", BEIJING)
    os.symlink("v1.dat", folder / "pevro.dat")
    monkeypatch.chdir(folder)
    monkeypatch.delenv("PEVRO_DATA", raising=False)
    found = pevro.open()
    sent = pickle.dumps(found)
    assert str(folder / "v1.dat").encode() in sent
    monkeypatch.chdir(tmp_path)
    with _spawned() as worker:
        assert list(worker.submit(_answers_in_a_worker, found, ["13800138000"]).result()["city"]) == ["北京"]


@pytest.mark.parametrize(
    "change, words",
    [
        (lambda path: write_data(path, SHANGHAI), "hash of its first 4096 bytes"),
        (lambda path: write_data(path, BEIJING, NANJING), "size"),
        (lambda path: os.utime(path, ns=(0, 0)), "modification time"),
        (lambda path: os.remove(path), "File not found"),
    ],
    ids=["other bytes", "other size", "other time", "no file"],
)
def test_a_process_whose_file_differs_refuses_the_database(tmp_path, change, words):
    path = write_data(tmp_path / "pevro.dat", BEIJING)
    sent = pickle.dumps(pevro.open(path))
    os.utime(path, ns=(1, 10**18))  # a time of its own, so a rewrite is seen by more than its time
    change(path)
    with _spawned() as worker:
        with pytest.raises(pevro.Error, match=words):
            worker.submit(pickle.loads, sent).result()


def test_a_worker_opens_a_database_it_is_sent_many_times_once(tmp_path):
    path = write_data(tmp_path / "pevro.dat", BEIJING)
    sent = pickle.dumps(pevro.open(path))
    first = pickle.loads(sent)
    os.remove(path)
    # Same file, same bytes: answered from what was opened.
    assert pickle.loads(sent).lookup("13800138000").city == "北京"
    assert first.lookup("13800138000").city == "北京"


def test_each_column_type_on_threads_answers_as_its_values_one_by_one(db):
    # 300,000 rows: several threads' slices, each of many of the batches a
    # thread answers at a time, with rows known before any lookup (missing
    # values, fractions) scattered across their edges.
    rng = np.random.default_rng(3)
    numbers = rng.integers(13_000_000_000, 19_999_999_999, 300_000)
    texts = pd.Series(numbers.astype(str).astype(object))
    texts[::7] = "+86 " + texts[::7]
    gaps = pd.Series(numbers, dtype="Int64")
    gaps[::5] = pd.NA
    floats = numbers.astype(np.float64)
    floats[::3] = np.nan
    floats[1::11] += 0.5
    columns = {"int64": numbers, "str": texts, "Int64": gaps, "float64": floats}
    one_by_one = {kind: db.lookup_many(list(values)) for kind, values in columns.items()}
    for kind, values in columns.items():
        for threads in (1, 3):
            assert_same_answers(db.lookup_many(values, threads=threads), one_by_one[kind])
    # Calls at once, from two threads.
    with concurrent.futures.ThreadPoolExecutor(2) as pool:
        calls = {kind: pool.submit(db.lookup_many, values, threads=2) for kind, values in columns.items()}
        for kind, call in calls.items():
            assert_same_answers(call.result(), one_by_one[kind])
