#!/usr/bin/env python3
"""Fails when a source file under Vantaloop/ includes a header of a layer above its own.

Layers, bottom to top:
  Base -> Platform (interfaces) -> Platform backends -> Input, Store, Services
  -> Components -> features -> App (the app, and the page host's executable beside it).
Files of one layer may include each other, except where named below: Store and Services
stand apart from each other, and the platform backends (X11, Linux, Sim) are reached only
from the App layer, from tests, or from a backend built on them (X11 on Linux).
X11, xcb and xkbcommon headers belong to Platform/X11 alone.
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
SOURCES = ROOT / "Vantaloop"

FEATURES = ["Launcher", "Browser", "Space", "Switcher", "Slide", "Focus", "Magnet", "Gestures", "Updater", "Settings"]

# (folder prefix, layer rank, name); the longest matching prefix wins.
LAYERS = [
    ("Base", 0, "Base"),
    ("Platform", 1, "Platform"),
    ("Platform/Linux", 2, "Platform/Linux"),
    ("Platform/X11", 3, "Platform/X11"),
    ("Platform/Sim", 2, "Platform/Sim"),
    ("Input", 4, "Input"),
    ("Store", 5, "Store"),
    ("Services", 5, "Services"),
    ("Components", 6, "Components"),
] + [(f, 7, "features") for f in FEATURES] + [
    ("App", 8, "App"),
    ("main.cpp", 8, "App"),
    # The page host's executable: the engine's own process, at the app's level.
    ("PageHost", 8, "App"),
]

BACKENDS = {"Platform/Linux", "Platform/X11", "Platform/Sim"}
# Same-rank groups that must not include each other.
APART = [{"Store", "Services"}, {"Platform/Linux", "Platform/Sim"}]
SYSTEM_X11 = re.compile(r"#\s*include\s*<(xcb/|X11/|xkbcommon/)")
LOCAL = re.compile(r'#\s*include\s*"([^"]+)"')


def layer_of(relative):
    best = None
    for prefix, rank, name in LAYERS:
        if relative == prefix or relative.startswith(prefix + "/"):
            if best is None or len(prefix) > len(best[0]):
                best = (prefix, rank, name)
    return best


def allowed(source, target):
    _, src_rank, src_name = source
    _, dst_rank, dst_name = target
    if src_name == dst_name:
        return True
    if dst_name in BACKENDS and src_name != "App" and src_name not in BACKENDS:
        return False
    if any(src_name in group and dst_name in group for group in APART):
        return False
    return dst_rank <= src_rank


def main():
    problems = []
    for path in sorted(SOURCES.rglob("*")):
        if path.suffix not in (".h", ".cpp") or "Resources" in path.parts:
            continue
        relative = path.relative_to(SOURCES).as_posix()
        source = layer_of(relative)
        if source is None:
            problems.append(f"{relative}: folder belongs to no layer")
            continue
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            if SYSTEM_X11.search(line) and source[2] != "Platform/X11":
                problems.append(f"{relative}:{number}: X11 header outside Platform/X11: {line.strip()}")
                continue
            match = LOCAL.search(line)
            if not match or "/" not in match.group(1):
                continue
            target = layer_of(match.group(1))
            if target is None:
                continue
            if not allowed(source, target):
                problems.append(f"{relative}:{number}: {source[2]} may not include {target[2]}: {line.strip()}")
    for problem in problems:
        print(problem)
    if problems:
        print(f"{len(problems)} include(s) across layers", file=sys.stderr)
        return 1
    print("layers: every include stays at or below its own layer")
    return 0


if __name__ == "__main__":
    sys.exit(main())
