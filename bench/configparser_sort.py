#!/usr/bin/env python3
"""Reference sorter: what a user would write with the standard configparser.

  configparser_sort.py SRC.ini DEST.ini

Reads SRC.ini, sorts sections and keys alphabetically (ignoring case) and
writes DEST.ini. Not equivalent to the formatter: configparser drops comments,
merges duplicate sections and keys, and keeps lines without "=" as keys
without value. It only gives the time such a script takes on the same input.
"""

import configparser
import sys


def make_parser():
    parser = configparser.ConfigParser(interpolation=None, strict=False, allow_no_value=True,
                                       delimiters=("=",), comment_prefixes=(";", "#", "//"),
                                       empty_lines_in_values=False, default_section="\x00")
    parser.optionxform = str  # keep the keys' letter case
    return parser


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    source = make_parser()
    with open(argv[1], encoding="cp1252", errors="surrogateescape") as f:
        source.read_file(f)

    result = make_parser()
    for section in sorted(source.sections(), key=str.lower):
        result.add_section(section)
        items = source[section]
        for key in sorted(items, key=str.lower):
            result.set(section, key, items[key])
    with open(argv[2], "w", encoding="cp1252", errors="surrogateescape", newline="\r\n") as f:
        result.write(f, space_around_delimiters=False)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
