"""The Python module against the built plotvane command: the same pixels and
facts for the same options, its errors, argument checks and threads.

Run by ctest with PYTHONPATH at the built module and PLOTVANE_CLI at the
command; exits 77 (skipped) when the module or NumPy is not there."""
import json
import os
import pathlib
import signal
import subprocess
import sys
import tempfile
import threading
import time
import unittest

try:
    import numpy
    import plotvane
except ImportError as e:  # no python3-dev or no NumPy: the module was not built
    print("skipped:", e)
    sys.exit(77)

try:
    from PIL import Image
except ImportError:
    Image = None

CLI = os.environ.get("PLOTVANE_CLI", "plotvane")
SAMPLE = pathlib.Path(os.environ["PV_SOURCE_DIR"]) / "examples" / "sample.dxf"

# A DXF file without entities, one cut short inside an entity, and the
# header of a DWG release before R13.
EMPTY_DXF = b"0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n"
CUT_DXF = b"0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n"
OLD_DWG = b"AC1009" + bytes(26)


def run_cli(*args):
    return subprocess.run([CLI, *map(str, args)], capture_output=True, text=True)


class Scratch(unittest.TestCase):
    def setUp(self):
        self._folder = tempfile.TemporaryDirectory(prefix="pv_python_")
        self.folder = pathlib.Path(self._folder.name)

    def tearDown(self):
        self._folder.cleanup()

    def write(self, name, data):
        path = self.folder / name
        path.write_bytes(data)
        return path


@unittest.skipIf(Image is None, "needs Pillow (python3-pil) to read the command's PNG")
class SamePixelsAsTheCommand(Scratch):
    CASES = [
        ({}, []),
        ({"width": 320}, ["--width", "320"]),
        ({"height": 240}, ["--height", "240"]),
        ({"width": 300, "height": 500, "background": "#102030"},
         ["--width", "300", "--height", "500", "--background", "#102030"]),
        ({"width": 400, "layers": ["outline", "Holes"]}, ["--width", "400", "--layers", "outline,Holes"]),
        ({"width": 400, "hide_layers": "OUTLINE"}, ["--width", "400", "--hide-layers", "OUTLINE"]),
        ({"width": 400, "colors": "mono", "lineweights": "on"},
         ["--width", "400", "--colors", "mono", "--lineweights", "on"]),
    ]

    def test_render_matches_the_png_the_command_writes(self):
        for options, args in self.CASES:
            with self.subTest(options=options):
                png = self.folder / "out.png"
                done = run_cli(SAMPLE, "-o", png, *args)
                self.assertEqual(done.returncode, 0, done.stderr)
                expected = numpy.asarray(Image.open(png).convert("RGB"))
                image = plotvane.render(SAMPLE, **options)
                self.assertEqual(image.dtype, numpy.uint8)
                self.assertEqual(image.shape, expected.shape)
                self.assertTrue(numpy.array_equal(image, expected))
                # Something was drawn: not a blank background.
                self.assertGreater(len(numpy.unique(image.reshape(-1, 3), axis=0)), 1)

    def test_save_writes_the_file_the_command_writes(self):
        for name in ["a.png", "a.bmp"]:
            with self.subTest(name=name):
                mine, theirs = self.folder / ("py-" + name), self.folder / ("cli-" + name)
                plotvane.save(SAMPLE, mine, width=200)
                self.assertEqual(run_cli(SAMPLE, "-o", theirs, "--width", "200").returncode, 0)
                self.assertEqual(mine.read_bytes(), theirs.read_bytes())
        svg = self.folder / "b.out"
        plotvane.save(SAMPLE, svg, format="svg")
        self.assertIn(b"<svg", svg.read_bytes()[:400])


class Inputs(Scratch):
    def test_data_str_bytes_and_path_give_one_image(self):
        reference = plotvane.render(str(SAMPLE), width=256)
        for source in [dict(path=SAMPLE), dict(path=os.fsencode(SAMPLE)),
                       dict(data=SAMPLE.read_bytes()), dict(data=bytearray(SAMPLE.read_bytes()))]:
            with self.subTest(source=type(next(iter(source.values()))).__name__):
                self.assertTrue(numpy.array_equal(plotvane.render(width=256, **source), reference))

    def test_data_leaves_no_temporary_file(self):
        folder = self.folder / "tmp"
        folder.mkdir()
        old = os.environ.get("TMPDIR")
        os.environ["TMPDIR"] = str(folder)
        try:
            plotvane.render(data=SAMPLE.read_bytes(), width=64)
            with self.assertRaises(plotvane.DamagedDrawingError):
                plotvane.render(data=CUT_DXF)
        finally:
            if old is None:
                del os.environ["TMPDIR"]
            else:
                os.environ["TMPDIR"] = old
        self.assertEqual(list(folder.iterdir()), [])


