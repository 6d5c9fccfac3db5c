#!/usr/bin/env python3
"""Writes large lumbra programs for the scaling benchmark (tools/dev bench).

  gen_big.py SERIES N [FILE]    write one program of size N (standard output without FILE)
  gen_big.py --list             the series and their benchmark sizes

Every program is valid and compiles at every level and to both targets (the input graph's
vertex values are never read, since generated readers take numbers only); each series grows
one dimension of a program so that the benchmark can show how compile time grows with it.
"""
import sys

RECORD = "data D = D { a :: Int } deriving (Eq, Show)\n"


def loops(n):
    """One program with a chain of n loops, each with its own vertex computations."""
    out = [RECORD, "prog g = let "]
    defs = []
    for i in range(1, n + 1):
        defs.append(f"init{i} v = D (val v .^ a)")
        defs.append(f"step{i} v prev curr = D (min (prev v .^ a) "
                    f"(minimum [ prev u .^ a + {i} | (e, u) <- is v ]))")
        defs.append(f"g{i} = lumbra init{i} step{i} (Iter 3) g{i - 1}")
    defs[0] = "init1 v = D (vid v)"
    defs[2] = "g1 = lumbra init1 step1 (Iter 3) g"
    out.append(" ;\n             ".join(defs))
    out.append(f"\n         in g{n}\n")
    return "".join(out)


def gmaps(n):
    """One program with a chain of n gmaps."""
    defs = []
    for i in range(1, n + 1):
        defs.append(f"f{i} v = D (val v .^ a + {i})" if i > 1 else "f1 v = D (vid v + 1)")
        defs.append(f"g{i} = gmap f{i} g{i - 1}" if i > 1 else "g1 = gmap f1 g")
    return RECORD + "prog g = let " + " ;\n             ".join(defs) + f"\n         in g{n}\n"


def zips(n):
    """n independent loops over the input graph, joined by gzip into one result."""
    defs = []
    for i in range(1, n + 1):
        defs.append(f"init{i} v = D (vid v + {i})")
        defs.append(f"step{i} v prev curr = D (prev v .^ a)")
        defs.append(f"l{i} = lumbra init{i} step{i} (Iter 2) g")
    # Graph expressions take graph variables, so each zip gets a name of its own.
    previous = "l1"
    for i in range(2, n + 1):
        defs.append(f"z{i} = gzip {previous} l{i}")
        previous = f"z{i}"
    return RECORD + "prog g = let " + " ;\n             ".join(defs) + f"\n         in {previous}\n"


def let_chain(n):
    """One vertex computation whose let has n locals, each reading the one before."""
    locals_ = ["a0 = vid v"] + [f"a{i} = a{i - 1} + 1" for i in range(1, n + 1)]
    return (RECORD + "prog g = let f v = let " + " ;\n                         ".join(locals_) +
            f"\n                     in D a{n}\n         in gmap f g\n")


def let_flat(n):
    """One vertex computation whose let has n independent locals, summed at the end."""
    locals_ = [f"a{i} = vid v + {i}" for i in range(1, n + 1)]
    # A balanced sum keeps the expression's nesting within the parser's limit.
    terms = [f"a{i}" for i in range(1, n + 1)]
    while len(terms) > 1:
        terms = [f"({terms[k]} + {terms[k + 1]})" if k + 1 < len(terms) else terms[k]
                 for k in range(0, len(terms), 2)]
    total = terms[0]
    return (RECORD + "prog g = let f v = let " + " ;\n                         ".join(locals_) +
            f"\n                     in D {total}\n         in gmap f g\n")


def programs(n):
    """n small programs in one file, each a shortest-paths loop."""
    out = ["data Dist = Dist { d :: Int } deriving (Eq, Show)\n"]
    for i in range(1, n + 1):
        out.append(
            f"prog{i} g = let init v = Dist (if vid v == 0 then 0 else 99999999) ;\n"
            f"              step v prev curr = Dist (min (prev v .^ d) "
            f"(minimum [ prev u .^ d + e | (e, u) <- is v ]))\n"
            f"          in lumbra init step Fix g" + (" ;\n" if i < n else "\n"))
    return "".join(out)


def aggconds(n):
    """One aggregation with n conditions."""
    conds = ", ".join(f"prev u .^ a > {i}" for i in range(1, n + 1))
    return (RECORD + "prog g = let init v = D (vid v) ;\n"
            f"             step v prev curr = D (sum [ prev u .^ a | (e, u) <- is v, {conds} ])\n"
            "         in lumbra init step (Iter 3) g\n")


def nested_if(n):
    """One vertex computation whose value is n nested ifs (bounded by the parser's nesting)."""
    expr = "vid v"
    for i in range(1, n + 1):
        expr = f"if vid v > {i} then {i} else ({expr})"
    return RECORD + f"prog g = let f v = D ({expr})\n         in gmap f g\n"


# name: (generator, benchmark sizes, what the size counts)
SERIES = {
    "loops": (loops, [10, 100, 1000, 10000], "vertex computations in a chain of loops"),
    "let_chain": (let_chain, [1000, 10000, 100000], "chained locals of one let"),
    "let_flat": (let_flat, [1000, 10000, 100000], "independent locals of one let"),
    "programs": (programs, [10, 100, 1000, 10000], "programs in one file"),
    "aggconds": (aggconds, [100, 1000, 10000], "conditions of one aggregation"),
    "gmaps": (gmaps, [10, 100, 1000], "gmaps in a chain"),
    "zips": (zips, [10, 100], "loops joined by gzip"),
    "nested_if": (nested_if, [10, 100, 300], "nested ifs in one vertex value"),
}


def main(argv):
    if len(argv) == 2 and argv[1] == "--list":
        for name, (_, sizes, what) in SERIES.items():
            print(name, ",".join(map(str, sizes)), what, sep="\t")
        return 0
    if len(argv) not in (3, 4) or argv[1] not in SERIES:
        print(__doc__, file=sys.stderr)
        return 2
    text = SERIES[argv[1]][0](int(argv[2]))
    if len(argv) == 4:
        with open(argv[3], "w") as f:
            f.write(text)
    else:
        sys.stdout.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
