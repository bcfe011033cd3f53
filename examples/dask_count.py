#!/usr/bin/python3
"""Counts the words of files on a Dask cluster with cipin and writes the ranking of all of
them as cipin-cli --format tsv writes it: "word<TAB>count" a line, highest first.

The files are read as a Dask bag of paths; each partition is read and counted by cipin on a
worker, into a cipin.Tally; the tallies come back and are merged in the files' order, so that
the ranking (ties included) is the one cipin-cli gives for the same files. Every worker must see
the files at the paths given (a shared file system, or paths on every machine).

    examples/dask_count.py novel1.txt novel2.txt --workers 4 --top 20
    examples/dask_count.py corpus/*.txt --scheduler tcp://10.0.0.5:8786 --top 0
"""
import argparse
import os
import sys

import cipin


def count_partition(paths):
    """Runs on a worker: the tally of one partition's files, in order."""
    tally = cipin.Tally()
    for path in paths:
        with open(path, encoding="utf-8-sig") as f:
            tally.add(f.read())
    return [tally]


def count_files(paths, client):
    import dask.bag

    partitions = max(1, min(len(paths), 4 * len(client.scheduler_info()["workers"])))
    bag = dask.bag.from_sequence(paths, npartitions=partitions)
    tallies = bag.map_partitions(count_partition).compute()
    total = cipin.Tally()
    for tally in tallies:
        total.merge(tally)
    return total


def main(argv=None):
    parser = argparse.ArgumentParser(
        description="Count the words of FILEs on a Dask cluster with cipin; write the ranking "
                    "as cipin-cli --format tsv does.")
    parser.add_argument("files", metavar="FILE", nargs="+", help="UTF-8 text files")
    parser.add_argument("--scheduler", metavar="ADDRESS",
                        help="the scheduler of a running cluster (tcp://host:8786); without "
                             "it, a local cluster of --workers processes is started")
    parser.add_argument("--workers", metavar="N", type=int, default=os.cpu_count() or 1,
                        help="worker processes of the local cluster (default: every core)")
    parser.add_argument("--top", metavar="N", type=int, default=10,
                        help="how many words to write (0: every word; default 10)")
    options = parser.parse_args(argv)
    if options.workers < 1 or options.top < 0:
        parser.error("--workers is at least 1 and --top at least 0")

    from distributed import Client, LocalCluster

    if options.scheduler:
        client = Client(options.scheduler)
        cluster = None
    else:
        cluster = LocalCluster(n_workers=options.workers, threads_per_worker=1, processes=True,
                               dashboard_address=None)
        client = Client(cluster)
    try:
        total = count_files([os.path.abspath(p) for p in options.files], client)
    finally:
        client.close()
        if cluster is not None:
            cluster.close()
    out = sys.stdout
    for word, n in total.top(options.top):
        out.write("%s\t%d\n" % (word, n))
    return 0


if __name__ == "__main__":
    sys.exit(main())
