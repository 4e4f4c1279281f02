#!/usr/bin/python3
"""Plays the built game in a tmux terminal of its own and saves pictures of
its screens as PNG files: the title page, the field, a battle, the boss battle
and the game-over screen.

    tools/screenshots.py BINARY OUTPUT_DIR

The game runs at 80x24 with TERM set, in the tools' terminal (tmuxterm.py);
keys go in with send-keys, and every screen is read back with
`capture-pane -p -e`, whose characters, colours and bold are drawn cell by
cell in a monospace font. tools/screenshots.sh checks
for what this needs (Pillow, the DejaVu fonts, tmux) and builds the game first.
"""

import os
import re
import shutil
import sys
import tempfile
import time

from PIL import Image, ImageDraw, ImageFont

from tmuxterm import COLUMNS, ROWS, TmuxServer
FONT_DIR = "/usr/share/fonts/truetype/dejavu"
FONT_SIZE = 16
PADDING = 12

# A dark terminal's palette: the eight colours, then their bright forms,
# which bold text is shown in, as most terminals do.
PALETTE = [
    (0x00, 0x00, 0x00), (0xcd, 0x31, 0x31), (0x0d, 0xbc, 0x79), (0xe5, 0xe5, 0x10),
    (0x24, 0x72, 0xc8), (0xbc, 0x3f, 0xbc), (0x11, 0xa8, 0xcd), (0xcc, 0xcc, 0xcc),
    (0x66, 0x66, 0x66), (0xf1, 0x4c, 0x4c), (0x23, 0xd1, 0x8b), (0xf5, 0xf5, 0x43),
    (0x3b, 0x8e, 0xea), (0xd6, 0x70, 0xd6), (0x29, 0xb8, 0xdb), (0xff, 0xff, 0xff),
]
DEFAULT_FG, DEFAULT_BG = 7, 0


class Cell:
    __slots__ = ("char", "fg", "bg", "bold")

    def __init__(self, char=" ", fg=None, bg=None, bold=False):
        self.char, self.fg, self.bg, self.bold = char, fg, bg, bold


def parse_capture(text):
    """Turns `capture-pane -p -e` output into ROWS x COLUMNS cells."""
    grid = [[Cell() for _ in range(COLUMNS)] for _ in range(ROWS)]
    fg, bg, bold = None, None, False
    lines = text.split("\n")
    for y, line in enumerate(lines[:ROWS]):
        x = 0
        for token in re.finditer(r"\x1b\[([0-9;]*)m|\x1b[^\[]|([^\x1b])", line):
            if token.group(2) is not None:
                if x < COLUMNS:
                    grid[y][x] = Cell(token.group(2), fg, bg, bold)
                x += 1
                continue
            if token.group(1) is None:
                continue
            codes = [int(c) if c else 0 for c in token.group(1).split(";")]
            i = 0
            while i < len(codes):
                c = codes[i]
                if c == 0:
                    fg, bg, bold = None, None, False
                elif c == 1:
                    bold = True
                elif c == 22:
                    bold = False
                elif 30 <= c <= 37:
                    fg = c - 30
                elif 90 <= c <= 97:
                    fg = c - 90 + 8
                elif c == 39:
                    fg = None
                elif 40 <= c <= 47:
                    bg = c - 40
                elif 100 <= c <= 107:
                    bg = c - 100 + 8
                elif c == 49:
                    bg = None
                elif c in (38, 48) and i + 2 < len(codes) and codes[i + 1] == 5:
                    if c == 38:
                        fg = codes[i + 2]
                    else:
                        bg = codes[i + 2]
                    i += 2
                i += 1
        # The rest of a row is blank, in the colours in force.
        for rest in range(x, COLUMNS):
            grid[y][rest] = Cell(" ", fg, bg, bold)
    return grid


def colour(index, bright):
    if index is None:
        return None
    if index < 16:
        if bright and index < 8:
            index += 8
        return PALETTE[index]
    return PALETTE[DEFAULT_FG]  # the game uses only the first eight


def render(grid, path):
    regular = ImageFont.truetype(os.path.join(FONT_DIR, "DejaVuSansMono.ttf"), FONT_SIZE)
    bold = ImageFont.truetype(os.path.join(FONT_DIR, "DejaVuSansMono-Bold.ttf"), FONT_SIZE)
    cell_w = round(regular.getlength("M"))
    ascent, descent = regular.getmetrics()
    cell_h = ascent + descent
    image = Image.new("RGB", (COLUMNS * cell_w + 2 * PADDING, ROWS * cell_h + 2 * PADDING),
                      PALETTE[DEFAULT_BG])
    draw = ImageDraw.Draw(image)
    for y, row in enumerate(grid):
        for x, cell in enumerate(row):
            px, py = PADDING + x * cell_w, PADDING + y * cell_h
            bg = colour(cell.bg, False) or PALETTE[DEFAULT_BG]
            if bg != PALETTE[DEFAULT_BG]:
                draw.rectangle([px, py, px + cell_w - 1, py + cell_h - 1], fill=bg)
            if cell.char != " ":
                fg = colour(cell.fg, cell.bold) or colour(DEFAULT_FG, cell.bold)
                draw.text((px, py), cell.char, font=bold if cell.bold else regular, fill=fg)
    image.save(path, optimize=True)


