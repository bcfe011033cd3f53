#!/usr/bin/python3
"""The built window on a real X server (Xvfb), driven as a user would with xdotool and xclip:
files opened with Ctrl+O (a GB18030 one, a large one behind its progress dialog), pastes with no
clipboard owner, a large paste, the context menu's saves and a word's contexts, a
reader of standard
output that goes away,
standard output closed, a start without a display, and the layout under a Chinese and a
non-Chinese locale.

Usage: x11_test.py CIPIN CIPIN_CLI ASSETS_DIR [unittest arguments]
"""
import contextlib
import ctypes
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import unittest

CIPIN, CIPIN_CLI, ASSETS = (os.path.abspath(a) for a in sys.argv[1:4])
INITIAL_TEXT = "在这里输入文本..."
# Where things are in the window (pixels from its top-left corner).
BOX = (265 + 10 + 100, 5 + 40 + 60)
BUTTON = (265 + 500 + 20, 5 + 50 + 10)
SLOT_ONE = (265 + 10, 5 + 300, 60, 14)  # x, y, width, height of a part of the first slot
SLOT_ROW = 5 + 300  # the top of the first row of slots
SLOT_WIDTH = 100  # the distance between two slots of a row
BLANK_LEFT = (5 + 130, 5 + 470)  # white, on the side panel, under its widgets
BLANK_RIGHT = (265 + 600, 5 + 470)  # white, on the right panel, under the slots
BOX_COLUMN = 265 + 10 + 300  # a column inside the box that its first line does not reach
WHITE = b"\xff\xff\xff"


def wait_for(condition, seconds=20, what="condition"):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        result = condition()
        if result:
            return result
        time.sleep(0.05)
    raise AssertionError("timed out waiting for " + what)


class x_server:
    """An Xvfb server on a free display, for the life of a test class. It is kept from resetting
    when its last client goes (-noreset): a window started during a reset cannot connect."""

    def __init__(self):
        read, write = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x800x24", "-nolisten", "tcp",
             "-noreset"],
            pass_fds=(write,), stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as f:
            self.display = ":" + f.readline().strip()

    def stop(self):
        self.process.terminate()
        self.process.wait()


def send_close_request(display, window):
    """Sends WM_DELETE_WINDOW to `window`, as a window manager's close button does."""
    x = ctypes.cdll.LoadLibrary("libX11.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XInternAtom.restype = ctypes.c_ulong
    x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                             ctypes.c_void_p]
    x.XFlush.argtypes = [ctypes.c_void_p]
    x.XCloseDisplay.argtypes = [ctypes.c_void_p]
    d = x.XOpenDisplay(display.encode())
    assert d, "cannot open " + display

    class client_message(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                    ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                    ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                    ("format", ctypes.c_int), ("data", ctypes.c_long * 5),
                    ("pad", ctypes.c_long * 12)]

    event = client_message()
    event.type = 33  # ClientMessage
    event.window = window
    event.message_type = x.XInternAtom(d, b"WM_PROTOCOLS", 0)
    event.format = 32
    event.data[0] = x.XInternAtom(d, b"WM_DELETE_WINDOW", 0)
    x.XSendEvent(d, window, 0, 0, ctypes.byref(event))
    x.XFlush(d)
    x.XCloseDisplay(d)


class screenshot:
    """The pixels of a window, from xwd."""

    def __init__(self, env, window):
        dump = subprocess.run(["xwd", "-silent", "-id", str(window)], env=env,
                              capture_output=True, check=True).stdout
        fields = struct.unpack(">25I", dump[:100])
        header_size, self.step, self.bytes_per_line = fields[0], fields[11] // 8, fields[12]
        self.width, self.height = fields[4], fields[5]
        self.pixels = dump[header_size + 12 * fields[19]:]

    def pixel(self, x, y):
        at = y * self.bytes_per_line + x * self.step
        return self.pixels[at:at + 3]

    def ink(self, x, y):
        """Whether (x, y) is drawn with text, far darker than any background."""
        return max(self.pixel(x, y)) < 128

    def rows_where(self, x, top, bottom, condition):
        return [y for y in range(top, bottom) if condition(x, y)]


