#!/usr/bin/python3
"""Times the Python module in one run, against the default data set:

- lookup_many to a DataFrame on one core, 1,000,000 random mobile numbers
  from an int64 array and from a Series of str (goals: at most 60 and 150 ns
  a row, at most 16 bytes a row of result), and the same on two threads;
- the obvious ways without it: Series.map(db.lookup), one number a call, and
  libphonenumber's Python geocoder (phonenumbers, one parse and one
  description a number, on a sample of the same numbers);
- Dask on 2,000,000 rows of a CSV file (read, answered, outcomes counted) on
  a local cluster of two one-thread worker processes, beside the same work
  with pandas and lookup_many in this one process, and beside the cluster
  running a map_partitions that looks nothing up (Dask's own cost).

Prints each figure with the load average the run met. Needs a built
build/python (the module) and build/data/pevro.dat (or PEVRO_BUILD set to
another build folder), and the packages ./test.sh installs (python3-pandas,
python3-dask, python3-distributed, python3-phonenumbers); run it with
Debian's /usr/bin/python3:

    /usr/bin/python3 bench/python_lookup.py
"""

import logging
import os
import statistics
import sys
import tempfile
import time

BUILD = os.path.abspath(os.environ.get("PEVRO_BUILD", "build"))
MODULE_DIR = os.path.join(BUILD, "python")
DATA = os.path.join(BUILD, "data", "pevro.dat")
ROWS = 1_000_000
DASK_ROWS = 2_000_000
GEOCODER_SAMPLE = 20_000
REPEATS = 5


def need():
    missing = []
    if not os.path.isdir(os.path.join(MODULE_DIR, "pevro")):
        missing.append(f"{MODULE_DIR}/pevro is not built (./test.sh builds it)")
    if not os.path.isfile(DATA):
        missing.append(f"{DATA} is not built (a build with -DPEVRO_BUILD_TOOLS=ON makes it)")
    for module, package in (("pandas", "python3-pandas"), ("dask", "python3-dask"),
                            ("distributed", "python3-distributed"), ("phonenumbers", "python3-phonenumbers")):
        try:
            __import__(module)
        except ImportError:
            missing.append(f"{module} is missing (Debian package {package}; ./test.sh installs it)")
    for line in missing:
        print(f"bench/python_lookup.py: {line}", file=sys.stderr)
    if missing:
        sys.exit(1)


def timed(work, repeats=REPEATS):
    """The median and the fastest of `repeats` runs of work(), in seconds."""
    times = []
    for _ in range(repeats):
        start = time.perf_counter()
        work()
        times.append(time.perf_counter() - start)
    return statistics.median(times), min(times)


def load():
    with open("/proc/loadavg") as average:
        return " ".join(average.read().split()[:3])


def random_numbers(rows, stream):
    import numpy as np

    # 1, a digit from 3 to 9, nine digits: as bench/cli_throughput.sh makes them.
    rng = np.random.default_rng(stream)
    return (10 + rng.integers(3, 10, rows)) * 10**9 + rng.integers(0, 10**9, rows)


def lookups(db):
    import pandas as pd

    numbers = random_numbers(ROWS, 7)
    texts = pd.Series(numbers.astype(str).astype(object))
    print(f"lookup_many, {ROWS:,} random numbers, the default data set ({db.info.records:,} records)")
    print("| input | threads | median | fastest | per row | result memory a row | goal |")
    print("|---|---|---|---|---|---|---|")
    for name, values, goal in (("int64 array", numbers, "60 ns, 16 bytes"), ("str Series", texts, "150 ns, 16 bytes")):
        for threads in (1, 2):
            median, fastest = timed(lambda: db.lookup_many(values, threads=threads))
            size = db.lookup_many(values).memory_usage(deep=True).sum() / ROWS
            print(f"| {name} | {threads} | {median * 1e3:.1f} ms | {fastest * 1e3:.1f} ms | "
                  f"{median / ROWS * 1e9:.1f} ns | {size:.2f} bytes | {goal if threads == 1 else ''} |")
    return numbers, texts


