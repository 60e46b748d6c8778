#!/usr/bin/env python3
"""Turns the runs recorded by bench/run.sh into Markdown: the table of medians
and the target ratios. One line of results.tsv per run:

  id  case  label  input  run  wall_s  user_s  sys_s  maxrss_kb  exit

exit "missing" marks a row whose command does not exist yet.
"""

import argparse
import os
import statistics
import sys

class Row:
    def __init__(self, id_, case, label, path):
        self.id, self.case, self.label, self.path = id_, case, label, path
        self.wall, self.cpu, self.rss_kb = [], [], []
        self.status = "ok"

    def add(self, wall, user, sys_, rss, code):
        if code == "missing":
            self.status = "missing"
        elif code != "0":
            self.status = f"failed (exit {code})"
        else:
            self.wall.append(float(wall))
            self.cpu.append(float(user) + float(sys_))
            self.rss_kb.append(int(rss))

    @property
    def ok(self):
        return self.status == "ok" and self.wall

    def median(self, what):
        return statistics.median(getattr(self, what)) if self.ok else None


def read_cases(path):
    cases = {}
    if path:
        with open(path, encoding="utf-8") as f:
            for line in f:
                name, _, text = line.rstrip("\n").partition("\t")
                cases[name] = text
    return cases


def read(path):
    rows = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            fields = line.rstrip("\n").split("\t")
            if len(fields) != 10:
                continue
            id_, case, label, input_, _run, wall, user, sys_, rss, code = fields
            row = rows.setdefault(id_, Row(id_, case, label, input_))
            row.add(wall, user, sys_, rss, code)
    return rows


def size_of(path):
    try:
        return os.path.getsize(path)
    except OSError:
        return None


def lines_of(path):
    try:
        with open(path, "rb") as f:
            return sum(chunk.count(b"\n") for chunk in iter(lambda: f.read(1 << 20), b""))
    except OSError:
        return None


def mib(n):
    return f"{n / 1048576:.1f}"


def table(rows, cases):
    out = ["| case | command | wall s | wall min–max | CPU s | peak MiB | peak / input | runs |",
           "|---|---|---:|---:|---:|---:|---:|---:|"]
    seen = set()
    for row in rows.values():
        case = ""
        if row.case not in seen:
            seen.add(row.case)
            size, lines = size_of(row.path), lines_of(row.path)
            detail = f" ({lines:,} lines, {mib(size)} MiB)" if size is not None else ""
            case = cases.get(row.case, row.case) + detail
        if row.status == "missing":
            out.append(f"| {case} | {row.label} | not measured: no program yet | | | | | 0 |")
            continue
        if not row.ok:
            out.append(f"| {case} | {row.label} | {row.status} | | | | | {len(row.wall)} |")
            continue
        peak = row.median("rss_kb") * 1024
        size = size_of(row.path)
        ratio = f"{peak / size:.2f}" if size else ""
        out.append(f"| {case} | {row.label} | {row.median('wall'):.3f} | "
                   f"{min(row.wall):.3f}–{max(row.wall):.3f} | "
                   f"{row.median('cpu'):.2f} | {mib(peak)} | {ratio} | {len(row.wall)} |")
    return out


