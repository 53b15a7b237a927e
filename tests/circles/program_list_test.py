#!/usr/bin/env python3
"""The texts that list the programs agree with programs.tsv: every manual page's SEE ALSO, the
programs' paths in circles(1)'s FILES, the README's table of programs, and in the manual pages
and the installed README every list of three or more of their names and every count of them
("the four programs", "all four"). (The README also speaks of some of them: "the three
programs" that read in parallel.)

    program_list_test.py SOURCE_DIR
"""
import csv
import pathlib
import re
import sys

NUMBER_WORDS = "one two three four five six seven eight nine ten eleven twelve".split()


def main(root):
    with open(root / "programs.tsv", newline="") as table:
        rows = [row for row in csv.DictReader(table, delimiter="\t") if row["name"]]
    programs = [row["name"] for row in rows]
    count = NUMBER_WORDS[len(programs) - 1] if len(programs) <= len(NUMBER_WORDS) else str(len(programs))
    faults = []

    pages = {path.stem: path for path in (root / "man").glob("*.1")}
    if sorted(pages) != sorted(["circles"] + programs):
        faults.append(f"man/ holds pages {sorted(pages)}; programs.tsv lists {programs} (and circles)")
    for name, path in pages.items():
        text = path.read_text()
        see_also = re.search(r"^\.SH SEE ALSO\n((?:[^.\n].*\n|\.(?!SH ).*\n)*)", text, re.M)
        listed = re.findall(r"^\.BR (\S+) \(1\)", see_also.group(1), re.M) if see_also else []
        expected = [page for page in ["circles"] + programs if page != name]
        if listed != expected:
            faults.append(f"man/{name}.1: SEE ALSO lists {listed}, not {expected}")

    if "circles" in pages:
        files = re.search(r"^\.SH FILES\n(.*?)^\.SH ", pages["circles"].read_text(), re.M | re.S)
        installed = re.findall(r"/libexec/circles/(\w+)", files.group(1)) if files else []
        if installed != programs:
            faults.append(f"man/circles.1: FILES names the programs {installed}, not {programs}")

    readme = (root / "README.md").read_text()
    table = re.search(r"^\| program \| point file \| circle file \| coordinates \|.*\n\|[-|]+\|\n((?:\|.*\n)*)",
                      readme, re.M)
    shown = [[cell.strip().strip("`") for cell in line.strip("|").split("|")]
             for line in table.group(1).splitlines()] if table else []
    if [cells[0] for cells in shown] != programs:
        faults.append(f"README.md: the table of programs lists {[cells[0] for cells in shown]}, not {programs}")
    for cells, row in zip(shown, rows):
        if cells[1:3] != [row["point_file"], row["circle_file"]] or not cells[3].startswith(row["numbers"]):
            faults.append(f"README.md: the table's row {cells[:4]} is not programs.tsv's {list(row.values())[:4]}")

    texts = {f"man/{name}.1": path.read_text() for name, path in pages.items()}
    texts["package/README"] = (root / "package/README").read_text()
    name_pattern = "|".join(map(re.escape, programs))
    list_pattern = re.compile(rf"\b(?:{name_pattern})\b(?:(?:, and |, | and )\b(?:{name_pattern})\b){{2,}}")
    numbers = "|".join(NUMBER_WORDS)
    count_patterns = [re.compile(rf"\b({numbers})\s+(?:circle\s+|console\s+)?(?:programs|methods|colours)\b", re.I),
                      re.compile(rf"\ball\s+({numbers})\b", re.I)]
    for name, text in texts.items():
        plain = re.sub(r"[`*]|\\f[BIRP]", "", text)
        for found in list_pattern.finditer(plain):
            names = re.findall(name_pattern, found.group(0))
            if names != programs:
                faults.append(f"{name}: the list \"{found.group(0)}\" is not {programs}")
        for pattern in count_patterns:
            for found in pattern.finditer(plain):
                if found.group(1).lower() != count:
                    faults.append(f"{name}: \"{found.group(0)}\", but programs.tsv lists {count}")

    for fault in faults:
        print(fault, file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(pathlib.Path(sys.argv[1])))
