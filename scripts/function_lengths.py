#!/usr/bin/env python3
"""Lists the C++ functions of the given folders that are longer than a number of lines.

    scripts/function_lengths.py [--max N] [--top K] FOLDER...

A function's length runs from the first line of its header to the line of its closing brace. The
pass counts braces in the sources with comments, string and character literals (raw strings too) and
preprocessor lines blanked out: a brace opened at namespace or class level after a header with a
parameter list is a function body (a constructor's member initialisers in braces are skipped), and
everything up to its matching brace, lambdas included, belongs to it.

Prints the longest functions (--top, default 10) and every one over --max (default 200); the exit
status is 1 when any function is over --max, 2 when a file cannot be read as C++ (unbalanced braces).
"""

import argparse
import os
import re
import sys

SOURCE_ENDINGS = (".cpp", ".h", ".cc", ".hpp")
SCOPE_WORDS = re.compile(r"(^|[\s;}])(namespace|class|struct|union|extern\s+\"C\")\b")
IDENTIFIER_END = re.compile(r"[A-Za-z0-9_>]$")


def blank(text):
    """The text with comments, literals and preprocessor lines turned into blanks (newlines kept)."""
    out = []
    i, n = 0, len(text)
    line_start = True
    while i < n:
        c = text[i]
        if line_start and c in " \t":
            out.append(c)
            i += 1
            continue
        if line_start and c == "#":
            # A preprocessor line, with its continuations.
            while i < n and text[i] != "\n":
                if text[i] == "\\" and i + 1 < n and text[i + 1] == "\n":
                    out.append(" \n")
                    i += 2
                    continue
                out.append(" ")
                i += 1
            continue
        line_start = c == "\n"
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c == "R" and text.startswith('"', i + 1) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")
                                                          or text[i - 1] in "uUL8"):
            m = re.match(r'R"([^()\\\s]{0,16})\(', text[i:])
            if not m:
                out.append(c)
                i += 1
                continue
            end = text.find(")" + m.group(1) + '"', i + m.end())
            end = n if end < 0 else end + len(m.group(1)) + 2
            out.append(" " + re.sub(r"[^\n]", " ", text[i + 1:end]))
            i = end
        elif c in "\"'":
            if c == "'" and i > 0 and text[i - 1].isdigit() and i + 1 < n and text[i + 1].isalnum():
                out.append(" ")  # a digit separator: 1'000'000
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            j = min(j + 1, n)
            out.append(" " * (j - i))
            i = j
        else:
            out.append(c)
            i += 1
    return "".join(out)


def functions(text):
    """(first line, last line, header) of every function body in the blanked text."""
    found = []
    scopes = []  # one per open brace outside bodies: "scope" (namespace, class) or "other" (enum, data)
    header_start = 0  # where the text before the next brace at scope level starts
    line = 1
    body_depth = 0
    body = None
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if c == "\n":
            line += 1
        elif body is not None:
            if c == "{":
                body_depth += 1
            elif c == "}":
                body_depth -= 1
                if body_depth == 0:
                    found.append((body[0], line, body[1]))
                    body = None
                    header_start = i + 1
        elif c == ";":
            header_start = i + 1
        elif c == "{":
            kind = "other" if scopes and scopes[-1] == "other" else Classify(text[header_start:i])
            if kind == "init" or OpenParentheses(text[header_start:i]):
                # A member initialiser in braces, or braces in the arguments of one.
                end = SkipBraces(text, i)
                line += text.count("\n", i, end)
                i = end
                continue
            if kind == "body":
                header = text[header_start:i]
                lead = len(header) - len(header.lstrip())
                body = (line - header.count("\n", lead), " ".join(header.split()))
                body_depth = 1
            else:
                scopes.append(kind)
            header_start = i + 1
        elif c == "}":
            if not scopes:
                raise ValueError("unbalanced closing brace on line %d" % line)
            scopes.pop()
            header_start = i + 1
        i += 1
    if body is not None or scopes:
        raise ValueError("unbalanced braces at the end")
    return found


def OpenParentheses(header):
    return header.count("(") > header.count(")")


def SkipBraces(text, i):
    """The position just after the brace group that opens at i."""
    depth = 0
    for j in range(i, len(text)):
        if text[j] == "{":
            depth += 1
        elif text[j] == "}":
            depth -= 1
            if depth == 0:
                return j + 1
    raise ValueError("unbalanced braces in an initialiser")


SCOPE_START = re.compile(r"^(template\s*<[^{]*>\s*)?(inline\s+)?(namespace|class|struct|union|extern)\b")
LEADING_NOISE = re.compile(r"^((public|private|protected)\s*(slots\s*)?:|Q_OBJECT|Q_GADGET|signals\s*:)\s*")


def Classify(header):
    """What a brace opens, from the text before it since the last statement or brace at scope level:
    "scope", "body", "init" (a member initialiser of a constructor) or "other"."""
    flat = " ".join(header.split())
    while True:
        stripped = LEADING_NOISE.sub("", flat)
        if stripped == flat:
            break
        flat = stripped
    if not flat:
        return "other"
    if re.search(r"\benum\b", flat) and "(" not in flat:
        return "other"
    if SCOPE_START.match(flat):
        # A class, namespace or extern block; a function returning "struct x" would have parentheses
        # before any ':' or '{'.
        before = re.split(r":(?!:)", flat, maxsplit=1)[0]
        if "(" not in before or flat.startswith("template"):
            if not re.search(r"\)\s*(const\s*)?(override\s*)?$", flat):
                return "scope"
    if "(" not in flat:
        return "other"
    # '=' outside parentheses: an initialised variable (an array of texts, a lambda).
    depth = 0
    for ch in flat:
        if ch == "(":
            depth += 1
        elif ch == ")":
            depth -= 1
        elif ch == "=" and depth == 0:
            if not re.search(r"operator\s*\S*=", flat):
                return "other"
    # A constructor's member initialiser in braces: ") : a_(x), b_{" -- the brace follows a name.
    if re.search(r"\)\s*(noexcept\s*)?:\s*[A-Za-z_]", flat) and IDENTIFIER_END.search(flat):
        return "init"
    return "body"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--max", type=int, default=200)
    parser.add_argument("--top", type=int, default=10)
    parser.add_argument("folders", nargs="+")
    args = parser.parse_args()

    everything = []
    broken = []
    for folder in args.folders:
        for root, dirs, files in os.walk(folder):
            dirs.sort()
            for name in sorted(files):
                if not name.endswith(SOURCE_ENDINGS):
                    continue
                path = os.path.join(root, name)
                with open(path, encoding="utf-8", errors="replace") as f:
                    text = blank(f.read())
                try:
                    for first, last, header in functions(text):
                        everything.append((last - first + 1, path, first, header))
                except ValueError as e:
                    broken.append("%s: %s" % (path, e))
    everything.sort(key=lambda f: (-f[0], f[1], f[2]))
    over = [f for f in everything if f[0] > args.max]
    print("The %d longest of %d functions:" % (min(args.top, len(everything)), len(everything)))
    for lines, path, first, header in everything[:args.top]:
        print("%5d  %s:%d  %s" % (lines, path, first, header[:100]))
    for problem in broken:
        print("cannot read: " + problem)
    if over:
        print("%d function(s) over %d lines:" % (len(over), args.max))
        for lines, path, first, header in over:
            print("%5d  %s:%d  %s" % (lines, path, first, header[:100]))
        return 1
    return 2 if broken else 0


if __name__ == "__main__":
    sys.exit(main())
