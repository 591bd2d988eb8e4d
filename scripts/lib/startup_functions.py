"""Prints the functions of data/app.so that the program runs from its start to its first frame on screen.

Runs build/bundle/vesk_mobile under Valgrind's call-graph tool on the offscreen platform, ends it when it
reports its first frame and prints the (mangled) names of the library's functions that ran, sorted.
Usage: python3 startup_functions.py BUILD_DIR
"""
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile


def main():
    build = sys.argv[1]
    bundle = os.path.join(build, "bundle")
    library = os.path.join(bundle, "data", "app.so")
    # Valgrind finds the names of the stripped library in its symbol file when that lies beside it.
    symbols = os.path.join(bundle, "data", "app.so.debug")
    shutil.copyfile(os.path.join(build, "symbols", "app.so.debug"), symbols)
    profile = tempfile.NamedTemporaryFile(prefix="startup-", suffix=".callgrind", delete=False).name
    try:
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", QUORVEL_PRINT_FIRST_FRAME="1")
        program = subprocess.Popen(
            ["valgrind", "--tool=callgrind", "--callgrind-out-file=" + profile, "--dump-instr=no",
             "--compress-strings=no", "--demangle=no", os.path.join(bundle, "vesk_mobile")],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env)
        for line in program.stdout:
            if b"quorvel: first frame" in line:
                break
        else:
            sys.exit("vesk_mobile ended without drawing a frame")
        program.send_signal(signal.SIGTERM)
        program.wait()
        names = set()
        in_library = False
        with open(profile, errors="replace") as lines:
            for line in lines:
                if line.startswith("ob="):
                    in_library = line.rstrip("\n").endswith("/data/app.so")
                elif line.startswith("fn=") and in_library:
                    name = re.sub(r"'\d+$", "", line[3:].strip())
                    if name and not name.startswith("0x"):
                        names.add(name)
        print("\n".join(sorted(names)))
    finally:
        os.remove(symbols)
        if os.path.exists(profile):
            os.remove(profile)


if __name__ == "__main__":
    main()
