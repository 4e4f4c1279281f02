"""A terminal for the Python tools: a tmux server of its own at 80x24, driven
by one control-mode client (tmux -C), which answers a command in about 0.1 ms
and is told of every byte a program writes to its pane.

    server = TmuxServer(workdir)
    pane, pid = server.launch(["build/game/wildjog"], directory)
    server.send_key(pane, "z")
    rows = server.screen(pane)            # capture-pane -p, a row a line
    rows = server.screen(pane, True)      # with the escapes of colour and bold
    server.close()

Used by tools/screenshots.py and bench/measure.py. Standard library only.
"""

import os
import subprocess
import threading
import time

COLUMNS, ROWS = 80, 24


def quote(word):
    """The word as one argument of a tmux command line."""
    return "'" + word.replace("'", "'\\''") + "'"


def has_terminfo(name):
    return subprocess.run(["infocmp", name], stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL).returncode == 0


class TmuxServer:
    """A tmux server of our own, its socket in workdir, and one control-mode
    client on it. Programs run in windows of its session, each with TERM set
    to tmux-256color (screen where that entry is missing) and kept on screen
    when they end."""

    def __init__(self, workdir):
        # Named from workdir, where every tmux of ours runs: a socket's whole
        # path may be no longer than about 100 bytes, and $TMPDIR can be as long.
        self.workdir = workdir
        self.socket = "tmux.sock"
        self.lock = threading.Lock()
        self.responses = []  # answers to our commands, in order
        self.sent = 0  # commands sent
        self.response_ready = threading.Condition(self.lock)
        self.output_events = []  # (time, pane, bytes)
        self.output_ready = threading.Condition(self.lock)
        self.term = "tmux-256color" if has_terminfo("tmux-256color") else "screen"
        # The session's first window only keeps the server up.
        subprocess.run(["tmux", "-S", self.socket, "-f", "/dev/null", "new-session", "-d",
                        "-x", str(COLUMNS), "-y", str(ROWS), "-s", "main", "cat"],
                       cwd=workdir, check=True)
        for option in (["default-terminal", self.term],
                       ["default-size", "%dx%d" % (COLUMNS, ROWS)], ["remain-on-exit", "on"],
                       ["history-limit", "0"]):
            subprocess.run(["tmux", "-S", self.socket, "set", "-g"] + option, cwd=workdir,
                           check=True)
        self.client = subprocess.Popen(["tmux", "-S", self.socket, "-C", "attach", "-t", "main"],
                                       stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                       stderr=subprocess.DEVNULL, bufsize=0, cwd=workdir)
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()
        self.command("refresh-client -C %d,%d" % (COLUMNS, ROWS))

    @staticmethod
    def _unescape_length(data):
        # %output escapes bytes below 32 and the backslash as \ooo.
        return len(data) - 3 * data.count(b"\\")

    def _read(self):
        fd = self.client.stdout.fileno()
        pending = b""
        block = None
        while True:
            chunk = os.read(fd, 65536)
            now = time.monotonic()
            if not chunk:
                return
            pending += chunk
            lines = pending.split(b"\n")
            pending = lines.pop()
            for line in lines:
                if block is not None:
                    if line.startswith(b"%end") or line.startswith(b"%error"):
                        # Flags 1: the answer to a command of ours; 0: tmux's own (the attach).
                        if line.split()[-1] == b"1":
                            with self.lock:
                                self.responses.append((line.startswith(b"%error"), block))
                                self.response_ready.notify_all()
                        block = None
                    else:
                        block.append(line.decode("utf-8", "replace"))
                elif line.startswith(b"%begin"):
                    block = []
                elif line.startswith(b"%output "):
                    _, pane, data = line.split(b" ", 2)
                    with self.lock:
                        self.output_events.append((now, pane.decode(), self._unescape_length(data)))
                        self.output_ready.notify_all()

    def command(self, text):
        """Runs a tmux command; returns the lines of its answer."""
        # tmux answers a client's commands in the order they were sent.
        with self.lock:
            self.sent += 1
            number = self.sent
            self.client.stdin.write(text.encode() + b"\n")
            while len(self.responses) < number:
                if not self.response_ready.wait(10):
                    raise RuntimeError("tmux did not answer: " + text)
            failed, lines = self.responses[number - 1]
            self.responses[number - 1] = None
        if failed:
            raise RuntimeError("tmux: %s: %s" % (text, " ".join(lines)))
        return lines

    def launch(self, command, directory):
        """Starts the command in a new window, in directory, with HOME there
        too and no LINES or COLUMNS; returns its pane and process id."""
        argv = " ".join(quote(a) for a in ["env", "-u", "LINES", "-u", "COLUMNS",
                                           "HOME=" + directory, "TERM=" + self.term] + command)
        lines = self.command("new-window -d -P -F '#{pane_id} #{pane_pid}' -c %s -- %s"
                             % (quote(directory), argv))
        pane, pid = lines[0].split()
        return pane, int(pid)

    def alive(self, pane):
        return self.command("display -p -t %s '#{pane_dead}'" % pane)[0] == "0"

    def send_key(self, pane, key):
        """Types one key (a tmux key name); returns the moment it was sent."""
        sent = time.monotonic()
        self.command("send-keys -t %s %s" % (pane, quote(key)))
        return sent

    def screen(self, pane, attributes=False):
        """The pane's rows; with attributes, capture-pane's escapes too."""
        return self.command("capture-pane -p %s-t %s" % ("-e " if attributes else "", pane))

    def output_count(self):
        with self.lock:
            return len(self.output_events)

    def wait_output(self, index, timeout):
        """Waits for output event number index; returns it, or None."""
        deadline = time.monotonic() + timeout
        with self.lock:
            while len(self.output_events) <= index:
                left = deadline - time.monotonic()
                if left <= 0 or not self.output_ready.wait(left):
                    if len(self.output_events) <= index:
                        return None
            return self.output_events[index]

    def bytes_of(self, pane, since_time, until_time):
        with self.lock:
            return sum(n for t, p, n in self.output_events
                       if p == pane and since_time <= t < until_time)

    def close(self):
        try:
            self.client.stdin.close()
        except OSError:
            pass
        subprocess.run(["tmux", "-S", self.socket, "kill-server"], cwd=self.workdir,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            self.client.wait(5)
        except subprocess.TimeoutExpired:
            self.client.kill()
