"""lookup_many() answers as pevro-lookup --csv answers the same cells, for
every form a number is written in and every type a column comes in; the
categories are the data file's and the same in every call."""

import os
import subprocess
import sys

import numpy as np
import pandas as pd
import pytest

import pevro
from conftest import ANSWER_COLUMNS, as_text, cli_answers, write_column_csv

# Written forms, as a table's cells hold them.
TEXTS = [
    "13800138000",
    "+86 138-0013-8000",
    "(138) 0013 8000",
    "１３８００１３８０００",
    "13800138000\u3000",
    "138.0013.8000",
    "13800138000.0",
    "13800138000.00",
    '="13800138000"',
    "'13800138000",
    "1.3800138000E+10",
    "1.38001E+10",
    "8613800138000",
    "008613800138000",
    "+8613800138000",
    "+1 2025550123",
    "1380013800.0",
    "138.00138000",
    "-13800138000",
    "-13800138000.0",
    "19912345678",
    "19512345678",
    "17400000000",
    "23800138000",
    "12345",
    "",
    "   ",
    "abc",
    "1380013800O",
    "1.5",
    "1e-05",
    "inf",
    "NA",
    "北京",
    "13800138000\n",
    "1" * 100,
]


@pytest.fixture(scope="module")
def text_answers(lookup_exe, data_file, tmp_path_factory):
    return cli_answers(lookup_exe, data_file, write_column_csv(tmp_path_factory.mktemp("texts") / "t.csv", TEXTS))


@pytest.mark.parametrize(
    "make",
    [
        list,
        tuple,
        lambda t: np.array(t, dtype=object),
        np.array,  # numpy's own str dtype, <U100
        lambda t: pd.Series(t),
        lambda t: pd.Series(t, dtype="string"),
        lambda t: pd.Series(t, dtype="category"),
        lambda t: pd.Index(t),
    ],
    ids=["list", "tuple", "object-array", "str-array", "Series", "string-Series", "category-Series", "Index"],
)
def test_written_forms_answer_as_pevro_lookup(db, text_answers, make):
    got = db.lookup_many(make(TEXTS))
    assert list(got.columns) == ANSWER_COLUMNS
    pd.testing.assert_frame_equal(as_text(got), text_answers)


def test_one_lookup_is_the_batch_row(db):
    frame = db.lookup_many(TEXTS)
    for text, row in zip(TEXTS, frame.itertuples(index=False)):
        answer = db.lookup(text)
        assert isinstance(answer, pevro.Answer)
        assert answer == tuple(None if pd.isna(value) else value for value in row), text


def test_the_input_index_is_kept(db):
    series = pd.Series(["13800138000", "x", "13800138000"], index=["b", "a", "b"])
    got = db.lookup_many(series)
    assert list(got.index) == ["b", "a", "b"]
    assert list(got["outcome"]) == ["found", "rejected", "found"]


# Integers, and the cells they were read from.
NUMBERS = [13800138000, 8613800138000, 19912345678, 12345, 0, -13800138000, 10**12, 2**63 - 1, -(2**63)]


@pytest.mark.parametrize(
    "make",
    [
        list,
        lambda n: np.array(n, dtype=np.int64),
        lambda n: np.array(n, dtype=">i8"),
        lambda n: np.repeat(np.array(n, dtype=np.int64), 2)[::2],
        lambda n: pd.Series(n),
        lambda n: pd.Series(n, dtype="Int64"),
    ],
    ids=["list", "int64", "big-endian", "strided", "Series", "Int64"],
)
def test_integers_answer_as_their_digits(db, expected, make):
    pd.testing.assert_frame_equal(as_text(db.lookup_many(make(NUMBERS))), expected([str(n) for n in NUMBERS]))


@pytest.mark.parametrize(
    "values, texts",
    [
        (pd.Series([13800138000, None, 12345], dtype="Int64"), ["13800138000", "", "12345"]),
        (pd.Series([13800138000, None], dtype="UInt64"), ["13800138000", ""]),
        (np.array([13800138000, 2**64 - 1], dtype=np.uint64), ["13800138000", str(2**64 - 1)]),
        (pd.Series([2**64 - 1, None], dtype="UInt64"), [str(2**64 - 1), ""]),
        (np.array([1380013, 0], dtype=np.int32), ["1380013", "0"]),
        ([10**30, -(10**30), np.int64(13800138000), np.uint64(2**64 - 1)],
         [str(10**30), str(-(10**30)), "13800138000", str(2**64 - 1)]),
        (pd.Series([13800138000.0, None], dtype="Float64"), ["13800138000", ""]),
    ],
    ids=["Int64-missing", "UInt64", "uint64-beyond-int64", "UInt64-beyond-int64", "int32", "big-ints", "Float64"],
)
def test_other_integer_types(db, expected, values, texts):
    pd.testing.assert_frame_equal(as_text(db.lookup_many(values)), expected(texts))


