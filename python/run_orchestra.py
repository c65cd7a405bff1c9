#!/usr/bin/env python3
"""Runs a Csound orchestra that builds a JSON document with tovrik, reads the
document's text back from string channels and checks it with Python's json
module.

    run_orchestra.py [--opcode-lib PATH]

The plugin is taken from --opcode-lib, else from the environment variable
TOVRIK_PLUGIN; when neither is given, Csound finds it in its plugin
directory (cmake --install, the Debian package, or OPCODE6DIR64).
Exits 0 when the document is as expected, 1 when not.
"""

import argparse
import ctypes
import json
import os
import shutil
import sys
import tempfile

try:
    import ctcsound
except ImportError:
    # Debian installs ctcsound for the system's Python only.
    sys.path.append("/usr/lib/python3/dist-packages")
    import ctcsound

ORCHESTRA = """
sr = 48000
ksmps = 48
nchnls = 1
0dbfs = 1

gidoc jsoninit

; At init: a title, a tempo and a chord.
instr 1
  jsoninsertval gidoc, "title", "built in Csound"
  jsoninsertval gidoc, "tempo", 120
  inotes[] fillarray 60, 64, 67
  jsoninsertval gidoc, "notes", inotes
  Stext jsondumps gidoc, 0
  chnset Stext, "document"
endin

; Every control period: count the periods in the document and publish its
; current text.
instr 2
  kperiods init 0
  kperiods += 1
  jsoninsertvalk gidoc, "periods", kperiods
  Sstate jsondumpsk gidoc, 0
  chnset Sstate, "state"
endin
"""

SCORE = """
i 1 0 0
i 2 0 0.01
"""

EXPECTED_DOCUMENT = {"notes": [60, 64, 67], "tempo": 120, "title": "built in Csound"}
EXPECTED_STATE = dict(EXPECTED_DOCUMENT, periods=10)


def string_channel(cs, name):
    size = max(cs.channelDatasize(name), 0)
    buffer = ctypes.create_string_buffer(size + 1)
    ctcsound.libcsound.csoundGetStringChannel(cs.csound(), name.encode(), buffer)
    return buffer.value.decode("utf-8")


def messages(cs):
    lines = []
    while cs.messageCnt() > 0:
        lines.append(cs.firstMessage())
        cs.popFirstMessage()
    return "".join(lines)


def load_plugin(cs, opcode_lib):
    """Loads the plugin before the orchestra is compiled.

    Through the API, Csound loads --opcode-lib libraries only when the
    performance starts, after the orchestra has been compiled; loading a
    directory that holds just this library makes its opcodes known at once.
    """
    directory = tempfile.mkdtemp(prefix="tovrik-")
    os.symlink(os.path.abspath(opcode_lib),
               os.path.join(directory, os.path.basename(opcode_lib)))
    try:
        if cs.loadPlugins(directory) != 0:
            raise RuntimeError("could not load " + opcode_lib)
    finally:
        shutil.rmtree(directory)


def run(opcode_lib):
    cs = ctcsound.Csound()
    cs.createMessageBuffer(False)
    for option in ("-n", "-d", "-m0"):
        cs.setOption(option)
    try:
        if opcode_lib:
            load_plugin(cs, opcode_lib)
        if cs.compileOrc(ORCHESTRA) != 0:
            raise RuntimeError("the orchestra did not compile:\n" + messages(cs))
        cs.readScore(SCORE)
        cs.start()
        cs.perform()
        texts = {name: string_channel(cs, name) for name in ("document", "state")}
        log = messages(cs)
    finally:
        cs.cleanup()
        cs.reset()
    return texts, log


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--opcode-lib", default=os.environ.get("TOVRIK_PLUGIN"),
                        help="path of libtovrik.so (default: $TOVRIK_PLUGIN)")
    args = parser.parse_args()

    texts, log = run(args.opcode_lib)
    if "INIT ERROR" in log or "PERF ERROR" in log:
        print("the orchestra reported errors:\n" + log)
        return 1

    ok = True
    for name, expected in (("document", EXPECTED_DOCUMENT), ("state", EXPECTED_STATE)):
        text = texts[name]
        print(f"{name}: {text}")
        try:
            value = json.loads(text)
        except json.JSONDecodeError as error:
            print(f"  not JSON: {error}")
            ok = False
            continue
        if value != expected:
            print(f"  expected {json.dumps(expected, sort_keys=True)}")
            ok = False
        if list(value) != sorted(value):
            print("  members are not in key order")
            ok = False
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
