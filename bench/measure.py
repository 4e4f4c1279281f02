#!/usr/bin/env python3
"""Measures a terminal program as a player runs it.

The program runs in tmux at 80x24, in a temporary directory, on a tmux server
of this script's own. One control-mode client (tmux -C) drives it: it types
keys, reads the screen and is told of every byte the program writes, with
little delay. For each state the program is brought to, the script reports:

  cpu        CPU time used over 10 s without keys, % of one core
             (from /proc/PID/task/*/schedstat, nanoseconds)
  wake/s     voluntary context switches a second over the same 10 s: each is
             one sleep the program woke from
  bytes/s    bytes written to the terminal a second over the same 10 s
  sleeps/s   nanosleep and clock_nanosleep calls a second over another 10 s,
             counted by strace attached to the program (its frames a second,
             for a program that sleeps once a frame)
  sys/s      every system call a second over those 10 s
  latency    key to screen: from typing a key to the first output that shows
             its effect on the screen; median and worst of 20 keys, typed at
             random moments
  private    the memory the program alone holds: Private_Clean plus
             Private_Dirty of /proc/PID/smaps_rollup once the state's
             figures are taken, and the dirty part alone. Pages of a shared
             library that another process maps too are not counted; a page
             that no other process maps at that moment is, clean or not, so
             the clean part depends on what else runs on the machine
  rss        peak resident memory (VmHWM), shared pages included, at the same
             moment
And once per launch:
  start      from asking tmux to start the program to the end of its first
             burst of output (the first full frame; a burst ends when nothing
             more arrives for 10 ms), and to its first byte

Usage, one program:
  measure.py [--runs N] [--json FILE] [--tsv FILE] --name NAME \\
      --state NAME [--keys STEPS] [--latency KEYS] [--watch ROWS] [--blocks] \\
      [--state ...] -- COMMAND [ARGS...]
Usage, a suite of programs measured side by side, run after run:
  measure.py --suite bench/suite.json --build BUILD_DIR [--runs N] [--json FILE] [--tsv FILE]
The table of medians again, from a --tsv file (bench/results/*.tsv):
  measure.py --table FILE

In a suite, {build} in a command is the build directory and {bench} the
directory of this script.

STEPS is a space-separated list, carried out in order:
  KEY          a tmux key name (x, z, Down, Space, Enter), typed
  KEY*N        the key typed N times, 100 ms apart
  wait=TEXT    wait (at most 10 s) until TEXT is on the screen
  until=TEXT/K1,K2,...
               type K1, K2, ... in turn, 100 ms apart, until TEXT is on the
               screen (at most 400 keys)
  sleep=S      wait S seconds
KEYS for --latency is a comma-separated list typed in turn, 20 keys in all;
each must change what is watched. --watch FIRST-LAST[:COL-COL] limits the
comparison to those rows (and columns, from 0), for programs that animate
elsewhere. --blocks marks a state in which the program waits for input.

Figures only: nothing here passes or fails. Python 3 standard library only;
needs tmux and strace.
"""

import argparse
import json
import os
import random
import re
import select
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
from tmuxterm import COLUMNS, ROWS, TmuxServer  # noqa: E402 (the tools' terminal)

IDLE_SECONDS = 10.0
LATENCY_KEYS = 20
SETTLE_SECONDS = 1.0
BURST_GAP = 0.010
KEY_GAP = 0.100


def proc_cpu_ns(pid):
    total = 0
    for task in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/schedstat" % (pid, task)) as f:
                total += int(f.read().split()[0])
        except (OSError, ValueError):
            pass
    return total


def proc_status(pid, field):
    total = 0
    for task in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/status" % (pid, task)) as f:
                for line in f:
                    if line.startswith(field + ":"):
                        total += int(line.split()[1])
        except (OSError, ValueError):
            pass
    return total