# Cells of a number column with gaps: pandas reads it as float64.
NUMBER_CELLS = [
    "13800138000",
    "",
    "8613800138000",
    "-13800138000",
    "0",
    "1.5",
    "13800138000.5",
    "0.00001",
    "1e-05",
    "19912345678",
    "12345",
    "99999999999999999999",
    "inf",
    "-inf",
    "13800138000.0",
    "-0.0",
]


def test_a_number_column_read_by_pandas_answers_as_its_cells(db, lookup_exe, data_file, tmp_path):
    path = write_column_csv(tmp_path / "numbers.csv", NUMBER_CELLS)
    column = pd.read_csv(path)["phone"]
    assert column.dtype == np.float64
    cells = cli_answers(lookup_exe, data_file, path)
    pd.testing.assert_frame_equal(as_text(db.lookup_many(column)), cells)
    # The same floats one by one in a list.
    pd.testing.assert_frame_equal(as_text(db.lookup_many(list(column))), cells)


def test_integer_cells_with_gaps_read_as_Int64_or_float64_answer_alike(db, lookup_exe, data_file, tmp_path):
    path = write_column_csv(tmp_path / "gaps.csv", ["13800138000", "", "8613800138000", "-13800138000", "12345"])
    as_int = pd.read_csv(path, dtype={"phone": "Int64"})["phone"]
    as_float = pd.read_csv(path)["phone"]
    cells = cli_answers(lookup_exe, data_file, path)
    pd.testing.assert_frame_equal(as_text(db.lookup_many(as_int)), cells)
    pd.testing.assert_frame_equal(as_text(db.lookup_many(as_float)), cells)


def test_a_text_column_read_by_pandas_answers_as_pevro_lookup(db, lookup_exe, data_file, tmp_path):
    path = write_column_csv(tmp_path / "texts.csv", TEXTS)
    column = pd.read_csv(path, dtype=str, keep_default_na=False)["phone"]
    pd.testing.assert_frame_equal(as_text(db.lookup_many(column)), cli_answers(lookup_exe, data_file, path))


def _field_values(data_file):
    """Every value each place field of the data file holds."""
    fields = [set() for _ in range(4)]
    with open(data_file, encoding="gbk") as lines:
        for line in lines:
            for values, value in zip(fields, line.split()[2:]):
                values.add(value)
    return fields


def test_categories_are_the_files_own_in_every_call(db, data_file):
    first = db.lookup_many(["13800138000"])
    second = db.lookup_many(np.array([19912345678, 12345]))
    for name in ANSWER_COLUMNS:
        assert first[name].dtype == second[name].dtype == db.dtypes[name], name
    for name, values in zip(ANSWER_COLUMNS, _field_values(data_file)):
        assert set(db.dtypes[name].categories) == values | {"未知"}, name
    assert list(db.dtypes["outcome"].categories) == ["found", "not_found", "rejected", "data_error"]
    assert all(reason.startswith("not a mobile number: ") for reason in db.dtypes["reason"].categories)

    together = pd.concat([first, second], ignore_index=True)
    assert (together.dtypes == "category").all()
    for name in ANSWER_COLUMNS:
        assert together[name].dtype == db.dtypes[name]
    # A second database of the same file has the same categories.
    assert pd.concat([first, pevro.open(data_file).lookup_many(["1"])])["province"].dtype == db.dtypes["province"]


def test_area_codes_are_text(db):
    answers = db.lookup_many([13800138000])
    assert answers["area_code"][0] == "010"
    assert all(isinstance(code, str) for code in db.dtypes["area_code"].categories)


def test_the_result_is_small(db):
    rng = np.random.default_rng(7)
    numbers = rng.integers(13_000_000_000, 19_999_999_999, 100_000)
    answers = db.lookup_many(numbers)
    assert answers.memory_usage(deep=True).sum() / len(numbers) <= 16


def test_the_default_database_is_opened_once_from_where_pevro_lookup_looks(data_file, tmp_path):
    # A process of its own: the default is opened once and kept, and this
    # one must not keep it. The data file's name is found in any case.
    folder = tmp_path / "here"
    folder.mkdir()
    (folder / "PEVRO.DAT").write_bytes(open(data_file, "rb").read())
    script = (
        "import os, pevro\n"
        "print(pevro.lookup_many(['13800138000'])['city'][0])\n"
        "os.remove('PEVRO.DAT')\n"
        "print(pevro.lookup_many(['13800138000'])['city'][0])\n"
    )
    env = {k: v for k, v in os.environ.items() if k != "PEVRO_DATA"}
    env["XDG_DATA_HOME"] = str(tmp_path / "no-user-data")
    run = subprocess.run([sys.executable, "-c", script], cwd=folder, env=env, capture_output=True, text=True)
    assert run.returncode == 0, run.stderr
    assert run.stdout == "北京\n北京\n"
