"""The answers as a DataFrame of categoricals, whose categories are a data
file's own and the same in every call."""

import pandas as pd

# As pevro-lookup writes them after a table's row.
COLUMNS = ("province", "city", "area_code", "card_type", "outcome", "reason")


def column_dtypes(data):
    """Each column's CategoricalDtype for the compiled database `data`: every
    value its file holds for the field, and 未知 (sorted by their UTF-8
    bytes); the outcomes; every reason a number is refused for."""
    return {
        name: pd.CategoricalDtype(pd.Index(data.categories(column), dtype=object))
        for column, name in enumerate(COLUMNS)
    }


def answers_frame(codes, dtypes, index):
    """The DataFrame of the six columns' codes (as the compiled part made
    them, one array per column at pandas' own width for its categories)."""
    columns = {
        name: pd.Categorical.from_codes(column_codes, dtype=dtypes[name])
        for name, column_codes in zip(COLUMNS, codes)
    }
    return pd.DataFrame(columns, index=index, copy=False)
