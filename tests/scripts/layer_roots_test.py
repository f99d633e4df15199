#!/usr/bin/env python3
"""An include that runs upward does not compile: the libraries' include roots keep the order.

Builds a small tree shaped like app/ with the project's own cmake/OrvaneLayers.cmake and the real
compiler, one include added per case: a bottom layer whose folder holds a sub-folder of a higher
library (look/theme and its QML), a folder library over it (profile), one above that (providers),
and a folder whose sub-folder is a library of its own (cloud and cloud/screens).
"""

import pathlib
import shutil
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(sys.argv[1]).resolve()

TOP = """cmake_minimum_required(VERSION 3.21)
project(layer_roots CXX)
list(APPEND CMAKE_MODULE_PATH "{cmake}")
include(OrvaneWarnings)
include(OrvaneUnity)
include(OrvaneLayers)
add_subdirectory(look)
add_subdirectory(look/theme/qml)
foreach(dir profile providers cloud cloud/screens)
  add_subdirectory(${{dir}})
endforeach()
"""

LISTS = {
    "look": "orvane_add_layer(t_look FOLDERS theme HIDE theme/qml)\n",
    "look/theme": "target_sources(${ORVANE_LAYER} PRIVATE theme.cpp)\n",
    "look/theme/qml": "orvane_add_folder_library(t_theme_qml BELOW t_look)\n"
                      "orvane_link_folder(${CMAKE_BINARY_DIR}/include/t_theme_qml theme/qml ${CMAKE_CURRENT_SOURCE_DIR})\n"
                      "target_sources(t_theme_qml PRIVATE theme_qml.cpp)\n",
    "profile": "orvane_add_folder_library(t_profile BELOW t_look)\n"
               "orvane_expose_folder(t_profile profile)\n"
               "target_sources(t_profile PRIVATE profile.cpp)\n",
    "providers": "orvane_add_folder_library(t_providers BELOW t_profile)\n"
                 "orvane_expose_folder(t_providers providers)\n"
                 "target_sources(t_providers PRIVATE providers.cpp)\n",
    "cloud": "orvane_add_folder_library(t_cloud BELOW t_providers)\n"
             "orvane_expose_folder(t_cloud cloud HIDE screens)\n"
             "target_sources(t_cloud PRIVATE cloud.cpp)\n",
    "cloud/screens": "orvane_add_folder_library(t_screens BELOW t_cloud)\n"
                     "orvane_expose_folder(t_screens cloud/screens)\n"
                     "target_sources(t_screens PRIVATE screens.cpp)\n",
}

# Each folder's one source and header; a case adds one include to a source.
SOURCES = {
    "look/theme/theme": "look",
    "look/theme/qml/theme_qml": "theme_qml",
    "profile/profile": "profile",
    "providers/providers": "providers",
    "cloud/cloud": "cloud",
    "cloud/screens/screens": "screens",
}

# (source that includes, what it includes, refused?)
CASES = [
    ("providers/providers", "profile/profile.h", False),       # downwards
    ("providers/providers", "theme/theme.h", False),            # down into a bottom layer
    ("cloud/screens/screens", "cloud/cloud.h", False),          # a sub-folder library onto its folder's
    ("look/theme/qml/theme_qml", "theme/theme.h", False),
    ("profile/profile", "providers/providers.h", True),         # a folder library reaching up
    ("look/theme/theme", "profile/profile.h", True),            # a bottom layer reaching up
    ("cloud/cloud", "cloud/screens/screens.h", True),           # into the sub-folder above it
    ("look/theme/theme", "theme/qml/theme_qml.h", True),        # a layer into its hidden sub-folder
]


def source_text(stem: str, included: str | None) -> str:
    extra = f'#include "{included}"\n' if included else ""
    return f'{extra}#include "{pathlib.Path(stem).name}.h"\nint {SOURCES[stem]}() {{ return 0; }}\n'


def make_tree(app: pathlib.Path) -> None:
    app.mkdir(parents=True)
    (app / "CMakeLists.txt").write_text(TOP.format(cmake=(ROOT / "cmake").as_posix()))
    for folder, text in LISTS.items():
        (app / folder).mkdir(parents=True, exist_ok=True)
        (app / folder / "CMakeLists.txt").write_text(text)
    for stem, name in SOURCES.items():
        (app / f"{stem}.h").write_text(f"#pragma once\nint {name}();\n")
        (app / f"{stem}.cpp").write_text(source_text(stem, None))


def run(*command: str) -> subprocess.CompletedProcess:
    return subprocess.run(list(command), capture_output=True, text=True)


def main() -> int:
    with tempfile.TemporaryDirectory() as home:
        app, build = pathlib.Path(home) / "app", pathlib.Path(home) / "build"
        make_tree(app)
        generator = ["-G", "Ninja"] if shutil.which("ninja") else []
        configured = run("cmake", "-S", str(app), "-B", str(build), *generator)
        if configured.returncode != 0:
            print(configured.stdout + configured.stderr)
            return 1
        failures = 0
        for including, included, refused in CASES:
            (app / f"{including}.cpp").write_text(source_text(including, included))
            result = run("cmake", "--build", str(build), "-j", "2")
            (app / f"{including}.cpp").write_text(source_text(including, None))
            output = result.stdout + result.stderr
            no_such_file = result.returncode != 0 and f"{included}: No such file" in output
            if no_such_file != refused or (not refused and result.returncode != 0):
                failures += 1
                print(f"{including}.cpp -> {included}: expected {'no such file' if refused else 'a build'}, "
                      f"got exit {result.returncode}:\n{output[-2000:]}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
