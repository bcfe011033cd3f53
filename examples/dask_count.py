#!/usr/bin/python3
"""Counts the words of files on a Dask cluster with cipin and writes the ranking of all of
them as cipin-cli --format tsv writes it: "word<TAB>count" a line, highest first.

The files are read as a Dask bag of paths; each partition is read and counted by cipin on a
worker, into a cipin.Tally, each file read as cipin-cli reads it (Tally.add_file: UTF-8, UTF-16
or UTF-32 with a byte-order mark, or --encoding); the tallies come back and are merged in the
files' order, so that the ranking (ties included) is the one cipin-cli gives for the same files.
A file that cannot be read or decoded is reported on standard error, "dask_count.py: PATH:
REASON", adds nothing, and makes the exit status 1, as with cipin-cli. Every worker must see the
files at the paths given (a shared file system, or paths on every machine).

With --new-words, each worker counts its files' strings into a cipin.analyse.NewWords instead,
and the words the dictionary lacks are written as cipin-cli --new-words --format tsv writes
them: word, count, cohesion, left and right variety, likeness, score.

    examples/dask_count.py novel1.txt novel2.txt --workers 4 --top 20
    examples/dask_count.py corpus/*.txt --scheduler tcp://10.0.0.5:8786 --top 0
    examples/dask_count.py corpus/*.txt --new-words --min-count 10 --top 100
"""
import argparse
import os
import sys

import cipin
import cipin.analyse


def count_partition(paths, encoding, new_words=None):
    """Runs on a worker: the tally (or, with new_words, the NewWords of that longest word) of one
    partition's files, in order, and what was wrong with the files that could not be counted."""
    tally = cipin.Tally() if new_words is None else cipin.analyse.NewWords(new_words)
    faults = []
    for path in paths:
        try:
            tally.add_file(path, encoding)
        except ValueError as fault:
            faults.append(str(fault))
    return [(tally, faults)]


def count_files(paths, client, encoding="UTF-8", new_words=None):
    """The tally (or NewWords) of `paths`, in order, and the reports of the files that could not
    be counted."""
    import dask.bag

    partitions = max(1, min(len(paths), 4 * len(client.scheduler_info()["workers"])))
    bag = dask.bag.from_sequence(paths, npartitions=partitions)
    counted = bag.map_partitions(count_partition, encoding, new_words).compute()
    total = cipin.Tally() if new_words is None else cipin.analyse.NewWords(new_words)
    faults = []
    for tally, partition_faults in counted:
        total.merge(tally)
        faults += partition_faults
    return total, faults


def main(argv=None):
    parser = argparse.ArgumentParser(
        description="Count the words of FILEs on a Dask cluster with cipin; write the ranking "
                    "as cipin-cli --format tsv does.")
    parser.add_argument("files", metavar="FILE", nargs="+",
                        help="text files: UTF-8, UTF-16 or UTF-32 with a byte-order mark, or "
                             "--encoding")
    parser.add_argument("--encoding", metavar="NAME", default="UTF-8",
                        help="the files' encoding, any name ICU knows (GB18030, Big5, ...; "
                             "default UTF-8)")
    parser.add_argument("--scheduler", metavar="ADDRESS",
                        help="the scheduler of a running cluster (tcp://host:8786); without "
                             "it, a local cluster of --workers processes is started")
    parser.add_argument("--workers", metavar="N", type=int, default=os.cpu_count() or 1,
                        help="worker processes of the local cluster (default: every core)")
    parser.add_argument("--top", metavar="N", type=int,
                        help="how many words to write (0: every word; default 10, 50 with "
                             "--new-words)")
    parser.add_argument("--new-words", action="store_true",
                        help="write the words the dictionary lacks, as cipin-cli --new-words")
    parser.add_argument("--min-count", metavar="N", type=int, default=5,
                        help="--new-words: the fewest times a word is seen (default 5)")
    parser.add_argument("--max-length", metavar="N", type=int, default=6,
                        help="--new-words: the longest word, 2 to 8 characters (default 6)")
    options = parser.parse_args(argv)
    if options.top is None:
        options.top = 50 if options.new_words else 10
    if options.workers < 1 or options.top < 0:
        parser.error("--workers is at least 1 and --top at least 0")
    if options.min_count < 1 or not 2 <= options.max_length <= 8:
        parser.error("--min-count is at least 1 and --max-length 2 to 8")

    from distributed import Client, LocalCluster

    if options.scheduler:
        client = Client(options.scheduler)
        cluster = None
    else:
        cluster = LocalCluster(n_workers=options.workers, threads_per_worker=1, processes=True,
                               dashboard_address=None)
        client = Client(cluster)
    try:
        total, faults = count_files([os.path.abspath(p) for p in options.files], client,
                                    options.encoding,
                                    options.max_length if options.new_words else None)
    finally:
        client.close()
        if cluster is not None:
            cluster.close()
    for fault in faults:
        sys.stderr.write("dask_count.py: %s\n" % fault)
    out = sys.stdout
    if options.new_words:
        for row in total.rows(options.top, options.min_count):
            out.write("%s\t%d\t%r\t%r\t%r\t%r\t%r\n" % row)
    else:
        for word, n in total.top(options.top):
            out.write("%s\t%d\n" % (word, n))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