def cli_first_line(text):
    with tempfile.NamedTemporaryFile("w", encoding="utf-8", suffix=".txt") as f:
        f.write(text)
        f.flush()
        out = subprocess.run([CIPIN_CLI, f.name], capture_output=True, check=True, text=True)
    return out.stdout.split("\n")[0]


class window_on_x(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = x_server()
        cls.env = dict(os.environ, DISPLAY=cls.server.display, LANG="C.UTF-8")
        cls.env.pop("QT_QPA_PLATFORM", None)
        cls.env.pop("WAYLAND_DISPLAY", None)
        # Qt's own file dialog, whichever desktop this machine runs: a desktop's platform theme
        # would put up its native dialog, which the keys below do not drive.
        for name in ("QT_QPA_PLATFORMTHEME", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION",
                     "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID"):
            cls.env.pop(name, None)
        cls.runtime = tempfile.mkdtemp()  # made 0700, as Qt wants it
        cls.env["XDG_RUNTIME_DIR"] = cls.runtime

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()
        shutil.rmtree(cls.runtime)

    def setUp(self):
        self.work = tempfile.mkdtemp()
        self.out_path = os.path.join(self.work, "out.txt")
        self.err_path = os.path.join(self.work, "err.txt")
        self.window = None
        self.process = None

    def tearDown(self):
        if self.process:
            try:
                os.killpg(self.process.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            self.process.wait()
            wait_for(lambda: not self.find_window(), what="the window to go")
        shutil.rmtree(self.work)

    def xdo(self, *args):
        return subprocess.run(["xdotool", *args], env=self.env, capture_output=True, text=True,
                              check=True).stdout

    def start(self, shell_redirect=None, lang=None):
        """Starts the window in the pictures' folder; output to files unless redirected."""
        command = f'"{CIPIN}" 2>"{self.err_path}" ' + (shell_redirect or f'>"{self.out_path}"')
        env = dict(self.env, LANG=lang) if lang else self.env
        self.process = subprocess.Popen(["bash", "-c", command],
                                        cwd=ASSETS, env=env, start_new_session=True)
        # Other tests may load the machine: a start is given a minute, and a failed one says why.
        try:
            self.window = int(wait_for(lambda: self.find_window(), seconds=60, what="the window"))
        except AssertionError:
            state = "running" if self.process.poll() is None else f"ended ({self.process.returncode})"
            raise AssertionError(f"no window; cipin {state}; standard error: {self.errors()}")
        time.sleep(0.3)

    def find_window(self):
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--class", "cipin"],
                               env=self.env, capture_output=True, text=True).stdout.split()
        return found[0] if found else None

    def click(self, at, button=1):
        self.xdo("mousemove", "--window", str(self.window), str(at[0]), str(at[1]), "click",
                 str(button))

    def key(self, *keys):
        self.xdo("key", "--clearmodifiers", *keys)
        time.sleep(0.2)

    def alive(self):
        return self.process.poll() is None and self.find_window() is not None

    def output_lines(self):
        with open(self.out_path, encoding="utf-8") as f:
            return f.read().split("\n")

    def errors(self):
        with open(self.err_path, encoding="utf-8") as f:
            return [l for l in f.read().split("\n") if l]

    def press_and_wait(self, lines_before):
        self.click(BUTTON)
        return wait_for(lambda: len(self.output_lines()) > lines_before + 1 and self.output_lines(),
                        what="the diagnostic lines")

    def slot_one_drawn(self):
        """Whether the first slot's place shows anything but the white panel."""
        shot = screenshot(self.env, self.window)
        x0, y0, w, h = SLOT_ONE
        return any(shot.pixel(x, y) != WHITE for y in range(y0, y0 + h) for x in range(x0, x0 + w))

    @contextlib.contextmanager
    def pasted(self, text):
        """Pastes `text` over the box's text; its owner (xclip) serves the clipboard until the
        block ends, so the window is never left with half a transfer unless a test means it."""
        owner = subprocess.Popen(["xclip", "-selection", "clipboard", "-quiet"],
                                 stdin=subprocess.PIPE, env=self.env,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        owner.stdin.write(text.encode())
        owner.stdin.close()
        time.sleep(0.5)
        try:
            self.click(BOX)
            self.key("ctrl+a")
            self.key("ctrl+v")
            yield
        finally:
            owner.kill()
            owner.wait()

    def save_through_menu(self, at, item, title, path):
        """Right-clicks at `at`, chooses the context menu's item number `item` (0 the first),
        types `path` into the file dialog titled `title` and accepts it."""
        self.click(at, button=3)
        time.sleep(0.5)
        for _ in range(item + 1):
            self.key("Down")
        self.key("Return")
        wait_for(lambda: self.xdo_search(title), what="the dialog " + title)
        time.sleep(0.5)
        self.key("ctrl+a")
        self.xdo("type", "--delay", "20", path)
        self.key("Return")

    def xdo_search(self, title):
        return subprocess.run(["xdotool", "search", "--onlyvisible", "--name", title],
                              env=self.env, capture_output=True, text=True).stdout.split()

    def test_context_menu_saves_the_table_and_pictures(self):
        text = "北京的人民热爱北京，上海的人民热爱上海。北京是首都。\n" * 3
        self.start()
        with self.pasted(text):
            lines = self.press_and_wait(0)
        table = os.path.join(self.work, "table.tsv")
        self.save_through_menu(SLOT_ONE[:2], 0, "保存词频表", table)
        wait_for(lambda: os.path.exists(table), what="the table")
        with tempfile.NamedTemporaryFile("w", encoding="utf-8", suffix=".txt") as f:
            f.write(text)
            f.flush()
            expected = subprocess.run([CIPIN_CLI, "--format", "tsv", "--top", "0", f.name],
                                      capture_output=True, check=True, text=True).stdout
        with open(table, encoding="utf-8") as f:
            self.assertEqual(f.read(), expected)

        cloud = os.path.join(self.work, "cloud.png")
        self.save_through_menu(BLANK_LEFT, 1, "保存词云", cloud)
        wait_for(lambda: os.path.exists(cloud), what="the cloud")
        with open(cloud, "rb") as f:
            head = f.read(24)
        self.assertEqual(head[:8], b"\x89PNG\r\n\x1a\n")
        self.assertEqual(struct.unpack(">II", head[16:24]), (1200, 800))

        chart = os.path.join(self.work, "chart.svg")
        self.save_through_menu(BLANK_RIGHT, 2, "保存柱状图", chart)
        wait_for(lambda: os.path.exists(chart), what="the chart")
        with open(chart, encoding="utf-8") as f:
            svg = f.read()
        self.assertIn(">北京</text>", svg)
        self.assertIn(">6</text>", svg)

        # A save that fails: a message box and one line on standard error.
        missing = os.path.join(self.work, "no", "such", "folder", "table.csv")
        self.save_through_menu(BLANK_RIGHT, 0, "保存词频表", missing)
        wait_for(lambda: self.xdo_search("保存失败"), what="the message box")
        self.assertEqual(len(self.errors()), 1, self.errors())
        self.assertTrue(self.errors()[0].startswith("cipin: " + missing + ": "), self.errors())
        self.key("Return")
        wait_for(lambda: not self.xdo_search("保存失败"), what="the message box to close")

        # The window goes on as before: a press adds the box's text again.
        lines = self.press_and_wait(len(lines) - 1)
        self.assertEqual(lines[3], cli_first_line(text * 2))
        self.assertTrue(self.alive())

    def test_a_slots_menu_shows_its_word_in_context(self):
        text = "北京的人民热爱北京，上海的人民热爱上海。北京是首都。\n" * 3
        self.start()
        with self.pasted(text):
            self.press_and_wait(0)
        # The save entries keep their places; the new one comes last, on a slot only.
        self.click(SLOT_ONE[:2], button=3)
        time.sleep(0.5)
        for _ in range(4):
            self.key("Down")
        self.key("Return")
        wait_for(lambda: self.xdo_search("查看上下文：北京"), what="the context dialog")
        time.sleep(0.5)
        with tempfile.NamedTemporaryFile("w", encoding="utf-8", suffix=".txt") as f:
            f.write(text)
            f.flush()
            expected = subprocess.run([CIPIN_CLI, "--kwic", "北京", "--format", "tsv", f.name],
                                      capture_output=True, check=True, text=True).stdout
        expected = expected.replace(f.name + "\t", "文本框\t")
        # What the table shows, copied: every line holds the word, as the command line finds it.
        self.key("ctrl+c")
        copied = wait_for(lambda: subprocess.run(
            ["xclip", "-o", "-selection", "clipboard"], env=self.env, capture_output=True,
            text=True).stdout, what="the copied lines")
        lines = [line.split("\t") for line in copied.splitlines()]
        self.assertEqual(len(lines), 9)
        self.assertTrue(all(line[3] == "北京" for line in lines), copied)
        self.assertEqual(copied, expected)
        saved = os.path.join(self.work, "context.tsv")
        self.key("ctrl+s")
        wait_for(lambda: self.xdo_search("保存上下文"), what="the save dialog")
        time.sleep(0.5)
        self.key("ctrl+a")
        self.xdo("type", "--delay", "20", saved)
        self.key("Return")
        wait_for(lambda: os.path.exists(saved), what="the saved lines")
        with open(saved, encoding="utf-8", newline="") as f:
            self.assertEqual(f.read(), expected)
        self.key("Escape")
        wait_for(lambda: not self.xdo_search("查看上下文：北京"), what="the dialog to close")
        # Elsewhere than on a slot the menu has the saves alone: the fourth Down wraps to the
        # first entry, which saves the table.
        self.click(BLANK_RIGHT, button=3)
        time.sleep(0.5)
        for _ in range(4):
            self.key("Down")
        self.key("Return")
        wait_for(lambda: self.xdo_search("保存词频表"), what="the table's save dialog")
        self.key("Escape")
        self.assertTrue(self.alive())

    def open_file(self, path, menu=False):
        """Ctrl+O (or, with `menu`, the first entry of the box's menu), `path` typed into the
        dialog 打开文件, Return."""
        if menu:
            self.click(BOX, button=3)
            time.sleep(0.5)
            self.key("Down")
            self.key("Return")
        else:
            self.key("ctrl+o")
        wait_for(lambda: self.xdo_search("打开文件"), what="the open dialog")
        time.sleep(0.5)
        self.key("ctrl+a")
        self.xdo("type", "--delay", "20", path)
        self.key("Return")

    def progress_titles(self, seen):
        """Whether the progress dialog is up; the titles it showed are added to `seen`."""
        found = self.xdo_search("查词频 [0-9]+%")
        for window in found:
            name = subprocess.run(["xdotool", "getwindowname", window], env=self.env,
                                  capture_output=True, text=True).stdout.strip()
            if name:
                seen.add(name)
        return bool(found)

    def test_a_gb18030_file_opened_with_ctrl_o(self):
        text = "北京的人民热爱北京，上海的人民热爱上海。北京是首都。\n学生们学习中文，老师说学习很重要。\n" * 5
        path = os.path.join(self.work, "gb.txt")
        with open(path, "wb") as f:
            f.write(text.encode("gb18030"))
        self.start()
        self.click(BOX)
        self.open_file(path)
        wait_for(lambda: self.xdo_search("文件编码"), what="the encoding question")
        time.sleep(0.5)
        self.key("Return")  # its default: open in GB18030
        wait_for(lambda: not self.xdo_search("文件编码"), what="the question to go")
        lines = self.press_and_wait(0)
        expected = subprocess.run([CIPIN_CLI, "--encoding", "GB18030", path], capture_output=True,
                                  check=True, text=True).stdout.split("\n")
        self.assertEqual(lines[:3], expected[:3])
        self.assertEqual(self.errors(), [])

    def test_a_large_file_is_counted_behind_its_progress(self):
        """200 MB, too large for the box: counted from the file while the window redraws its
        progress, then ranked as cipin-cli ranks the file; opened again through the box's menu
        and cancelled with Escape, it adds nothing."""
        path = os.path.join(self.work, "large.txt")
        with open(os.environ["CIPIN_BENCH_TEXT"], "rb") as f:
            data = f.read()
        with open(path, "wb") as f:
            while f.tell() < 200_000_000:
                f.write(data)
        self.start()
        self.click(BOX)
        self.open_file(path)
        seen = set()
        wait_for(lambda: self.progress_titles(seen), what="the progress dialog")
        wait_for(lambda: not self.progress_titles(seen), seconds=240, what="the count's end")
        self.assertGreater(len(seen), 1, f"the progress was not redrawn: {seen}")
        lines = wait_for(lambda: len(self.output_lines()) > 3 and self.output_lines(),
                         what="the diagnostic lines")
        expected = subprocess.run([CIPIN_CLI, path], capture_output=True, check=True,
                                  text=True).stdout.split("\n")
        self.assertEqual(lines[:3], expected[:3])

        # Opened again from the box's own menu, whose first entry is 打开文件….
        self.open_file(path, menu=True)
        wait_for(lambda: self.progress_titles(set()), what="the progress dialog")
        time.sleep(0.3)
        self.key("Escape")
        wait_for(lambda: not self.progress_titles(set()), what="the cancelled count's end")
        time.sleep(0.5)
        # The box was emptied by the count: a press adds nothing, and ranks what was there.
        lines = self.press_and_wait(3)
        self.assertEqual(lines[3:6], expected[:3])
        self.assertEqual(self.errors(), [])
        self.assertTrue(self.alive())

    def test_paste_with_no_clipboard_owner_inserts_nothing(self):
        self.start()
        self.click(BOX)
        self.key("ctrl+v")
        self.key("shift+Insert")
        self.click(BOX, button=2)
        time.sleep(0.3)
        self.assertTrue(self.alive())
        lines = self.press_and_wait(0)
        self.assertEqual(lines[0], cli_first_line(INITIAL_TEXT))

    def test_five_megabytes_through_the_clipboard(self):
        with open(os.environ["CIPIN_BENCH_TEXT"], "rb") as f:
            data = f.read(5_000_000)
        text = data[:data.rfind(b"\n") + 1].decode("utf-8")
        self.start()
        with self.pasted(text):
            lines = self.press_and_wait(0)
        self.assertEqual(lines[0], cli_first_line(text))

    def test_a_traditional_paste_counts_its_words_as_spelt(self):
        """The traditional manual pages count as cipin-cli counts them (cut as converted, words
        as spelt): 一個 with the count of its conversion, more than it has cut as it stands."""
        with open(os.environ["CIPIN_BENCH_TEXT_TW"], "rb") as f:
            data = f.read(2_000_000)
        text = data[:data.rfind(b"\n") + 1].decode("utf-8")
        self.start()
        with self.pasted(text):
            lines = self.press_and_wait(0)
        self.assertEqual(lines[0], cli_first_line(text))
        shown = re.search(r"\('一個', (\d+)\)", lines[0])
        self.assertIsNotNone(shown, lines[0])
        with tempfile.NamedTemporaryFile("w", encoding="utf-8", suffix=".txt") as f:
            f.write(text)
            f.flush()
            as_it_stands = subprocess.run(
                [CIPIN_CLI, "--script", "simplified", "--format", "tsv", "--top", "0", f.name],
                capture_output=True, check=True, text=True).stdout
        fragments = re.search(r"^一個\t(\d+)$", as_it_stands, re.M)
        self.assertGreater(int(shown.group(1)), int(fragments.group(1)))

    def test_a_paste_too_large_for_memory_leaves_the_window_and_its_text(self):
        """Under a limit of address space 400 MB above what the started window takes, a paste of
        14 million characters (which the document would take about 26 bytes each for) fails
        alone: one line on standard error, the box as it was, and a press counts its text."""
        with open(os.environ["CIPIN_BENCH_TEXT"], encoding="utf-8") as f:
            text = f.read()
        text = (text * (14_000_000 // len(text) + 1))[:14_000_000]
        self.start()
        pid = int(self.xdo("getwindowpid", str(self.window)))
        with open(f"/proc/{pid}/status") as f:
            size_kb = next(int(l.split()[1]) for l in f if l.startswith("VmSize:"))
        limit = (size_kb + 400_000) * 1024
        import resource
        resource.prlimit(pid, resource.RLIMIT_AS, (limit, limit))
        with self.pasted(text):
            wait_for(lambda: self.errors(), seconds=60, what="the report of the failed paste")
        self.assertTrue(self.alive())
        self.assertEqual(self.errors(),
                         ["cipin: out of memory: what was being done is left undone"])
        lines = self.press_and_wait(0)
        self.assertEqual(lines[0], cli_first_line(INITIAL_TEXT))
        self.assertTrue(self.alive())

    def test_a_reader_that_goes_away_ends_nothing(self):
        self.start(f'| head -n 1 >"{self.out_path}"')
        for _ in range(3):
            self.click(BUTTON)
            time.sleep(0.4)
        self.assertTrue(self.alive())
        self.assertEqual(self.output_lines()[0], cli_first_line(INITIAL_TEXT))
        self.assertEqual(self.errors(),
                         ["cipin: cannot write the counts to standard output: Broken pipe"])

    def test_closed_standard_output(self):
        self.start(">&-")
        self.assertFalse(self.slot_one_drawn())
        self.click(BUTTON)
        wait_for(self.slot_one_drawn, what="the slots")
        self.assertTrue(self.alive())
        send_close_request(self.server.display, self.window)
        self.assertEqual(self.process.wait(timeout=20), 0)
        self.assertEqual(self.errors(), [])

    def test_no_display(self):
        env = {k: v for k, v in self.env.items() if k != "DISPLAY"}
        result = subprocess.run([CIPIN], cwd=ASSETS, env=env, capture_output=True, text=True,
                                timeout=30)
        self.assertEqual(result.returncode, 1)
        errors = [l for l in result.stderr.split("\n") if l]
        self.assertEqual(len(errors), 1, result.stderr)
        self.assertTrue(errors[0].startswith("cipin: cannot open a display ("), errors[0])

    def check_layout(self, lang):
        """The box ends above the slots; a Chinese and a Latin slot of one row stand level."""
        self.start(lang=lang)
        shot = screenshot(self.env, self.window)
        box_rows = shot.rows_where(BOX_COLUMN, 5 + 40, 5 + 480,  # to the bottom of the panel
                                   lambda x, y: shot.pixel(x, y) != WHITE)
        self.assertTrue(box_rows, "no box")
        self.assertLess(max(box_rows), SLOT_ROW, f"the box's bottom edge under {lang}")

        with self.pasted("北京 abc 北京 abc"):
            self.press_and_wait(0)
        time.sleep(0.3)
        shot = screenshot(self.env, self.window)
        seen = []
        for left in (265 + 10, 265 + 10 + SLOT_WIDTH):  # 北京:2 and abc:2
            area = range(SLOT_ROW - 10, SLOT_ROW + 60)
            background = shot.rows_where(left + 1, area.start, area.stop,
                                         lambda x, y: shot.pixel(x, y) != WHITE)
            # The last glyph of both is the count's "2": its ink shows where the baseline is.
            columns = [x for x in range(left, left + SLOT_WIDTH)
                       if any(shot.ink(x, y) for y in area)]
            count = [y for y in area for x in range(max(columns) - 5, max(columns) + 1)
                     if shot.ink(x, y)]
            seen.append((min(background), len(background), min(count), max(count)))
        self.assertEqual(seen[0][:2], (SLOT_ROW, seen[1][1]), f"slot tops and heights under {lang}")
        self.assertEqual(seen[0], seen[1], f"the counts' ink under {lang}")

    def test_layout_under_a_chinese_locale(self):
        self.check_layout("zh_CN.UTF-8")

    def test_layout_under_a_latin_locale(self):
        self.check_layout("C.UTF-8")


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], *sys.argv[4:]], verbosity=2)