class Game:
    """The game in a tmux server of its own."""

    def __init__(self, binary, workdir):
        self.server = TmuxServer(workdir)
        self.pane, _ = self.server.launch([binary], workdir)

    def capture(self, escapes=False):
        return "\n".join(self.server.screen(self.pane, escapes))

    def rows(self):
        lines = self.server.screen(self.pane)[:ROWS]
        return [line.ljust(COLUMNS) for line in lines] + [" " * COLUMNS] * (ROWS - len(lines))

    def key(self, name, settle=0.07):
        self.server.send_key(self.pane, name)
        time.sleep(settle)

    def close(self):
        self.server.close()


def scene_of(rows):
    def text(x, y, n):
        return rows[y][x:x + n]

    if rows[0] == "-" * COLUMNS and rows[2] == "-" * COLUMNS:
        return "boss" if text(30, 10, 7) == "(.) (.)" else "battle"
    if rows[15] == "-" * COLUMNS and text(74, 21, 3) == "|x|":
        return "dialogue"
    if text(1, 1, 6) == "Level " and text(1, 2, 4) == "XP: ":
        return "field"
    if text(23, 17, 14) == "'X' to restart":
        return "gameover"
    if text(40, 3, 19) == "Press 'Z' to start!":
        return "title"
    if text(2, 0, 9) == "Controls:":
        return "instructions"
    return "unknown"


def walker(rows):
    for y, row in enumerate(rows):
        if y > 2 and "@" in row:
            return row.index("@"), y
    return None


def selection(rows):
    for row in range(3):
        if rows[18 + row][0:4] == " -> ":
            return row
    return -1


def wait_for(game, wanted, timeout=5.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        rows = game.rows()
        if scene_of(rows) in wanted:
            return rows
        time.sleep(0.03)
    raise RuntimeError(f"waited for {wanted}, the screen shows:\n" + "\n".join(game.rows()))


class Shooter:
    def __init__(self, game, out):
        self.game, self.out, self.taken = game, out, []

    def shoot(self, name):
        time.sleep(0.15)  # a few frames, so the screen is complete
        path = os.path.join(self.out, name + ".png")
        render(parse_capture(self.game.capture(escapes=True)), path)
        self.taken.append(path)
        print("saved", path)


def leave_dialogue(game):
    """Presses 'x' until the conversation is over; returns the next scene's screen."""
    for _ in range(60):
        rows = game.rows()
        if scene_of(rows) != "dialogue":
            return rows
        game.key("x", 0.1)
    raise RuntimeError("a conversation did not end")


def run_away(game):
    """Chooses Run and carries it out."""
    for _ in range(40):
        rows = game.rows()
        if scene_of(rows) not in ("battle",):
            return rows
        game.key("Down" if selection(rows) != 2 else "z", 0.1)
    raise RuntimeError("could not run from a battle")


def play(binary, out):
    workdir = tempfile.mkdtemp(prefix="wildjog-shots.")
    game = Game(binary, workdir)
    shots = Shooter(game, out)
    try:
        wait_for(game, {"title"})
        shots.shoot("title")

        game.key("z")
        wait_for(game, {"dialogue"})
        leave_dialogue(game)
        wait_for(game, {"field"})

        goal = (74, 14)
        battle_taken = field_taken = False
        for _ in range(2000):
            rows = game.rows()
            scene = scene_of(rows)
            if scene == "dialogue":
                leave_dialogue(game)
                continue
            if scene == "battle":
                if not battle_taken:
                    # One round of attacks first, so that the message line
                    # has something to say and the monsters have struck.
                    for _ in range(4):
                        game.key("z", 0.2)
                    if scene_of(game.rows()) == "battle":
                        shots.shoot("battle")
                        battle_taken = True
                run_away(game)
                continue
            if scene == "boss":
                break
            if scene != "field":
                time.sleep(0.05)
                continue
            at = walker(rows)
            if at is None:
                time.sleep(0.05)
                continue
            if not field_taken and at[0] >= 40:
                shots.shoot("field")
                field_taken = True
            if at[0] < goal[0]:
                game.key("Right")
            elif at[1] > goal[1]:
                game.key("Up")
            else:
                game.key("Down")
        else:
            raise RuntimeError("the walk to the goal took too long")

        # The boss: one round of attacks, so that it has struck back, then
        # attacks until the party falls, as it does at this level.
        for _ in range(4):
            game.key("z", 0.2)
        wait_for(game, {"boss"})
        shots.shoot("boss")
        for _ in range(400):
            rows = game.rows()
            scene = scene_of(rows)
            if scene == "gameover":
                break
            if scene == "dialogue":
                leave_dialogue(game)
                continue
            if scene == "boss":
                if selection(rows) not in (0, -1):
                    game.key("Up", 0.1)
                else:
                    game.key("z", 0.1)
                continue
            time.sleep(0.05)
        wait_for(game, {"gameover"})
        shots.shoot("gameover")
        game.key("q", 0.3)
    finally:
        game.close()
        shutil.rmtree(workdir, ignore_errors=True)
    return shots.taken


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    binary, out = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    os.makedirs(out, exist_ok=True)
    taken = play(binary, out)
    if len(taken) != 5:
        sys.exit(f"only {len(taken)} pictures were taken")


if __name__ == "__main__":
    main()
