#!/usr/bin/env python3
"""Prints what Python's configparser reads from an INI file, as JSON.

    ini_meaning.py FILE [--unordered]

The sections in file order, each with its options in order ([name, [[key,
value], ...]]); --unordered sorts both, for files whose sections and items
may have been sorted. A file configparser refuses gives {"error": <class>}.
"""
import configparser
import json
import sys


def main():
    path = sys.argv[1]
    unordered = "--unordered" in sys.argv[2:]
    parser = configparser.ConfigParser(
        strict=False, interpolation=None, allow_no_value=True, delimiters=("=",))
    try:
        with open(path, encoding="utf-8", errors="surrogateescape") as f:
            parser.read_file(f)
    except configparser.Error as e:
        print(json.dumps({"error": type(e).__name__}))
        return
    sections = [[name, [[k, v] for k, v in parser[name].items()]] for name in parser.sections()]
    if unordered:
        sections = sorted([name, sorted(options, key=str)] for name, options in sections)
    print(json.dumps(sections, ensure_ascii=False))


if __name__ == "__main__":
    main()
