"""What the module's tests share: the build's pevro-lookup and data file
(from the environment ctest gives them), and pevro-lookup --csv's answers
for a CSV file, which the module's are held to."""

import csv
import io
import os
import subprocess

import numpy as np
import pandas as pd
import pytest

ANSWER_COLUMNS = ["province", "city", "area_code", "card_type", "outcome", "reason"]


@pytest.fixture(scope="session")
def lookup_exe():
    return os.environ["PEVRO_TEST_LOOKUP"]


@pytest.fixture(scope="session")
def data_file():
    return os.environ["PEVRO_TEST_DATA"]


@pytest.fixture(scope="session")
def db(data_file):
    import pevro

    return pevro.open(data_file)


def cli_answers(lookup_exe, data_file, csv_path, column="phone"):
    """pevro-lookup --csv --header on `csv_path`: its six answer columns, as
    text ("" for an empty field)."""
    run = subprocess.run(
        [lookup_exe, "--csv", "--header", "--column", column, "--data", data_file, "-i", str(csv_path)],
        capture_output=True,
        check=False,
    )
    assert run.returncode in (0, 1), run.stderr.decode()
    return pd.read_csv(
        io.BytesIO(run.stdout), dtype=str, keep_default_na=False, usecols=ANSWER_COLUMNS
    )[ANSWER_COLUMNS]


def write_column_csv(path, texts, column="phone"):
    """A CSV of the columns id and `column`, which holds `texts` as they are
    (a row of one empty cell would be a blank line to pandas)."""
    with open(path, "w", newline="", encoding="utf-8") as out:
        writer = csv.writer(out, lineterminator="\n")
        writer.writerow(["id", column])
        writer.writerows([i, text] for i, text in enumerate(texts))
    return path


def as_text(frame):
    """The answer columns of a lookup_many() result as pevro-lookup writes
    them: text, empty where the answer leaves a field empty."""
    return frame[ANSWER_COLUMNS].astype(object).fillna("").reset_index(drop=True)


def assert_same_answers(got, want):
    """Two lookup_many() results hold the same answers with the same
    categories and index (compared by their codes: assert_frame_equal takes
    seconds on a few hundred thousand categorical rows)."""
    assert list(got.columns) == list(want.columns) == ANSWER_COLUMNS
    assert got.index.equals(want.index)
    for name in ANSWER_COLUMNS:
        assert got[name].dtype == want[name].dtype, name
        np.testing.assert_array_equal(got[name].cat.codes.to_numpy(), want[name].cat.codes.to_numpy(), err_msg=name)


@pytest.fixture()
def expected(lookup_exe, data_file, tmp_path):
    """pevro-lookup --csv's answers for a column of texts."""

    def answers(texts):
        return cli_answers(lookup_exe, data_file, write_column_csv(tmp_path / "expected.csv", texts))

    return answers
