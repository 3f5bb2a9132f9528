#!/usr/bin/env python3
"""Times whole commands in pairs: a command and, with --vs, the one it is
measured against, run alternately so that a busy machine slows both alike.
Prints the medians of wall time, CPU time (user + system) and peak resident
memory of each, and the median of the per-pair ratios A/B.

  bench/paired_runs.py [-n RUNS] [--timeout SECONDS] [--vs "COMMAND B"] -- COMMAND A...

COMMAND B is one string run by the shell; COMMAND A is the words after --.
Output goes to /dev/null. A command that exits with a status other than 0
(a batch with some failed inputs) is still timed, and its status is printed;
one killed by a signal or timed out ends the measurement with status 1.
"""
import argparse
import os
import shlex
import statistics
import subprocess
import sys
import time


def run(argv, timeout):
    start = time.monotonic()
    child = subprocess.Popen(argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    deadline = start + timeout
    while True:
        pid, status, usage = os.wait4(child.pid, os.WNOHANG)
        if pid:
            break
        if time.monotonic() > deadline:
            child.kill()
            os.wait4(child.pid, 0)
            raise RuntimeError("timed out after %g s: %s" % (timeout, shlex.join(argv)))
        time.sleep(0.002)
    wall = time.monotonic() - start
    code = os.waitstatus_to_exitcode(status)
    if code < 0:
        raise RuntimeError("killed by signal %d: %s" % (-code, shlex.join(argv)))
    return wall, usage.ru_utime + usage.ru_stime, usage.ru_maxrss / 1024.0, code


def exit_note(runs):
    codes = sorted({r[3] for r in runs})
    return "" if codes == [0] else "  (exit status %s)" % ", ".join(map(str, codes))


def main():
    parser = argparse.ArgumentParser(usage=__doc__)
    parser.add_argument("-n", type=int, default=5, help="pairs of runs (default 5)")
    parser.add_argument("--timeout", type=float, default=300.0, help="seconds a run may take")
    parser.add_argument("--vs", help="the command measured against, as one shell string")
    parser.add_argument("command", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    command = args.command[1:] if args.command[:1] == ["--"] else args.command
    if not command or args.n < 1:
        parser.error("give a command after --, and at least one run")
    other = ["sh", "-c", args.vs] if args.vs else None
    a, b = [], []
    try:
        for _ in range(args.n):
            a.append(run(command, args.timeout))
            if other:
                b.append(run(other, args.timeout))
    except RuntimeError as e:
        print("failed: %s" % e)
        return 1
    print("A: %s%s" % (shlex.join(command), exit_note(a)))
    if other:
        print("B: %s%s" % (args.vs, exit_note(b)))
    for i, (name, unit) in enumerate((("wall", "s"), ("cpu", "s"), ("peak", "MiB"))):
        line = "%-5s median A %.3f %s" % (name, statistics.median(r[i] for r in a), unit)
        if other:
            ratios = [x[i] / y[i] for x, y in zip(a, b) if y[i] > 0]
            line += "  B %.3f %s" % (statistics.median(r[i] for r in b), unit)
            if ratios:
                line += "  ratio A/B %.2f (%.2f to %.2f)" % (statistics.median(ratios), min(ratios), max(ratios))
        print(line)
    return 0


if __name__ == "__main__":
    sys.exit(main())
