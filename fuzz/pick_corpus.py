#!/usr/bin/env python3
# Picks a few inputs from a grown corpus that reach most of what the whole
# corpus reaches: a greedy cover over the edges a libFuzzer merge recorded in
# its control file (-merge=1 -use_counters=0 -merge_control_file=FILE), the
# committed seeds counted as already chosen. Prints the chosen paths, most
# useful first.
#   python3 fuzz/pick_corpus.py CONTROL_FILE LIMIT SEED_DIR
import sys


def main() -> None:
    control, limit, seed_dir = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    lines = open(control, encoding="utf-8", errors="replace").read().split("\n")
    count = int(lines[0])
    files = lines[2 : 2 + count]
    edges: dict[int, set[str]] = {}
    for line in lines[2 + count :]:
        parts = line.split()
        if len(parts) >= 2 and parts[0] == "COV":
            edges[int(parts[1])] = set(parts[2:])
    seeds = {i for i, f in enumerate(files) if f.startswith(seed_dir)}
    covered: set[str] = set()
    for i in seeds:
        covered |= edges.get(i, set())
    everything = set().union(*edges.values()) if edges else set()
    chosen: list[int] = []
    while len(chosen) < limit:
        rest = [i for i in edges if i not in seeds and i not in chosen]
        best = max(rest, key=lambda i: len(edges[i] - covered), default=None)
        if best is None or not edges[best] - covered:
            break
        chosen.append(best)
        covered |= edges[best]
    print(f"{len(chosen)} inputs reach {len(covered)} of {len(everything)} edges", file=sys.stderr)
    for i in chosen:
        print(files[i])


if __name__ == "__main__":
    main()
