#!/usr/bin/env python3
"""Checks every #include of the sources against the layers the build declares.

    check_layering.py SOURCE_DIR LAYERS_FILE

LAYERS_FILE is written by cmake/KestorLayers.cmake, one layer a line:
    name|folder|qt|recurse|depends|private headers|exclusive include prefixes

A folder's sources may include its own headers and the public headers of the
layers it depends on; never another folder's private header, never a folder
it does not depend on, never a path leaving through "..". Only the desktop
program's folders include Qt, and a third-party library owned by one folder
(SpiderMonkey, libvips) is included there alone. Tests and benchmarks stand
outside the graph: any public header, and the private ones of the folder they
test. The declared dependencies themselves must form a DAG.

Every source of a layer that holds code puts it in `namespace kestor` (or, for
a file defining `main`, uses it), except the records that cross the engine's
and the data library's interfaces: their C callers name them globally.

Prints one line per fault, file:line first, and exits 1 if there is any.
"""

import os
import re
import sys
from dataclasses import dataclass, field

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')
QT_HEADER = re.compile(r"^(Q[A-Za-z0-9]+|Qt[A-Za-z0-9]*/.*|Q[A-Za-z0-9]+/.*|qt[a-z0-9_]*\.h)$")
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc")
# Outside every layer: what uses the layers without being part of the graph.
CONSUMER_FOLDERS = ("tests", "bench")
NAMESPACE = re.compile(r"^\s*(namespace\s+kestor\b|using\s+namespace\s+kestor\s*;)")
# The records of the engine's and the data library's interfaces, left global.
GLOBAL_FILES = ("datacask/include/", "engine/AlbumRecords.h", "engine/AlbumTree.h",
                "engine/GenerationProgress.h", "engine/ImageInfo.h", "engine/KesConfig.h",
                "engine/Vellumix.h")


@dataclass
class Layer:
    name: str
    folder: str
    qt: bool
    depends: list = field(default_factory=list)
    private: set = field(default_factory=set)
    exclusive: list = field(default_factory=list)


def read_layers(path):
    layers = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line:
                continue
            name, folder, qt, _recurse, depends, private, exclusive = line.split("|")
            split = lambda text: [item for item in text.split(",") if item]
            layers[name] = Layer(name, folder, qt == "1", split(depends), set(split(private)),
                                 split(exclusive))
    return layers


def cycle_in(layers):
    """A dependency cycle as a list of names, or None."""
    state = {}

    def visit(name, path):
        state[name] = "open"
        for dep in layers[name].depends:
            if dep not in layers:
                continue
            if state.get(dep) == "open":
                return path[path.index(dep):] + [dep] if dep in path else path + [dep]
            if dep not in state:
                found = visit(dep, path + [dep])
                if found:
                    return found
        state[name] = "done"
        return None

    for name in sorted(layers):
        if name not in state:
            found = visit(name, [name])
            if found:
                return found
    return None


