#!/usr/bin/python3
"""Benchmarks of the Python module against the plotvane command, each a
whole process started and timed here, the two commands in turn (A B A B ...)
so that their ratio holds on a machine whose speed drifts.

  python_module.py render DRAWING [--runs N]
      plotvane.render() of the drawing (pixels, no file) against the command
      writing it as BMP (its pixels, no compression).
  python_module.py threads FILES... [--runs N]
      8 Python threads converting the files to PNG (a thread pool over
      plotvane.save) against plotvane -j 8 with the same files.
  python_module.py interrupt DRAWING
      the time from SIGINT to the KeyboardInterrupt in a Python process
      converting the drawing (a slow one: seconds), for several moments
      after the conversion started.

Needs PYTHONPATH at the built module and PLOTVANE_CLI at the command (or
plotvane on PATH)."""
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

CLI = os.environ.get("PLOTVANE_CLI", "plotvane")

RENDER = "import sys, plotvane; plotvane.render(sys.argv[1])"
# The same inside one process, after a first render: the conversion alone.
RENDER_INSIDE = """
import statistics, sys, time, plotvane
plotvane.render(sys.argv[1])
times = []
for _ in range(int(sys.argv[2])):
    start = time.perf_counter()
    plotvane.render(sys.argv[1])
    times.append(time.perf_counter() - start)
print("%.3f %.3f %.3f" % (statistics.median(times), min(times), max(times)))
"""
THREADS = """
import sys, pathlib, plotvane
from concurrent.futures import ThreadPoolExecutor
out = pathlib.Path(sys.argv[1])
def one(f):
    try:
        plotvane.save(f, out / (pathlib.Path(f).name + ".png"))
    except plotvane.Error:
        pass  # as the command goes on past a file it cannot convert
with ThreadPoolExecutor(8) as pool:
    list(pool.map(one, sys.argv[2:]))
"""
INTERRUPTED = """
import sys, time, plotvane
print("converting", flush=True)
try:
    plotvane.save(sys.argv[1], sys.argv[2], width=5000)
    print("finished", flush=True)
except KeyboardInterrupt:
    print("interrupted %.6f" % time.monotonic(), flush=True)
"""


def timed(command):
    start = time.perf_counter()
    done = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    seconds = time.perf_counter() - start
    if done.returncode not in (0, 1):  # 1: the command's batch with some files not converted
        sys.exit("failed: %s\n%s" % (" ".join(command), done.stderr.decode(errors="replace")))
    return seconds


def paired(a, b, runs):
    timed(a), timed(b)  # warm the page cache and the driver
    ta, tb, ratios = [], [], []
    for _ in range(runs):
        x, y = timed(a), timed(b)
        ta.append(x)
        tb.append(y)
        ratios.append(x / y)
    print("  A median %.3f s (%.3f-%.3f)" % (statistics.median(ta), min(ta), max(ta)))
    print("  B median %.3f s (%.3f-%.3f)" % (statistics.median(tb), min(tb), max(tb)))
    print("  A/B median %.3f" % statistics.median(ratios))


def interrupt(drawing):
    folder = tempfile.mkdtemp(prefix="pv_interrupt_")
    try:
        for delay in (0.1, 0.5, 1.0, 2.0):
            output = os.path.join(folder, "out.png")
            child = subprocess.Popen([sys.executable, "-c", INTERRUPTED, drawing, output],
                                     stdout=subprocess.PIPE, text=True)
            child.stdout.readline()
            time.sleep(delay)
            sent = time.monotonic()
            child.send_signal(signal.SIGINT)
            line = child.stdout.readline().split()
            child.wait()
            ended = time.monotonic()
            if line[:1] == ["interrupted"]:
                print("  SIGINT %.1f s in: KeyboardInterrupt after %.0f ms, process ended after %.0f ms, files left: %d"
                      % (delay, (float(line[1]) - sent) * 1000, (ended - sent) * 1000, len(os.listdir(folder))))
            else:
                print("  SIGINT %.1f s in: %s" % (delay, " ".join(line) or "no answer"))
    finally:
        shutil.rmtree(folder)


def main(argv):
    runs = 7
    if "--runs" in argv:
        i = argv.index("--runs")
        runs = int(argv[i + 1])
        del argv[i:i + 2]
    if len(argv) >= 2 and argv[0] == "render":
        folder = tempfile.mkdtemp(prefix="pv_render_")
        try:
            print("== %s: render() (A) against the command writing BMP (B)" % argv[1])
            paired([sys.executable, "-c", RENDER, argv[1]], [CLI, argv[1], "-o", os.path.join(folder, "x.bmp")], runs)
            inside = subprocess.run([sys.executable, "-c", RENDER_INSIDE, argv[1], str(runs)], capture_output=True,
                                    text=True, check=True).stdout.split()
            start = [timed([CLI, "--version"]) for _ in range(runs)]
            print("  render() inside one process: median %s s (%s-%s); the command's bare start: median %.3f s"
                  % (inside[0], inside[1], inside[2], statistics.median(start)))
        finally:
            shutil.rmtree(folder)
    elif len(argv) >= 2 and argv[0] == "threads":
        folder = tempfile.mkdtemp(prefix="pv_threads_")
        try:
            os.mkdir(os.path.join(folder, "a"))
            os.mkdir(os.path.join(folder, "b"))
            print("== %d files: 8 Python threads (A) against plotvane -j 8 (B)" % (len(argv) - 1))
            paired([sys.executable, "-c", THREADS, os.path.join(folder, "a")] + argv[1:],
                   [CLI, "-q", "-j", "8", "--output-dir", os.path.join(folder, "b")] + argv[1:], runs)
        finally:
            shutil.rmtree(folder)
    elif len(argv) == 2 and argv[0] == "interrupt":
        print("== Ctrl-C during a conversion of %s" % argv[1])
        interrupt(argv[1])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv[1:])
