"""The programs as programs.tsv at the top of the tree lists them, in its order."""
import csv
import os

TABLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "programs.tsv")


def programs():
    """One dict per row, keyed by the header: name, point_file, circle_file, numbers, circle_end, colour."""
    with open(TABLE, newline="") as table:
        return [row for row in csv.DictReader(table, delimiter="\t", quoting=csv.QUOTE_NONE) if row["name"]]
