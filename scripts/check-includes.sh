#!/usr/bin/env bash
# Checks the includes of the product folders against the links of their CMake targets, the
# real graph of the build:
#  - a file may include the headers of its own folder, of every folder its target links and of
#    what those pass on (their PUBLIC links, and theirs in turn);
#  - a header may include only what its target passes on itself (its own PUBLIC links): a
#    dependency that a header needs is PUBLIC, every other one PRIVATE.
# tests/, bench/ and fuzz/ stand outside the graph and may include anything.
set -euo pipefail
cd "$(dirname "$0")/.."

exec python3 - "$@" <<'PYTHON'
import os
import re
import sys

FOLDERS = ["platform", "engine", "decode", "settings", "cli", "ui", "options", "window", "app"]


def cmake_text(folder):
    with open(os.path.join(folder, "CMakeLists.txt"), encoding="utf-8") as f:
        return re.sub(r"#.*", "", f.read())


# The product targets: the folder each is built in, the sources it lists, its links.
folder_of = {}
sources_of = {}
links = {}  # target -> {"PUBLIC": set(targets), "PRIVATE": set(targets)}
for folder in FOLDERS:
    for name, body in re.findall(r"add_(?:library|executable)\(\s*([\w-]+)([^)]*)\)",
                                 cmake_text(folder)):
        folder_of[name] = folder
        sources_of[name] = set(body.split())
        links[name] = {"PUBLIC": set(), "PRIVATE": set()}
for folder in FOLDERS:
    for body in re.findall(r"target_link_libraries\(([^)]*)\)", cmake_text(folder)):
        words = body.split()
        if not words or words[0] not in links:
            continue
        visibility = "PRIVATE"
        for word in words[1:]:
            if word in ("PUBLIC", "PRIVATE", "INTERFACE"):
                visibility = "PRIVATE" if word == "PRIVATE" else "PUBLIC"
            elif word in links and word != words[0]:
                links[words[0]][visibility].add(word)


def passed_on(target):
    """The folders whose headers a user of the target may include: the target's own and what
    its PUBLIC links pass on."""
    seen, todo = {target}, [target]
    while todo:
        for dep in links[todo.pop()]["PUBLIC"]:
            if dep not in seen:
                seen.add(dep)
                todo.append(dep)
    return {folder_of[t] for t in seen}


def target_of(folder, name):
    """The target a file is built into: the one that lists it, else the folder's library."""
    own = [t for t in links if folder_of[t] == folder]
    listing = [t for t in own if name in sources_of[t]]
    return (listing or own)[0]


include = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
status = 0
for folder in FOLDERS:
    for root, _, files in os.walk(folder):
        for name in sorted(files):
            if not name.endswith((".h", ".cpp", ".in")):
                continue
            target = target_of(folder, name)
            for_headers = passed_on(target)
            for_sources = set(for_headers)
            for dep in links[target]["PRIVATE"] | links[target]["PUBLIC"]:
                for_sources |= passed_on(dep)
            path = os.path.join(root, name)
            is_header = name.endswith((".h", ".h.in"))
            allowed = for_headers if is_header else for_sources
            with open(path, encoding="utf-8") as f:
                for number, line in enumerate(f, 1):
                    m = include.match(line)
                    if not m or "/" not in m.group(1):
                        continue  # a header beside the file, or generated
                    theirs = m.group(1).split("/")[0]
                    if theirs not in FOLDERS or theirs in allowed:
                        continue
                    if is_header and theirs in for_sources:
                        why = f"{target} has it PRIVATE; a header needs it PUBLIC"
                    else:
                        why = f"{target} does not link {theirs}/"
                    print(f"{path}:{number} includes {m.group(1)}: {why}", file=sys.stderr)
                    status = 1

if status == 0:
    print("Includes: every folder includes only the headers its target's links give it.")
sys.exit(status)
PYTHON
