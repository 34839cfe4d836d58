"""The Nautilus extension, loaded against stand-ins of the gi modules that
nautilus-python provides, so that it runs where Nautilus is not installed."""

import importlib.util
import os
import sys
import tempfile
import types
import unittest
from pathlib import Path

EXTENSION = (
    Path(__file__).resolve().parents[2]
    / "resources"
    / "nautilus"
    / "tessaline_works_change_extension.py"
)
CAPTION = "Change Extension with Tessaline Works…"


class MenuItem:
    def __init__(self, **properties):
        self.properties = properties
        self.handlers = []

    def connect(self, signal, handler, *data):
        self.handlers.append((signal, handler, data))

    def activate(self):
        for signal, handler, data in self.handlers:
            if signal == "activate":
                handler(self, *data)


class Location:
    def __init__(self, path):
        self.path = path

    def get_path(self):
        return self.path


class FileInfo:
    """A selected item; a path of None is a place with no local path."""

    def __init__(self, path):
        self.location = Location(path)

    def get_location(self):
        return self.location


def load_extension():
    gi = types.ModuleType("gi")
    repository = types.ModuleType("gi.repository")
    gobject = types.ModuleType("gi.repository.GObject")
    gobject.GObject = type("GObject", (), {})
    nautilus = types.ModuleType("gi.repository.Nautilus")
    nautilus.MenuProvider = type("MenuProvider", (), {})
    nautilus.MenuItem = MenuItem
    repository.GObject = gobject
    repository.Nautilus = nautilus
    gi.repository = repository
    saved = {name: sys.modules.get(name) for name in ("gi", "gi.repository")}
    sys.modules.update({"gi": gi, "gi.repository": repository})
    try:
        spec = importlib.util.spec_from_file_location("tessaline_extension", EXTENSION)
        module = importlib.util.module_from_spec(spec)
        spec.loader.exec_module(module)
    finally:
        for name, previous in saved.items():
            if previous is None:
                sys.modules.pop(name, None)
            else:
                sys.modules[name] = previous
    return module


# Names a shell, or a careless split, would take apart or act on.
AWKWARD_NAMES = {
    "plain": "/srv/photos/a.txt",
    "space": "/srv/photos/two words.txt",
    "folder": "/srv/photos/March",
    "quotes": "/srv/photos/it's \"quoted\".txt",
    "shell": "/srv/photos/$(touch PWNED); rm -rf `x` *.txt",
    "newline": "/srv/photos/line\nbreak.txt",
    "dash": "/srv/photos/-rf",
    "percent": "/srv/photos/100% %F.txt",
    "unicode": "/srv/photos/Überweisung 名前.txt",
    "not-utf8": os.fsdecode(b"/srv/photos/caf\xe9.txt"),
}


class NautilusExtension(unittest.TestCase):
    def setUp(self):
        self.extension = load_extension()
        self.launched = []
        self.extension.launch = self.launched.append

    def items(self, *args):
        return self.extension.TessalineWorksMenu().get_file_items(*args)

    def test_one_item_with_the_caption(self):
        items = self.items([FileInfo("/srv/a.txt")])
        self.assertEqual(len(items), 1)
        self.assertEqual(items[0].properties["label"], CAPTION)
        self.assertEqual(items[0].properties["name"], "TessalineWorks::ChangeExtension")

    def test_each_path_is_one_argument(self):
        for case, path in AWKWARD_NAMES.items():
            with self.subTest(case=case):
                self.launched.clear()
                self.items([FileInfo(path)])[0].activate()
                self.assertEqual(self.launched, [["tessaline-works", path]])

    def test_the_whole_selection_in_order(self):
        paths = list(AWKWARD_NAMES.values())
        self.items([FileInfo(path) for path in paths])[0].activate()
        self.assertEqual(self.launched, [["tessaline-works"] + paths])

    def test_both_ways_nautilus_asks(self):
        # Nautilus 43 and later pass the selection alone, earlier versions
        # the window first.
        for args in (([FileInfo("/srv/a.txt")],), (object(), [FileInfo("/srv/a.txt")])):
            with self.subTest(arguments=len(args)):
                self.launched.clear()
                self.items(*args)[0].activate()
                self.assertEqual(self.launched, [["tessaline-works", "/srv/a.txt"]])

    def test_no_item_without_local_paths(self):
        self.assertEqual(self.items([]), [])
        self.assertEqual(self.items([FileInfo(None)]), [])
        self.assertEqual(self.items([FileInfo("/srv/a.txt"), FileInfo(None)]), [])
        self.assertEqual(self.launched, [])


class Launch(unittest.TestCase):
    """The real launch, of a stand-in program found on PATH that writes down
    the arguments it was given."""

    def setUp(self):
        self.extension = load_extension()
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)
        folder = Path(self.folder.name)
        self.written = folder / "arguments"
        program = folder / "bin" / "tessaline-works"
        program.parent.mkdir()
        program.write_text(
            f"#!{sys.executable}\n"
            "import os, sys\n"
            "with open(os.environ['TESSALINE_ARGUMENTS_FILE'], 'wb') as out:\n"
            "    out.write(b'\\0'.join(os.fsencode(a) for a in sys.argv[1:]))\n"
        )
        program.chmod(0o755)
        saved = dict(os.environ)
        self.addCleanup(lambda: (os.environ.clear(), os.environ.update(saved)))
        os.environ["PATH"] = f"{program.parent}{os.pathsep}{os.environ.get('PATH', '')}"
        os.environ["TESSALINE_ARGUMENTS_FILE"] = str(self.written)
        # A shell that read a name would run this in the current folder.
        self.addCleanup(os.chdir, os.getcwd())
        os.chdir(folder)

    def test_the_program_gets_the_names_unchanged(self):
        paths = list(AWKWARD_NAMES.values())
        argv = self.extension.command_for([FileInfo(path) for path in paths])
        process = self.extension.launch(argv)
        self.assertEqual(process.wait(timeout=60), 0)
        received = self.written.read_bytes().split(b"\0")
        self.assertEqual(received, [os.fsencode(path) for path in paths])
        self.assertFalse((Path(self.folder.name) / "PWNED").exists())


if __name__ == "__main__":
    unittest.main()
