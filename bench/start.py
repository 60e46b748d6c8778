#!/usr/bin/env python3
"""Start-up and many-file benchmark of the release build, printed as Markdown.

    bench/start.py [--build build-release] [-n RUNS] [--files 2000] [--against OTHER_BUILD]

Needs the release build with the benchmarks (bench/run.sh makes it, or
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release
-DJX_BUILD_TESTS=OFF -DJX_BUILD_BENCHMARKS=ON && cmake --build build-release).

Rows, each run RUNS times, interleaved, medians of wall time, and the peak
resident memory of one more run under /usr/bin/time (its %M):
- a bare QCoreApplication program (bench/bench_core_start) against the
  formatter's shortest runs on a tiny file: the filter (standard input to
  standard output), batch (SRC DST: the save includes its fsync, on the file
  system of the scratch folder), --check, --version;
- --inplace over FILES files of the repository's INI corpus (examples/ and
  the test fixtures that format, cycled) against --check over the same
  files; --inplace gets fresh copies before every run (not timed). With
  --against, the program of another release build (the one before a change)
  runs the same two rows, interleaved with these.
Last, the output of hardening-check on the program and its window library.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TINY = b"[b]\r\ny=2\r\nx=1\r\n[a]\r\nz=3\r\n"


def environment():
    env = dict(os.environ, LANG="C", LC_ALL="C")
    for name in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"):
        env.pop(name, None)
    return env


def timed(argv, cwd, stdin=None):
    """Wall seconds and exit code of one run; output is discarded."""
    with open(stdin or os.devnull, "rb") as given, open(os.devnull, "wb") as null:
        start = time.perf_counter()
        code = subprocess.call(argv, cwd=cwd, env=environment(), stdin=given, stdout=null,
                               stderr=null)
        return time.perf_counter() - start, code


def peak_kib(argv, cwd, stdin=None):
    """Peak resident memory of one run, as /usr/bin/time measures it."""
    report = os.path.join(cwd, "time.txt")
    with open(stdin or os.devnull, "rb") as given, open(os.devnull, "wb") as null:
        subprocess.call(["/usr/bin/time", "-f", "%M", "-o", report] + argv, cwd=cwd,
                        env=environment(), stdin=given, stdout=null, stderr=null)
    with open(report) as f:
        return int(f.read().split()[-1])


def measure(rows, runs, cwd, before=None):
    """Per row name: (median wall ms, peak KiB, exit codes seen). A row is
    (name, argv) or (name, argv, stdin file)."""
    samples = {row[0]: [] for row in rows}
    for _ in range(runs):
        for name, argv, *stdin in rows:
            if before:
                before(name)
            samples[name].append(timed(argv, cwd, *stdin))
    result = {}
    for name, argv, *stdin in rows:
        if before:
            before(name)
        values = samples[name]
        result[name] = (statistics.median(v[0] for v in values) * 1000,
                        peak_kib(argv, cwd, *stdin), sorted({v[1] for v in values}))
    return result


def corpus(exe, work):
    """The repository's INI files that format without failure."""
    files = []
    for folder in ("examples", "tests/fixtures/e2e", "tests/fixtures/e2e/modes",
                   "tests/fixtures/package"):
        path = os.path.join(ROOT, folder)
        for name in sorted(os.listdir(path)):
            full = os.path.join(path, name)
            if name.endswith(".ini") and os.path.isfile(full):
                if timed([exe, "--check", full], work)[1] in (0, 1):
                    files.append(full)
    return files


def table(title, result, floor=None):
    lines = [f"| {title} | wall ms (median) | peak memory MiB | exit codes |", "|---|---:|---:|---|"]
    for name, (wall, peak, codes) in result.items():
        lines.append(f"| {name} | {wall:.2f} | {peak / 1024:.1f} | {', '.join(map(str, codes))} |")
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(ROOT, "build-release"))
    parser.add_argument("-n", type=int, default=50)
    parser.add_argument("--files", type=int, default=2000)
    parser.add_argument("--against", help="another release build, measured side by side")
    args = parser.parse_args()
    args.build = os.path.abspath(args.build)
    exe = os.path.join(args.build, "src", "jxDovUvavOdovaveva")
    builds = [("", exe)]
    if args.against:
        builds.append((" (against)", os.path.join(os.path.abspath(args.against), "src",
                                                  "jxDovUvavOdovaveva")))
    bare = os.path.join(args.build, "bench", "bench_core_start")
    for path in (exe, bare):
        if not os.access(path, os.X_OK):
            sys.exit(f"{path} is missing: build the release configuration with -DJX_BUILD_BENCHMARKS=ON")

    with tempfile.TemporaryDirectory(prefix="bench-start-") as work:
        tiny = os.path.join(work, "tiny.ini")
        with open(tiny, "wb") as f:
            f.write(TINY)
        start = measure([("bare QCoreApplication", [bare]),
                         ("filter: - - < tiny.ini", [exe, "-", "-"], tiny),
                         ("batch: tiny.ini out.ini", [exe, tiny, os.path.join(work, "out.ini")]),
                         ("--check tiny.ini", [exe, "--check", tiny]),
                         ("--version", [exe, "--version"])], args.n, work)
        fs = subprocess.run(["stat", "-f", "-c", "%T", work], capture_output=True,
                            text=True).stdout.strip()
        print(f"Start-up, {args.n} runs a row, interleaved, in {work} ({fs}):\n")
        print(table("run", start))
        floor = start["bare QCoreApplication"][0]
        ratios = ", ".join(f"{name.split(':')[0]} / bare: **{value[0] / floor:.2f}**"
                           for name, value in start.items() if value is not start[
                               "bare QCoreApplication"])
        print(f"\n{ratios} (target <= 1.5)\n")

        sources = corpus(exe, work)
        originals = os.path.join(work, "originals")
        os.mkdir(originals)
        names = []
        for i in range(args.files):
            source = sources[i % len(sources)]
            name = os.path.join(originals, f"{i:05d}-{os.path.basename(source)}")
            shutil.copyfile(source, name)
            names.append(name)
        copies = os.path.join(work, "copies")

        def fresh(row):
            if row.startswith("--inplace"):
                shutil.rmtree(copies, ignore_errors=True)
                shutil.copytree(originals, copies)

        fresh("--inplace")
        in_copies = [os.path.join(copies, os.path.basename(n)) for n in names]
        size = sum(os.path.getsize(n) for n in names) // len(names)
        runs = max(3, args.n // 10)
        rows = []
        for suffix, program in builds:
            rows += [(f"--check, {args.files} files{suffix}", [program, "--check"] + names),
                     (f"--inplace, {args.files} files{suffix}",
                      [program, "--inplace"] + in_copies)]
        many = measure(rows, runs, work, fresh)
        print(f"{args.files} files of the corpus ({len(sources)} files cycled, {size} bytes "
              f"on average), {runs} runs a row, interleaved, on {work}:\n")
        print(table("run", many))
        for suffix, _ in builds:
            check = many[f"--check, {args.files} files{suffix}"][0]
            inplace = many[f"--inplace, {args.files} files{suffix}"][0]
            print(f"\n--inplace / --check{suffix}: **{inplace / check:.2f}** (target <= 2)")
        print()

    checker = shutil.which("hardening-check")
    if checker:
        part = os.path.join(args.build, "src", "libjxDovUvavOdovavevaWindow.so")
        output = subprocess.run([checker, exe, part], capture_output=True, text=True)
        print("hardening-check (exit code %d):\n" % output.returncode)
        print("\n".join("    " + line for line in output.stdout.rstrip().splitlines()))


if __name__ == "__main__":
    main()