class Checker:
    def __init__(self, source_dir, layers):
        self.source_dir = source_dir
        self.layers = layers
        # Longest folder first, so "album/ui" wins over "album".
        self.by_folder = sorted(layers.values(), key=lambda l: -len(l.folder))
        self.faults = []

    def layer_of_path(self, relative):
        """The layer whose folder holds `relative` (a path from the source root)."""
        for layer in self.by_folder:
            if relative == layer.folder or relative.startswith(layer.folder + "/"):
                return layer
        return None

    def fault(self, where, text):
        self.faults.append(f"{where}: {text}")

    def check_declarations(self):
        for layer in self.layers.values():
            for dep in layer.depends:
                if dep not in self.layers:
                    self.fault("layers", f"{layer.name} depends on {dep}, which is no layer")
        cycle = cycle_in(self.layers)
        if cycle:
            self.fault("layers", "the dependencies form a cycle: " + " -> ".join(cycle))

    def check_public_headers(self):
        """A public header that includes a private one of its folder makes that
        one public after all: consumers could not compile it."""
        for layer in self.layers.values():
            folder = os.path.join(self.source_dir, layer.folder)
            if not os.path.isdir(folder):
                continue
            for name in sorted(os.listdir(folder)):
                if not name.endswith(".h") or name in layer.private:
                    continue
                relative = f"{layer.folder}/{name}"
                with open(os.path.join(folder, name), encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        match = INCLUDE.match(line)
                        if not match:
                            continue
                        included = match.group(2)
                        own = (os.path.dirname(included) == layer.folder or "/" not in included)
                        if own and os.path.basename(included) in layer.private:
                            self.fault(f"{relative}:{number}",
                                       f'the public header includes "{included}", private to '
                                       f"{layer.folder}/; make one of them the other's kind")

    def owner_of_file(self, relative):
        """(layer the file belongs to, True if it is a consumer: a test or benchmark)."""
        top = relative.split("/", 1)[0]
        if top in CONSUMER_FOLDERS:
            tested = self.layer_of_path(relative.split("/", 1)[1]) if top == "tests" else None
            if tested is not None and tested.name == "tests":
                tested = None
            return tested, True
        layer = self.layer_of_path(relative)
        if layer is not None and layer.name == "tests":
            return None, True
        return layer, False

    def check_file(self, relative):
        owner, consumer = self.owner_of_file(relative)
        if owner is None and not consumer:
            return
        path = os.path.join(self.source_dir, relative)
        in_namespace = False
        first_code = None  # line number of the first line that is neither comment nor preprocessor
        with open(path, encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                match = INCLUDE.match(line)
                if match:
                    self.check_include(f"{relative}:{number}", owner, consumer, match.group(1),
                                       match.group(2))
                if NAMESPACE.match(line):
                    in_namespace = True
                stripped = line.strip()
                if first_code is None and stripped and not stripped.startswith(
                        ("//", "/*", "*", "#")):
                    first_code = number
        if consumer or in_namespace or first_code is None:
            return
        if relative.startswith(GLOBAL_FILES):
            return
        self.fault(f"{relative}:{first_code}",
                   "code outside namespace kestor; only the records of the engine's and the "
                   "data library's interfaces stay global")

    def check_include(self, where, owner, consumer, bracket, included):
        if included.startswith("../") or "/../" in included:
            self.fault(where, f'"{included}" leaves its folder through ".."; '
                              "include it by its folder")
            return
        if bracket == "<":
            self.check_library_include(where, owner, consumer, included)
        target = self.layer_of_path(os.path.dirname(included)) if "/" in included else None
        if target is None:
            return
        self.check_layer_include(where, owner, consumer, included, target)

    def check_library_include(self, where, owner, consumer, included):
        if owner is None:
            return
        if QT_HEADER.match(included) and not owner.qt:
            self.fault(where, f"<{included}>: {owner.folder}/ is core code and includes no Qt")
        if consumer:
            return
        for layer in self.layers.values():
            if layer is owner:
                continue
            for prefix in layer.exclusive:
                if included.startswith(prefix):
                    self.fault(where, f"<{included}> belongs to {layer.folder}/ alone; "
                                      f"use that folder's public headers")

    def check_layer_include(self, where, owner, consumer, included, target):
        private = (os.path.dirname(included) == target.folder
                   and os.path.basename(included) in target.private)
        if consumer:
            if private and target is not owner:
                self.fault(where, f'"{included}" is private to {target.folder}/')
            return
        if target is owner:
            return
        if target.name == "tests":
            self.fault(where, f'"{included}": {owner.folder}/ may not include test code')
            return
        if target.name not in owner.depends:
            allowed = ", ".join(owner.depends) or "nothing"
            self.fault(where, f'"{included}": {owner.folder}/ does not depend on '
                              f"{target.folder}/ (it may use: {allowed}); "
                              "declare the dependency in cmake/KestorLayers.cmake")
            return
        if private:
            self.fault(where, f'"{included}" is private to {target.folder}/')

    def source_files(self):
        for top, dirs, files in os.walk(self.source_dir):
            relative_top = os.path.relpath(top, self.source_dir)
            if relative_top == ".":
                # Only the source folders: no build trees, no hidden folders.
                known = {l.folder.split("/", 1)[0] for l in self.layers.values()}
                dirs[:] = [d for d in dirs if d in known or d in CONSUMER_FOLDERS]
                continue
            dirs[:] = [d for d in dirs if not d.startswith(".")]
            for name in sorted(files):
                if name.endswith(SOURCE_SUFFIXES):
                    yield os.path.join(relative_top, name).replace(os.sep, "/")


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        return 2
    checker = Checker(argv[1], read_layers(argv[2]))
    checker.check_declarations()
    checker.check_public_headers()
    count = 0
    for relative in checker.source_files():
        checker.check_file(relative)
        count += 1
    for fault in checker.faults:
        print(fault)
    if checker.faults:
        print(f"{len(checker.faults)} layering fault(s) in {count} files")
        return 1
    print(f"{count} files keep to the layers")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