def alternatives(db, numbers, texts):
    import phonenumbers
    from phonenumbers import geocoder

    median, _ = timed(lambda: texts.map(db.lookup), repeats=1)
    fast, _ = timed(lambda: db.lookup_many(texts), repeats=3)
    print()
    print("| the same str numbers through | rows | time | rows a second | lookup_many is faster by |")
    print("|---|---|---|---|---|")
    print(f"| lookup_many | {ROWS:,} | {fast * 1e3:.1f} ms | {ROWS / fast:,.0f} | |")
    print(f"| Series.map(db.lookup) | {ROWS:,} | {median * 1e3:.0f} ms | {ROWS / median:,.0f} | {median / fast:.0f}x |")

    sample = [f"+86{number}" for number in numbers[:GEOCODER_SAMPLE]]
    geocoder.description_for_number(phonenumbers.parse(sample[0]), "zh")  # its data loaded before the clock

    def geocode():
        for text in sample:
            geocoder.description_for_number(phonenumbers.parse(text), "zh")

    median, _ = timed(geocode, repeats=1)
    rate = GEOCODER_SAMPLE / median
    print(f"| phonenumbers geocoder, one a call | {GEOCODER_SAMPLE:,} (the first of them) | {median * 1e3:.0f} ms | "
          f"{rate:,.0f} | {ROWS / fast / rate:.0f}x |")


def dask_run(db):
    import dask.dataframe as dd
    import pandas as pd
    from distributed import Client, LocalCluster

    import pevro.dask

    folder = tempfile.mkdtemp(prefix="pevro-bench-")
    path = os.path.join(folder, "customers.csv")
    numbers = random_numbers(DASK_ROWS, 8)
    pd.DataFrame({"id": range(DASK_ROWS), "phone": numbers, "note": "x"}).to_csv(path, index=False)
    size = os.path.getsize(path)
    blocksize = 8 * 2**20

    def one_process():
        frame = pd.read_csv(path, dtype={"phone": str}, keep_default_na=False)
        return db.lookup_many(frame["phone"])["outcome"].value_counts()

    def read():
        return dd.read_csv(path, blocksize=blocksize, dtype={"phone": str}, keep_default_na=False)

    def cluster_lookup():
        return pevro.dask.lookup(read(), "phone", db=db)["outcome"].value_counts().compute()

    outcome = db.dtypes["outcome"]

    def cluster_nothing():
        ddf = read()
        meta = ddf._meta.assign(outcome=pd.Series([], dtype=outcome))
        answered = ddf.map_partitions(lambda part: part.assign(outcome="found").astype({"outcome": outcome}), meta=meta)
        return answered["outcome"].value_counts().compute()

    print()
    print(f"Dask, {DASK_ROWS:,} rows of a CSV file ({size / 2**20:.0f} MiB, id,phone,note), read, answered and "
          f"outcomes counted; partitions of {blocksize // 2**20} MiB ({read().npartitions} of them)")
    print("| run | median | rows a second |")
    print("|---|---|---|")
    median, _ = timed(one_process, repeats=3)
    print(f"| pandas read_csv and lookup_many in this one process | {median:.2f} s | {DASK_ROWS / median:,.0f} |")
    os.environ["PYTHONPATH"] = MODULE_DIR + os.pathsep + os.environ.get("PYTHONPATH", "")
    with LocalCluster(n_workers=2, threads_per_worker=1, processes=True, host="127.0.0.1", dashboard_address=None,
                      local_directory=folder, silence_logs=logging.ERROR) as cluster, Client(cluster):
        cluster_lookup()  # the workers start, import pevro and open the data file before the clock
        for name, work in (("two workers, pevro.dask.lookup", cluster_lookup),
                           ("two workers, a map_partitions that looks nothing up", cluster_nothing)):
            median, _ = timed(work, repeats=3)
            print(f"| {name} | {median:.2f} s | {DASK_ROWS / median:,.0f} |")
    os.remove(path)


def main():
    need()
    sys.path.insert(0, MODULE_DIR)
    import pevro

    print(f"load average before: {load()}; {os.cpu_count()} cores; pevro {pevro.__version__}, {pevro.__file__}")
    db = pevro.open(DATA)
    numbers, texts = lookups(db)
    alternatives(db, numbers, texts)
    dask_run(db)
    print(f"\nload average after: {load()}")


if __name__ == "__main__":
    main()
