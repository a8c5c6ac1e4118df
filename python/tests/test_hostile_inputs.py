"""Inputs no phone column should hold: a container or value of the wrong type
is a TypeError naming it; any value of a right type is an answer (a number
that is none is rejected with its reason); nothing crashes the interpreter."""

import decimal

import numpy as np
import pandas as pd
import pytest

NOT_A_NUMBER = "not a mobile number: "


class IntSubclass(int):
    def __repr__(self):
        return "not digits"


class StrSubclass(str):
    pass


# (what, a list element) answered as rejected, whatever the reason.
REJECTED = [
    ("empty", ""),
    ("spaces", " \t "),
    ("NUL", "\x00"),
    ("NULs inside", "138\x0000138000"),
    ("huge text", "a" * 10_000_000),
    ("huge digits", "1" * 10_000_000),
    ("lone surrogate", "\ud800"),
    ("digits and a lone surrogate", "13800138000\udcff"),
    ("other scripts' digits", "١٣٨٠٠١٣٨٠٠٠"),
    ("zero-width space", "1380013\u200b8000"),
    ("None", None),
    ("NaN", float("nan")),
    ("numpy NaN", np.nan),
    ("pd.NA", pd.NA),
    ("pd.NaT", pd.NaT),
    ("inf", float("inf")),
    ("-inf", float("-inf")),
    ("largest float", 1.7976931348623157e308),
    ("smallest float", 5e-324),
    ("-1", -1),
    ("int64 min", -(2**63)),
    ("2**63", 2**63),
    ("10**100", 10**100),
    ("-10**100", -(10**100)),
    ("numpy int8", np.int8(-128)),
    ("numpy uint64 max", np.uint64(2**64 - 1)),
]


@pytest.mark.parametrize("value", [v for _, v in REJECTED], ids=[w for w, _ in REJECTED])
def test_bad_rows_are_rejected_with_a_reason(db, value):
    for answers in (db.lookup_many([value]), db.lookup_many(np.array([value, "13800138000"], dtype=object))):
        assert answers["outcome"][0] == "rejected"
        assert answers["reason"][0].startswith(NOT_A_NUMBER)
        assert answers[["province", "city", "area_code", "card_type"]].iloc[0].isna().all()
    assert db.lookup(value).outcome == "rejected"


def test_subclasses_are_their_base_types(db):
    answers = db.lookup_many([IntSubclass(13800138000), StrSubclass("13800138000"), np.int64(13800138000)])
    assert list(answers["outcome"]) == ["found"] * 3


def test_a_mixed_object_array(db):
    mixed = np.array([13800138000, "13800138000", 13800138000.0, None, pd.NA, "x", np.nan, 2**70], dtype=object)
    assert list(db.lookup_many(mixed)["outcome"]) == ["found"] * 3 + ["rejected"] * 5


class EmptiesItsContainer(np.int64):
    """A value whose reading runs Python code that drops every other value."""

    container = None

    def __index__(self):
        EmptiesItsContainer.container[:] = [None] * len(EmptiesItsContainer.container)
        return 13800138000


@pytest.mark.parametrize("kind", ["list", "object array"])
def test_a_value_that_changes_its_container_while_it_is_read(db, kind):
    values = ["13800138000", EmptiesItsContainer(13800138000), "13800138000"]
    if kind == "object array":
        values = np.array(values, dtype=object)
    EmptiesItsContainer.container = values
    answers = db.lookup_many(values)
    assert answers["outcome"][0] == "found"
    assert len(answers) == 3


# (what, values, words the TypeError must hold)
WRONG_CONTAINERS = [
    ("None", None, "got None"),
    ("one str", "13800138000", "str"),
    ("bytes", b"13800138000", "bytes"),
    ("one int", 13800138000, "int"),
    ("dict", {"phone": "13800138000"}, "dict"),
    ("set", {"13800138000"}, "set"),
    ("generator", (n for n in ["13800138000"]), "generator"),
    ("DataFrame", pd.DataFrame({"phone": ["13800138000"]}), "DataFrame"),
    ("2-d array", np.zeros((2, 2), dtype=np.int64), "2-dimensional"),
    ("0-d array", np.array(13800138000), "0-dimensional"),
    ("float32 array", np.array([13800138000], dtype=np.float32), "float32"),
    ("float16 Series", pd.Series([1.0], dtype=np.float16), "float16"),
    ("Float32 Series", pd.Series([1.0], dtype="Float32"), "Float32"),
    ("bool array", np.array([True]), "bool"),
    ("boolean Series", pd.Series([True, None], dtype="boolean"), "boolean"),
    ("bytes array", np.array([b"13800138000"]), "|S11"),
    ("complex array", np.array([1 + 2j]), "complex128"),
    ("datetime Series", pd.Series(pd.to_datetime(["2024-01-01"])), "datetime64"),
    ("timedelta array", np.array([1], dtype="timedelta64[s]"), "timedelta64"),
    ("period Series", pd.Series(pd.period_range("2024-01", periods=1, freq="M")), "period"),
]


@pytest.mark.parametrize("values, words", [c[1:] for c in WRONG_CONTAINERS], ids=[c[0] for c in WRONG_CONTAINERS])
def test_a_wrong_container_is_a_type_error_naming_it(db, values, words):
    with pytest.raises(TypeError, match=words):
        db.lookup_many(values)


# (what, a value in a list, words the TypeError must hold)
WRONG_VALUES = [
    ("bytes", b"13800138000", "bytes.*decode"),
    ("bytearray", bytearray(b"1"), "bytearray"),
    ("bool", True, "bool"),
    ("numpy bool", np.bool_(False), "numpy.bool_"),
    ("numpy float32", np.float32(1.0), "numpy.float32"),
    ("Decimal", decimal.Decimal("13800138000"), "decimal.Decimal"),
    ("list", ["13800138000"], "list"),
    ("dict", {}, "dict"),
    ("object", object(), "object"),
    ("complex", 1j, "complex"),
]


@pytest.mark.parametrize("value, words", [c[1:] for c in WRONG_VALUES], ids=[c[0] for c in WRONG_VALUES])
def test_a_value_of_a_wrong_type_is_a_type_error_naming_it_and_its_place(db, value, words):
    with pytest.raises(TypeError, match=f"position 1 is {words}"):
        db.lookup_many(["13800138000", value])
    with pytest.raises(TypeError, match=f"not {words}"):
        db.lookup(value)


def test_empty_inputs_give_empty_frames_of_the_same_columns(db):
    for values in ([], (), np.array([], dtype=np.int64), np.array([], dtype=object), pd.Series([], dtype=float)):
        answers = db.lookup_many(values)
        assert answers.shape == (0, 6)
        assert (answers.dtypes == "category").all()


@pytest.mark.parametrize(
    "threads, error",
    [(0, ValueError), (-1, ValueError), ("2", TypeError), (True, TypeError), (2.0, TypeError), (None, TypeError)],
)
def test_a_wrong_thread_count(db, threads, error):
    with pytest.raises(error, match="threads"):
        db.lookup_many(["13800138000"], threads=threads)


def test_more_threads_than_rows_or_cores(db):
    assert list(db.lookup_many(["13800138000"] * 3, threads=2**40)["outcome"]) == ["found"] * 3