def ratios(rows):
    out = ["| target | measured (medians) | best of runs | limit | met |",
           "|---|---:|---:|---:|---|"]

    def wall(id_, pick):
        row = rows.get(id_)
        if row is None or not row.ok:
            return None
        return row.median("wall") if pick == "median" else min(row.wall)

    def check(text, value, limit, at_most=True):
        sign = "≤" if at_most else "≥"
        if isinstance(value, tuple):
            value, best = value
        else:
            best = None
        if value is None:
            out.append(f"| {text} | not measured | | {sign} {limit} | |")
            return
        met = value <= limit if at_most else value >= limit
        best_text = f"{best:.2f}" if best is not None else ""
        out.append(f"| {text} | {value:.2f} | {best_text} | {sign} {limit} | "
                   f"{'yes' if met else '**no**'} |")

    def quotient(a, b):
        result = []
        for pick in ("median", "best"):
            x, y = wall(a, pick), wall(b, pick)
            result.append(x / y if x is not None and y else None)
        return tuple(result)

    check("alpha/alpha wall / `LC_ALL=C sort` wall (main)",
          quotient("main.alpha", "main.sort"), 0.5)
    check("configparser sorter wall / alpha/alpha wall (main)",
          quotient("main.python", "main.alpha"), 10, at_most=False)
    check("template/template wall / alpha/alpha wall (main)",
          quotient("main.template", "main.alpha"), 1.2)
    check("no/no wall / alpha/alpha wall (main)", quotient("main.no", "main.alpha"), 0.7)
    check("alpha/alpha wall / alpha/alpha --fast wall (main): the check of the output",
          quotient("main.alpha", "main.alpha.fast"), 1.2)
    for mode in ("alpha", "template", "no"):
        row = rows.get(f"main.{mode}")
        value = None
        if row is not None and row.ok and size_of(row.path):
            value = row.median("rss_kb") * 1024 / size_of(row.path)
        check(f"peak memory / input size, {mode}/{mode} (main)", value,
              2.5 if mode == "alpha" else 3)
    for variant, text in (("main-umlaut", "one \"ä\""), ("main-1252", "one Windows-1252 byte")):
        for mode in ("alpha", "template", "no"):
            check(f"{text} / ASCII, {mode}/{mode} wall (main)",
                  quotient(f"{variant}.{mode}", f"main.{mode}"), 1.05)
            row, plain = rows.get(f"{variant}.{mode}"), rows.get(f"main.{mode}")
            value = None
            if row is not None and row.ok and plain is not None and plain.ok:
                value = row.median("rss_kb") / plain.median("rss_kb")
            check(f"{text} / ASCII, {mode}/{mode} peak memory (main)", value, 1.05)
    check("window: start until filled / alpha/alpha wall (main)",
          quotient("main.window.start", "main.alpha"), 3)
    check("window: a change of sort mode / alpha/alpha wall (main)",
          quotient("main.window.change", "main.alpha"), 2)
    window, batch = rows.get("main.window.change"), rows.get("main.alpha")
    value = None
    if window is not None and window.ok and batch is not None and batch.ok:
        value = window.median("rss_kb") / batch.median("rss_kb")
    check("window: peak memory / alpha/alpha peak memory (main)", value, 2.5)
    for big, small, text in (("main.alpha", "half.alpha", "alpha/alpha, main / half"),
                             ("main.template", "half.template", "template/template, main / half"),
                             ("main.no", "half.no", "no/no, main / half"),
                             ("names100k.template", "names50k.template",
                              "100,000 / 50,000 template section names"),
                             ("items100k.template", "items50k.template",
                              "100,000 / 50,000 template item names"),
                             ("same100k.alpha", "same50k.alpha",
                              "100,000 / 50,000 sections sharing one name")):
        check(f"twice the input: {text} (wall)", quotient(big, small), 2.2)
    return out


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("results")
    parser.add_argument("--cases", help="file of lines: case TAB description")
    parser.add_argument("--machine", default="")
    parser.add_argument("--load", default="", help="load average when the runs began")
    parser.add_argument("--command", default="bench/run.sh")
    parser.add_argument("--commit", default="?")
    parser.add_argument("--scale", type=int, default=1)
    parser.add_argument("--exe", default="build-release/src/jxDovUvavOdovaveva")
    parser.add_argument("--have-exe", default="1")
    args = parser.parse_args()

    rows = read(args.results)
    print(f"Machine: {args.machine}  ")
    print(f"Command: `{args.command}` at commit {args.commit}  ")
    if args.load:
        print(f"Load average at the start: {args.load} (other work on the machine widens the spread)  ")
    if args.scale != 1:
        print(f"**Quick run: cases at 1/{args.scale} of their size; the limits do not apply.**  ")
    print("Medians over the runs; wall time from the shell's clock, CPU time (user + sys)"
          " and peak resident memory from `/usr/bin/time -v`. Targets are judged on the"
          " medians; \"best of runs\" divides the fastest runs.")
    if args.have_exe != "1":
        print()
        print(f"**`{args.exe}` does not exist yet: only the reference commands were measured.**")
    print()
    print("\n".join(table(rows, read_cases(args.cases))))
    print()
    print("\n".join(ratios(rows)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
