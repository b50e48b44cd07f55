#!/usr/bin/env python3
"""Fails on an include in src/ that crosses a folder edge missing from docs/layers.md, or whose
folder's libraries do not declare a library of the included folder in DEPS."""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TABLE = os.path.join(ROOT, "docs", "layers.md")
SRC = os.path.join(ROOT, "src")
INCLUDE = re.compile(r'^\s*#\s*include\s*["<]([^">]+)[">]')
ROW = re.compile(r"^\|\s*`([^`]+)`\s*\|([^|]*)\|\s*$")
LIBRARY = re.compile(r"\b(?:rc_library|rc_script_library|add_library)\(\s*(\w+)([^)]*)\)", re.S)


def folder_of(path):
    parts = path.split("/")
    if parts[0] == "platform" and len(parts) > 2:
        return "/".join(parts[:2])
    return parts[0] if len(parts) > 1 else None


def read_table():
    allowed = {}
    with open(TABLE, encoding="utf-8") as f:
        for line in f:
            m = ROW.match(line.strip())
            if m:
                allowed[m.group(1)] = set(re.findall(r"`([^`]+)`", m.group(2)))
    if not allowed:
        sys.exit(f"check-layers: no table of folder edges in {os.path.relpath(TABLE, ROOT)}")
    return allowed


def read_libraries():
    """folder -> (libraries defined there, libraries they declare in DEPS)."""
    cmake_files = {}
    for d, _, files in os.walk(SRC):
        if "CMakeLists.txt" in files:
            cmake_files[folder_of(os.path.relpath(d, SRC) + "/x")] = [os.path.join(d, "CMakeLists.txt")]
    # The browser program's library is defined beside the other browser build rules.
    cmake_files.setdefault("app", []).append(os.path.join(ROOT, "cmake", "WebGame.cmake"))
    libs = {}
    for folder, paths in cmake_files.items():
        names, deps = set(), set()
        for path in paths:
            if not os.path.exists(path):
                continue
            text = re.sub(r"#[^\n]*", "", open(path, encoding="utf-8").read())
            for m in LIBRARY.finditer(text):
                names.add(m.group(1))
                args = m.group(2).split()
                if "DEPS" in args:
                    deps.update(args[args.index("DEPS") + 1:])
        libs[folder] = (names, deps)
    return libs


def main():
    allowed = read_table()
    libs = read_libraries()
    folders = set(allowed) | set(libs)
    faults = []
    for d, _, files in sorted(os.walk(SRC)):
        for name in sorted(files):
            path = os.path.join(d, name)
            rel = os.path.relpath(path, SRC)
            src = folder_of(rel)
            if src is None or not name.endswith((".h", ".hpp", ".cpp", ".cc", ".inl")):
                continue
            where = os.path.relpath(path, ROOT)
            if src not in allowed:
                faults.append(f"{where}: folder {src} has no row in docs/layers.md")
                continue
            with open(path, encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    dst = folder_of(m.group(1))
                    if dst is None or dst == src or dst not in folders:
                        continue
                    edge = f"{src} -> {dst}"
                    if "*" not in allowed[src] and dst not in allowed[src]:
                        faults.append(f'{where}:{number}: #include "{m.group(1)}": edge {edge} is not in docs/layers.md')
                    elif src in libs and dst in libs and libs[dst][0] and not (libs[src][1] & libs[dst][0]):
                        faults.append(f'{where}:{number}: #include "{m.group(1)}": edge {edge} but no library of '
                                      f"{src} declares one of {sorted(libs[dst][0])} in DEPS")
    for fault in faults:
        print(f"check-layers: {fault}", file=sys.stderr)
    if faults:
        print(f"check-layers: {len(faults)} include(s) outside the layers", file=sys.stderr)
        return 1
    print("check-layers: every include in src/ follows docs/layers.md")
    return 0


if __name__ == "__main__":
    sys.exit(main())