def peak_rss_kib(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return None


def private_kib(pid):
    """(Private_Clean + Private_Dirty, Private_Dirty) of the process, from
    smaps_rollup; (None, None) when it cannot be read."""
    fields = {}
    try:
        with open("/proc/%d/smaps_rollup" % pid) as f:
            for line in f:
                name, _, rest = line.partition(":")
                if name in ("Private_Clean", "Private_Dirty"):
                    fields[name] = int(rest.split()[0])
    except OSError:
        return None, None
    if len(fields) != 2:
        return None, None
    return fields["Private_Clean"] + fields["Private_Dirty"], fields["Private_Dirty"]


def strace_counts(pid, seconds, workdir):
    """Syscall counts of the program over some seconds, from strace -c."""
    out = os.path.join(workdir, "strace.%d" % pid)
    tracer = subprocess.Popen(["strace", "-f", "-qq", "-c", "-o", out, "-p", str(pid)],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    start = time.monotonic()  # attaching takes a few milliseconds of this
    time.sleep(seconds)
    tracer.send_signal(signal.SIGINT)
    tracer.wait(10)
    elapsed = time.monotonic() - start
    counts = {}
    with open(out) as f:
        for line in f:
            fields = line.split()
            if len(fields) >= 5 and re.match(r"^[\d.]+$", fields[0]) and fields[-1] != "total":
                counts[fields[-1]] = int(fields[3])
    return counts, elapsed


class Program:
    """One launch of the program under test in a window of the tmux server."""

    def __init__(self, tmux, command, workdir):
        self.tmux = tmux
        self.dir = tempfile.mkdtemp(prefix="run-", dir=workdir)
        first_event = tmux.output_count()
        self.launched = time.monotonic()
        self.pane, self.pid = tmux.launch(command, self.dir)
        self.first_byte, self.first_frame = self._first_burst(first_event)

    def _first_burst(self, index):
        first = None
        last = None
        deadline = self.launched + 5.0
        while time.monotonic() < deadline:
            event = self.tmux.wait_output(index, BURST_GAP if last is not None else 5.0)
            if event is None:
                if last is not None:
                    break
                continue
            index += 1
            if event[1] != self.pane:
                continue
            if first is None:
                first = event[0]
            last = event[0]
        if first is None:
            return None, None
        return (first - self.launched) * 1000.0, (last - self.launched) * 1000.0

    def alive(self):
        return self.tmux.alive(self.pane)

    def screen(self, attributes=True):
        return self.tmux.screen(self.pane, attributes)

    def text(self):
        return "\n".join(self.tmux.screen(self.pane, False))

    def steps(self, steps):
        for step in steps.split():
            if step.startswith("sleep="):
                time.sleep(float(step[6:]))
            elif step.startswith("wait="):
                self._wait_text(step[5:])
            elif step.startswith("until="):
                text, keys = step[6:].split("/", 1)
                self._until(text, keys.split(","))
            else:
                key, _, times = step.partition("*")
                for _ in range(int(times or 1)):
                    self.tmux.send_key(self.pane, key)
                    time.sleep(KEY_GAP)

    def _wait_text(self, text, timeout=10.0):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if text in self.text():
                return
            time.sleep(0.02)
        raise RuntimeError("%r never appeared; the screen:\n%s" % (text, self.text()))

    def _until(self, text, keys):
        for i in range(400):
            if text in self.text():
                return
            self.tmux.send_key(self.pane, keys[i % len(keys)])
            time.sleep(KEY_GAP)
        raise RuntimeError("%r never appeared; the screen:\n%s" % (text, self.text()))

    def idle(self, seconds):
        cpu0 = proc_cpu_ns(self.pid)
        vol0 = proc_status(self.pid, "voluntary_ctxt_switches")
        t0 = time.monotonic()
        time.sleep(seconds)
        cpu1 = proc_cpu_ns(self.pid)
        vol1 = proc_status(self.pid, "voluntary_ctxt_switches")
        t1 = time.monotonic()
        elapsed = t1 - t0
        return {
            "cpu_pct": (cpu1 - cpu0) / 1e9 / elapsed * 100.0,
            "wakeups_per_s": (vol1 - vol0) / elapsed,
            "bytes_per_s": self.tmux.bytes_of(self.pane, t0, t1) / elapsed,
        }

    def syscalls(self, seconds, workdir):
        counts, elapsed = strace_counts(self.pid, seconds, workdir)
        sleeps = counts.get("nanosleep", 0) + counts.get("clock_nanosleep", 0)
        return {
            "sleeps_per_s": sleeps / elapsed,
            "syscalls_per_s": sum(counts.values()) / elapsed,
            "syscalls": {k: round(v / elapsed, 1) for k, v in sorted(counts.items())},
        }

    def latency(self, keys, watch, rng):
        def region():
            rows = self.screen(True)
            if watch is None:
                return rows
            (r0, r1), cols = watch
            if cols is None:
                return rows[r0:r1 + 1]
            return [row[cols[0]:cols[1] + 1] for row in screen_cells(rows)[r0:r1 + 1]]

        results = []
        for i in range(LATENCY_KEYS):
            time.sleep(rng.uniform(0.06, 0.14))
            before = region()
            index = self.tmux.output_count()
            sent = self.tmux.send_key(self.pane, keys[i % len(keys)])
            seen = None
            while seen is None:
                left = sent + 1.0 - time.monotonic()
                if left <= 0:
                    break
                event = self.tmux.wait_output(index, left)
                if event is None:
                    break
                index += 1
                if event[1] == self.pane and region() != before:
                    seen = event[0]
            results.append(None if seen is None else (seen - sent) * 1000.0)
        got = [r for r in results if r is not None]
        return {
            "latency_ms": results,
            "latency_median_ms": statistics.median(got) if got else None,
            "latency_worst_ms": max(got) if got else None,
            "latency_missed": len(results) - len(got),
        }

    def rss(self):
        return peak_rss_kib(self.pid)

    def private(self):
        return private_kib(self.pid)  # (private, of it dirty)

    def stop(self):
        try:
            os.kill(self.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        deadline = time.monotonic() + 3
        while time.monotonic() < deadline and self.alive():
            time.sleep(0.02)
        if self.alive():
            try:
                os.kill(self.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        self.tmux.command("kill-pane -t %s" % self.pane)


ESCAPE = re.compile(r"\x1b\[[0-9;:?]*[A-Za-z]|\x1b[()][0-9A-Za-z]|\x1b.|.", re.S)


def screen_cells(rows):
    """Splits capture-pane -e rows into cells of (attributes, character).

    tmux carries attributes across the ends of rows, so the whole capture is
    read as one stream; a cell's attributes are the escape sequences since the
    last reset.
    """
    state = ""
    cells = []
    for row in rows:
        line = []
        for token in ESCAPE.findall(row):
            if token.startswith("\x1b"):
                state = "" if token in ("\x1b[0m", "\x1b[m") else state + token
            else:
                line.append((state, token))
        cells.append(line)
    return cells


def parse_watch(text):
    if not text:
        return None
    rows, _, cols = text.partition(":")
    r0, _, r1 = rows.partition("-")
    rows = (int(r0), int(r1 or r0))
    if cols:
        c0, _, c1 = cols.partition("-")
        return rows, (int(c0), int(c1 or c0))
    return rows, None


def measure_once(tmux, entry, workdir, rng, log):
    program = Program(tmux, entry["command"], workdir)
    run = {"start_first_byte_ms": program.first_byte, "start_first_frame_ms": program.first_frame,
           "states": {}}
    try:
        for state in entry["states"]:
            name = state["name"]
            log("  %s: %s" % (entry["name"], name))
            program.steps(state.get("keys", ""))
            time.sleep(SETTLE_SECONDS)
            if not program.alive():
                raise RuntimeError("%s ended before state %s" % (entry["name"], name))
            figures = {"screen": program.text().split("\n")}
            figures.update(program.idle(IDLE_SECONDS))
            figures.update(program.syscalls(IDLE_SECONDS, workdir))
            if state.get("latency"):
                figures.update(program.latency(state["latency"].split(","),
                                               parse_watch(state.get("watch")), rng))
            figures["private_kib"], figures["private_dirty_kib"] = program.private()
            figures["rss_kib"] = program.rss()
            figures["blocks"] = bool(state.get("blocks"))
            run["states"][name] = figures
    finally:
        program.stop()
    return run


def measure_start(tmux, entry, workdir):
    program = Program(tmux, entry["command"], workdir)
    time.sleep(0.3)
    program.stop()
    return program.first_byte, program.first_frame


def median_of(values):
    values = [v for v in values if v is not None]
    return statistics.median(values) if values else None


def summarise(entry, runs, starts):
    summary = {"name": entry["name"], "command": entry["command"], "runs": len(runs), "states": {}}
    summary["start_first_frame_ms"] = median_of([s[1] for s in starts])
    summary["start_first_byte_ms"] = median_of([s[0] for s in starts])
    summary["start_samples_ms"] = [[a, b] for a, b in starts]
    for state in entry["states"]:
        name = state["name"]
        per_run = [r["states"][name] for r in runs if name in r["states"]]
        if not per_run:
            continue
        out = {}
        for key in ("cpu_pct", "wakeups_per_s", "bytes_per_s", "sleeps_per_s", "syscalls_per_s",
                    "latency_median_ms", "latency_worst_ms", "private_kib",
                    "private_dirty_kib", "rss_kib"):
            out[key] = median_of([r.get(key) for r in per_run])
        all_latency = [x for r in per_run for x in (r.get("latency_ms") or []) if x is not None]
        out["latency_worst_all_ms"] = max(all_latency) if all_latency else None
        out["latency_missed"] = sum(r.get("latency_missed", 0) for r in per_run)
        out["blocks"] = bool(state.get("blocks"))
        out["syscalls_last_run"] = per_run[-1].get("syscalls")
        out["screen_last_run"] = per_run[-1].get("screen")
        out["per_run"] = [{k: r.get(k) for k in ("cpu_pct", "wakeups_per_s", "bytes_per_s",
                                                 "sleeps_per_s", "latency_median_ms",
                                                 "latency_worst_ms", "private_kib",
                                                 "private_dirty_kib", "rss_kib")}
                          for r in per_run]
        summary["states"][name] = out
    summary["rss_peak_kib"] = max((s["rss_kib"] or 0) for s in summary["states"].values()) \
        if summary["states"] else None
    return summary


def fmt(value, digits=1):
    if value is None:
        return "-"
    return ("%." + str(digits) + "f") % value


def table(summaries):
    head = ("| program | state | CPU % of a core | wake-ups/s | sleep calls/s (strace) | "
            "bytes/s | latency median ms | latency worst ms | private KiB | of it dirty KiB | "
            "peak RSS KiB | start ms |")
    lines = [head, "|" + "---|" * 12]
    for s in summaries:
        if not s["states"]:
            lines.append("| %s | (start only) | | | | | | | | | | %s |" % (s["name"], fmt(s["start_first_frame_ms"])))
        for name, st in s["states"].items():
            label = name + (" (blocks on input)" if st["blocks"] else "")
            lines.append("| %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |" % (
                s["name"], label, fmt(st["cpu_pct"], 2), fmt(st["wakeups_per_s"]),
                fmt(st["sleeps_per_s"]), fmt(st["bytes_per_s"], 0),
                fmt(st["latency_median_ms"]), fmt(st["latency_worst_ms"]),
                fmt(st["private_kib"], 0), fmt(st["private_dirty_kib"], 0), fmt(st["rss_kib"], 0),
                fmt(s["start_first_frame_ms"])))
    return "\n".join(lines)


# The figures the README's tables are made from, a row a program, state and
# run, tab-separated: small, and readable in a diff. Rows of state "-" are the
# extra launches timed for start-up only.
TSV_FIELDS = ("program", "state", "run", "cpu_pct", "wakeups_per_s", "bytes_per_s",
              "sleeps_per_s", "syscalls_per_s", "latency_median_ms", "latency_worst_ms",
              "private_kib", "private_dirty_kib", "rss_kib", "start_first_byte_ms",
              "start_first_frame_ms", "blocks", "latency_keys_ms", "syscalls")


def tsv_value(value):
    if value is None:
        return ""
    if isinstance(value, bool):
        return "yes" if value else "no"
    if isinstance(value, float):
        return ("%.4f" % value).rstrip("0").rstrip(".")
    if isinstance(value, list):
        return ",".join(tsv_value(v) if v is not None else "-" for v in value)
    if isinstance(value, dict):
        return ",".join("%s:%s" % (k, tsv_value(v)) for k, v in sorted(value.items()))
    return str(value)


def tsv_rows(entries, results, starts):
    """Rows for write_tsv from a suite's results and start-up launches."""
    rows = []
    for entry in entries:
        name = entry["name"]
        for number, run in enumerate(results[name], 1):
            for state, figures in run["states"].items():
                row = dict(figures, program=name, state=state, run=number,
                           start_first_byte_ms=run["start_first_byte_ms"],
                           start_first_frame_ms=run["start_first_frame_ms"],
                           latency_keys_ms=figures.get("latency_ms"))
                rows.append(row)
        for number, (first_byte, first_frame) in enumerate(starts[name][len(results[name]):],
                                                           len(results[name]) + 1):
            rows.append({"program": name, "state": "-", "run": number,
                         "start_first_byte_ms": first_byte, "start_first_frame_ms": first_frame})
    return rows


def write_tsv(path, rows):
    with open(path, "w") as f:
        f.write("\t".join(TSV_FIELDS) + "\n")
        for row in rows:
            f.write("\t".join(tsv_value(row.get(k)) for k in TSV_FIELDS) + "\n")


def table_from_tsv(path):
    """The table of medians that a suite prints, again, from its TSV file."""
    with open(path) as f:
        header = f.readline().rstrip("\n").split("\t")
        rows = [dict(zip(header, line.rstrip("\n").split("\t"))) for line in f if line.strip()]

    def number(text):
        return float(text) if text not in ("", None) else None

    summaries = {}
    for row in rows:
        s = summaries.setdefault(row["program"], {"name": row["program"], "states": {},
                                                  "launches": {}})
        s["launches"][row["run"]] = number(row["start_first_frame_ms"])
        if row["state"] != "-":
            s["states"].setdefault(row["state"], []).append(row)
    out = []
    for s in summaries.values():
        states = {}
        for name, per_run in s["states"].items():
            st = {k: median_of([number(r.get(k)) for r in per_run])
                  for k in ("cpu_pct", "wakeups_per_s", "bytes_per_s", "sleeps_per_s",
                            "syscalls_per_s", "latency_median_ms", "latency_worst_ms",
                            "private_kib", "private_dirty_kib", "rss_kib")}
            st["blocks"] = per_run[0].get("blocks") == "yes"
            states[name] = st
        out.append({"name": s["name"], "states": states,
                    "start_first_frame_ms": median_of(list(s["launches"].values()))})
    return table(out)


def run_suite(entries, runs, start_runs, json_path, seed, tsv_path=None):
    for tool in ("tmux", "strace"):
        if shutil.which(tool) is None:
            sys.exit("measure.py needs %s" % tool)
    # Under $TMPDIR (else /tmp), and gone afterwards, however the runs end.
    workdir = tempfile.mkdtemp(prefix="wildjog-measure-")
    try:
        return measure_suite(entries, runs, start_runs, json_path, seed, tsv_path, workdir)
    finally:
        shutil.rmtree(workdir, ignore_errors=True)


def measure_suite(entries, runs, start_runs, json_path, seed, tsv_path, workdir):
    rng = random.Random(seed)

    def log(text):
        print(text, file=sys.stderr, flush=True)

    tmux = TmuxServer(workdir)
    results = {s["name"]: [] for s in entries}
    starts = {s["name"]: [] for s in entries}
    try:
        for run in range(runs):
            log("run %d of %d" % (run + 1, runs))
            for entry in entries:
                results[entry["name"]].append(measure_once(tmux, entry, workdir, rng, log))
                starts[entry["name"]].append((results[entry["name"]][-1]["start_first_byte_ms"],
                                             results[entry["name"]][-1]["start_first_frame_ms"]))
            if json_path:  # what is done so far, should a later run fail
                with open(json_path + ".partial", "w") as f:
                    json.dump(results, f)
        for _ in range(start_runs):
            for entry in entries:
                starts[entry["name"]].append(measure_start(tmux, entry, workdir))
    finally:
        tmux.close()
    summaries = [summarise(s, results[s["name"]], starts[s["name"]]) for s in entries]
    report = {
        "date": time.strftime("%Y-%m-%d %H:%M UTC", time.gmtime()),
        "cores": os.cpu_count(),
        "load_average": os.getloadavg(),
        "runs": runs,
        "tmux": subprocess.run(["tmux", "-V"], capture_output=True, text=True).stdout.strip(),
        "terminal": "%dx%d, TERM=%s" % (COLUMNS, ROWS, tmux.term),
        "programs": summaries,
        "raw": results,
    }
    if json_path:
        with open(json_path, "w") as f:
            json.dump(report, f, indent=1)
    if tsv_path:
        write_tsv(tsv_path, tsv_rows(entries, results, starts))
    print("%s, %d cores, load %.1f %.1f %.1f, medians of %d runs\n" % (
        report["date"], report["cores"], *report["load_average"], runs))
    print(table(summaries))
    return report


def main():
    argv = sys.argv[1:]
    command = []
    if "--" in argv:
        cut = argv.index("--")
        argv, command = argv[:cut], argv[cut + 1:]
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--runs", type=int, default=3, help="launches per program (default 3)")
    parser.add_argument("--start-runs", type=int, default=5,
                        help="extra launches per program for the start-up time (default 5)")
    parser.add_argument("--json", help="write every figure to this file, screens included")
    parser.add_argument("--tsv", help="write the figures of each state and run to this file, "
                                      "tab-separated (what bench/results/ keeps)")
    parser.add_argument("--table", metavar="TSV",
                        help="measure nothing: print the table of medians from such a file")
    parser.add_argument("--seed", type=int, default=12, help="seed of the random key timing")
    parser.add_argument("--suite", help="a JSON file of programs and their states")
    parser.add_argument("--build", default="build", help="build directory for {build} in a suite")
    parser.add_argument("--only", help="comma-separated names: measure only these of the suite")
    parser.add_argument("--variant", action="append", default=[],
                        help="PROGRAM=NAME=BUILD_DIR: also measure the suite's PROGRAM as NAME, "
                             "from another build (before and after a change, side by side)")
    parser.add_argument("--name", help="the program's name in the report")
    parser.add_argument("--state", action="append", default=[], help="start a new state")
    parser.add_argument("--keys", action="append", default=[], help="steps into the last state")
    parser.add_argument("--latency", action="append", default=[], help="latency keys, last state")
    parser.add_argument("--watch", action="append", default=[], help="watched rows, last state")
    parser.add_argument("--blocks", action="append_const", const=True, default=[],
                        help="the last state waits for input")
    # State options belong to the --state before them: parse them in order.
    states = []
    rest = []
    i = 0
    while i < len(argv):
        arg = argv[i]
        if arg in ("--state", "--keys", "--latency", "--watch"):
            if i + 1 >= len(argv):
                parser.error(arg + " needs a value")
            value = argv[i + 1]
            if arg == "--state":
                states.append({"name": value})
            elif not states:
                parser.error(arg + " before any --state")
            else:
                states[-1][arg[2:]] = value
            i += 2
        elif arg == "--blocks":
            if not states:
                parser.error("--blocks before any --state")
            states[-1]["blocks"] = True
            i += 1
        else:
            rest.append(arg)
            i += 1
    args = parser.parse_args(rest)
    if args.table:
        print(table_from_tsv(args.table))
        return
    if args.suite:
        with open(args.suite) as f:
            entries = json.load(f)["programs"]
        here = os.path.dirname(os.path.abspath(__file__))
        for variant in args.variant:
            base, name, build = variant.split("=", 2)
            copy = json.loads(json.dumps([s for s in entries if s["name"] == base][0]))
            copy["name"] = name
            copy["build"] = build
            entries.insert(entries.index([s for s in entries if s["name"] == base][0]) + 1, copy)
        for entry in entries:
            build = os.path.abspath(entry.get("build", args.build))
            entry["command"] = [a.replace("{build}", build).replace("{bench}", here)
                               for a in entry["command"]]
        if args.only:
            wanted = args.only.split(",")
            entries = [s for s in entries if s["name"] in wanted]
    else:
        if not command:
            parser.error("give a suite, or a program after --")
        entries = [{"name": args.name or os.path.basename(command[0]), "command": command,
                  "states": states or [{"name": "start"}]}]
    run_suite(entries, args.runs, args.start_runs, args.json, args.seed, args.tsv)


if __name__ == "__main__":
    main()