class InfoDict(unittest.TestCase):
    def test_info_is_the_commands_json(self):
        done = run_cli("--info", "--json", SAMPLE)
        self.assertEqual(done.returncode, 0, done.stderr)
        facts = plotvane.info(SAMPLE)
        self.assertEqual(facts, json.loads(done.stdout))
        self.assertTrue(facts["read"])
        self.assertEqual([layer["name"] for layer in facts["layers"]][:2], ["0", "OUTLINE"])
        for key in ["release", "extents", "units", "layers", "layouts", "blocks", "counts", "not_drawn"]:
            self.assertIn(key, facts)

    def test_info_of_data(self):
        facts = plotvane.info(data=SAMPLE.read_bytes())
        self.assertEqual(facts["layers"], plotvane.info(SAMPLE)["layers"])
        # Bytes have no file name; the private copy they were read from is not shown.
        self.assertIsNone(facts["file"])


class Errors(Scratch):
    def cases(self):
        return [
            # (input, class, builtin, exit status)
            (self.folder / "missing.dxf", plotvane.FileMissingError, FileNotFoundError, 3),
            (self.folder, plotvane.FolderError, IsADirectoryError, 5),
            (self.write("notes.txt", b"just some text\n"), plotvane.NotADrawingError, ValueError, 6),
            (self.write("old.dwg", OLD_DWG), plotvane.ReleaseError, ValueError, 7),
            (self.write("cut.dxf", CUT_DXF), plotvane.DamagedDrawingError, ValueError, 8),
            (self.write("empty.dxf", EMPTY_DXF), plotvane.NothingToDrawError, ValueError, 9),
        ]

    def test_each_failure_raises_its_class_with_the_commands_status_and_message(self):
        for path, cls, builtin, status in self.cases():
            with self.subTest(cls=cls.__name__):
                done = run_cli(path, "-o", self.folder / "out.png")
                self.assertEqual(done.returncode, status)
                with self.assertRaises(cls) as caught:
                    plotvane.render(path)
                e = caught.exception
                self.assertIsInstance(e, plotvane.Error)
                self.assertIsInstance(e, builtin)
                self.assertEqual(e.status, status)
                self.assertTrue(str(e))
                self.assertIn(str(e), done.stderr)

    def test_info_raises_the_same_classes_with_the_info_commands_message(self):
        for path, cls, builtin, status in self.cases()[:5]:
            with self.subTest(cls=cls.__name__):
                done = run_cli("--info", "--json", path)
                self.assertEqual(done.returncode, 1)
                with self.assertRaises(cls) as caught:
                    plotvane.info(path)
                self.assertEqual(caught.exception.status, status)
                self.assertEqual(str(caught.exception), json.loads(done.stdout)["error"])

    def test_an_unwritable_output_is_a_write_error(self):
        with self.assertRaises(plotvane.WriteError) as caught:
            plotvane.save(SAMPLE, self.folder / "no" / "such" / "folder.png")
        self.assertIsInstance(caught.exception, OSError)
        self.assertEqual(caught.exception.status, 11)
        self.assertEqual(list(self.folder.iterdir()), [])


