#!/usr/bin/env python3
"""Deterministic generator of large INI files and templates for the benchmarks.

Same arguments, same bytes: all randomness comes from random.Random seeded with
a string, whose sequence Python keeps stable across versions.

  gen_ini.py ini -o main.ini --sections 10000 --items 100 --comments 0.2
  gen_ini.py ini -o same.ini --sections 100000 --items 3 --one-name Shared
  gen_ini.py template --from main.ini -o tpl.ini --section-share 0.5 --item-share 0.5

"ini" writes sections in random name order with items in random name order.
"template" reads an INI file and writes a template naming a share of its
sections (distinct names ignoring letter case, first spelling) and of their
items, both shuffled.
"""

import argparse
import random
import sys

NAME_FIRST = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
NAME_REST = NAME_FIRST + "0123456789_"
VALUE_CHARS = NAME_REST + " .,:/-"
COMMENT_PREFIXES = (";", "#", "//")


def share(text):
    value = float(text)
    if not 0.0 <= value < 1.0:
        raise argparse.ArgumentTypeError("a share lies in [0, 1)")
    return value


def fraction(text):
    value = float(text)
    if not 0.0 <= value <= 1.0:
        raise argparse.ArgumentTypeError("a share lies in [0, 1]")
    return value


def table(chars):
    """Maps every byte to one of chars, for turning random bytes into text fast."""
    return bytes((chars * (256 // len(chars) + 1))[:256], "ascii")


FIRST_TABLE = table(NAME_FIRST)
REST_TABLE = table(NAME_REST)
VALUE_TABLE = table(VALUE_CHARS)


def chars(rng, count, tab):
    return rng.randbytes(count).translate(tab).decode("ascii")


def word(rng, low, high):
    n = rng.randint(low, high)
    return chars(rng, 1, FIRST_TABLE) + chars(rng, n - 1, REST_TABLE)


def text(rng, low, high):
    return chars(rng, rng.randint(low, high), VALUE_TABLE)


def extra_lines(rng, line_share):
    """How many extra lines to put before one entry so that they make up
    line_share of all lines on average."""
    if line_share <= 0.0:
        return 0
    per_entry = line_share / (1.0 - line_share)
    whole = int(per_entry)
    return whole + (1 if rng.random() < per_entry - whole else 0)


def unique_names(rng, count, low, high, taken=None):
    """count names, distinct ignoring letter case, in random order."""
    seen = set() if taken is None else taken
    names = []
    while len(names) < count:
        name = word(rng, low, high)
        folded = name.lower()
        if folded not in seen:
            seen.add(folded)
            names.append(name)
    return names


def section_names(args):
    rng = random.Random(f"{args.seed}/section-names")
    if args.one_name is not None:
        return [args.one_name] * args.sections
    names = unique_names(rng, args.sections, 6, 16)
    # A duplicate reuses an earlier name, sometimes in another letter case.
    for i in range(1, len(names)):
        if rng.random() < args.dup_sections:
            name = names[rng.randrange(i)]
            names[i] = name.swapcase() if rng.random() < 0.5 else name
    return names


def item_names(args, section_index):
    rng = random.Random(f"{args.seed}/item-names/{section_index}")
    names = unique_names(rng, args.items, 3, 14)
    for i in range(1, len(names)):
        if rng.random() < args.dup_items:
            names[i] = names[rng.randrange(i)]
    return names


def generate_ini(args):
    rng = random.Random(f"{args.seed}/body")
    out = []
    add = out.append

    def extras():
        for _ in range(extra_lines(rng, args.comments)):
            prefix = rng.choice(COMMENT_PREFIXES)
            add(prefix + " " + text(rng, 8, 50))
        for _ in range(extra_lines(rng, args.no_eq)):
            add(word(rng, 4, 12) + " " + text(rng, 0, 30))
        for _ in range(extra_lines(rng, args.empty)):
            add("")

    for s, name in enumerate(section_names(args)):
        extras()
        add("[" + name + "]")
        for item in item_names(args, s):
            extras()
            add(item + "=" + text(rng, 0, 40))
    return out


def read_ini(path):
    """Sections of an INI file as (name, [item names]) in file order, enough
    for building templates; follows the formatter's first-character rules."""
    with open(path, "rb") as f:
        data = f.read()
    if data.startswith(b"\xef\xbb\xbf"):
        content = data[3:].decode("utf-8")
    else:
        content = data.decode("cp1252", errors="replace")
    sections = []
    items = None
    for line in content.splitlines():
        if not line:
            continue
        if line[0] == "[":
            items = []
            sections.append((line[1:-1], items))
        elif line[0] in ";#" or line.startswith("//") or items is None:
            continue
        elif "=" in line:
            items.append(line.split("=", 1)[0])
    return sections


def pick(rng, names, part):
    """A shuffled selection of part of names (at least one when part > 0)."""
    if not names or part <= 0.0:
        return []
    count = max(1, round(len(names) * part))
    return rng.sample(names, count)


def generate_template(args):
    rng = random.Random(f"{args.seed}/template")
    items_by_name = {}
    spelling = {}
    for name, items in read_ini(args.source):
        folded = name.lower()
        spelling.setdefault(folded, name)
        items_by_name.setdefault(folded, []).extend(items)
    out = []
    for folded in pick(rng, list(spelling), args.section_share):
        out.append("[" + spelling[folded] + "]")
        distinct = list(dict.fromkeys(items_by_name[folded]))
        for item in pick(rng, distinct, args.item_share):
            out.append(item + "=")
    return out


def write(lines, args):
    eol = "\r\n" if args.crlf else "\n"
    body = eol.join(lines) + (eol if lines else "")
    data = body.encode("utf-8")
    if args.bom:
        data = b"\xef\xbb\xbf" + data
    if args.output == "-":
        sys.stdout.buffer.write(data)
    else:
        with open(args.output, "wb") as f:
            f.write(data)


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = parser.add_subparsers(dest="mode", required=True)

    def common(p):
        p.add_argument("-o", "--output", required=True, help="file to write, - for stdout")
        p.add_argument("--seed", default="1", help="seed (any text); default 1")
        p.add_argument("--crlf", action="store_true", help="CR LF line breaks (default LF)")
        p.add_argument("--bom", action="store_true", help="start with a UTF-8 byte-order mark")

    def shape(p):
        p.add_argument("--sections", type=int, default=100, help="number of sections")
        p.add_argument("--items", type=int, default=10, help="items per section")
        p.add_argument("--dup-sections", type=fraction, default=0.0,
                       help="share of sections reusing an earlier section name")
        p.add_argument("--dup-items", type=fraction, default=0.0,
                       help="share of items reusing an earlier item name of their section")
        p.add_argument("--one-name", metavar="NAME",
                       help="every section has this name")

    ini = sub.add_parser("ini", help="write an INI file")
    common(ini)
    shape(ini)
    ini.add_argument("--comments", type=share, default=0.0,
                     help="share of all lines that are comment lines (; # //)")
    ini.add_argument("--no-eq", type=share, default=0.0,
                     help="share of all lines that are text without '=' inside sections")
    ini.add_argument("--empty", type=share, default=0.0,
                     help="share of all lines that are empty")

    tpl = sub.add_parser("template", help="write a template for an INI file")
    common(tpl)
    tpl.add_argument("--from", dest="source", required=True, help="INI file to name from")
    tpl.add_argument("--section-share", type=fraction, default=0.5,
                     help="share of distinct section names in the template")
    tpl.add_argument("--item-share", type=fraction, default=0.5,
                     help="share of the distinct item names of each named section")

    args = parser.parse_args(argv)
    if args.mode == "ini":
        lines = generate_ini(args)
    else:
        lines = generate_template(args)
    write(lines, args)
    return 0


if __name__ == "__main__":
    sys.exit(main())