class BadArguments(Scratch):
    def test_wrong_types_and_values_are_refused_before_any_work(self):
        # The input does not exist: an argument error shows the check came first.
        missing = self.folder / "missing.dxf"
        closed = open(SAMPLE, "rb")
        closed.close()
        cases = [
            (dict(path=missing, width=-1), ValueError),
            (dict(path=missing, width=0), ValueError),
            (dict(path=missing, width=10**9), ValueError),
            (dict(path=missing, width=10**30), ValueError),
            (dict(path=missing, width=60000, height=60000), ValueError),
            (dict(path=missing, width="100"), TypeError),
            (dict(path=missing, width=True), TypeError),
            (dict(path=missing, height=2.5), TypeError),
            (dict(path=missing, layers=3), TypeError),
            (dict(path=missing, layers=["A", 1]), TypeError),
            (dict(path=missing, hide_layers=b"A"), TypeError),
            (dict(path=missing, background="no such colour"), ValueError),
            (dict(path=missing, background=0xFFFFFF), TypeError),
            (dict(path=missing, colors="sepia"), ValueError),
            (dict(path=missing, lineweights="thick"), ValueError),
            (dict(path=closed), TypeError),
            (dict(path=3), TypeError),
            (dict(data="0\nEOF\n"), TypeError),
            (dict(path=SAMPLE, data=b"0\nEOF\n"), TypeError),
            (dict(), TypeError),
        ]
        for arguments, error in cases:
            with self.subTest(arguments=arguments):
                with self.assertRaises(error) as caught:
                    plotvane.render(**arguments)
                self.assertNotIsInstance(caught.exception, plotvane.FileMissingError)

    def test_save_checks_its_output(self):
        with self.assertRaises(TypeError):
            plotvane.save(SAMPLE)
        with self.assertRaises(ValueError):
            plotvane.save(SAMPLE, self.folder / "out.xyz")
        with self.assertRaises(ValueError):
            plotvane.save(SAMPLE, self.folder / "out.png", format="gif")
        self.assertEqual(list(self.folder.iterdir()), [])


class Threads(unittest.TestCase):
    def test_threads_convert_at_once_and_agree(self):
        reference = plotvane.render(SAMPLE, width=500)
        results = [None] * 6

        def work(i):
            results[i] = plotvane.render(SAMPLE, width=500)

        threads = [threading.Thread(target=work, args=(i,)) for i in range(len(results))]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        for image in results:
            self.assertTrue(numpy.array_equal(image, reference))

    def test_a_conversion_lets_other_threads_run(self):
        # A thread that notes the time every millisecond: it can note one
        # inside the conversion only when the conversion gives up the lock.
        times, stop = [], threading.Event()

        def note():
            while not stop.is_set():
                times.append(time.monotonic())
                time.sleep(0.001)

        noter = threading.Thread(target=note)
        noter.start()
        try:
            start = time.monotonic()
            plotvane.render(SAMPLE, width=4000)
            end = time.monotonic()
        finally:
            stop.set()
            noter.join()
        quarter = (end - start) / 4
        self.assertTrue(any(start + quarter <= t <= end - quarter for t in times))



# Converts argv[1] into argv[2] at a large width; says "converting" before
# and how the conversion ended after.
INTERRUPTED_CHILD = """
import sys, plotvane
print("converting", flush=True)
try:
    plotvane.save(sys.argv[1], sys.argv[2], width=5000)
    print("finished", flush=True)
except KeyboardInterrupt:
    print("KeyboardInterrupt", flush=True)
"""


def slow_drawing(path, circles=300000):
    """Concentric circles as wide as a 5000-pixel image: seconds of drawing."""
    with open(path, "w") as f:
        f.write("0\nSECTION\n2\nENTITIES\n")
        for i in range(circles):
            f.write("0\nCIRCLE\n8\n0\n10\n0\n20\n0\n30\n0\n40\n%g\n" % (1000 + i * 0.01))
        f.write("0\nENDSEC\n0\nEOF\n")


class Interrupt(Scratch):
    def test_ctrl_c_raises_keyboard_interrupt_and_leaves_nothing(self):
        drawing = self.folder / "slow.dxf"
        slow_drawing(drawing)
        output = self.folder / "out.png"
        child = subprocess.Popen([sys.executable, "-c", INTERRUPTED_CHILD, str(drawing), str(output)],
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        try:
            self.assertEqual(child.stdout.readline().strip(), "converting")
            time.sleep(0.3)  # inside the conversion, seconds from its end
            child.send_signal(signal.SIGINT)
            out, err = child.communicate(timeout=120)
        finally:
            if child.poll() is None:
                child.kill()
                child.wait()
        # The interrupt came out of save() as KeyboardInterrupt, before the
        # conversion finished, and left no file, whole or partial.
        self.assertEqual(out.strip(), "KeyboardInterrupt", err)
        self.assertEqual(child.returncode, 0, err)
        self.assertEqual(sorted(p.name for p in self.folder.iterdir()), ["slow.dxf"])


if __name__ == "__main__":
    unittest.main()
