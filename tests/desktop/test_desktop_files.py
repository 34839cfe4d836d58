"""The desktop entry and the file managers' menu entries, read from the
source tree as the desktop and the file managers read them."""

import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from desktop_files import field_codes, read_key_file, split_exec  # noqa: E402

RESOURCES = Path(__file__).resolve().parents[2] / "resources"
CAPTION = "Change Extension with Tessaline Works…"


class ExecLineAssertions:
    def assertPassesSelectionAsArguments(self, value):
        """The program itself, with the selection as one field code standing
        alone: the launcher then gives each path as an argument of its own,
        whatever its characters, and no shell ever reads a name."""
        arguments = split_exec(value)
        self.assertEqual(arguments[0], ("tessaline-works", False), value)
        codes = [(argument, quoted) for argument, quoted in arguments if field_codes(argument)]
        self.assertIn(codes, ([("%F", False)], [("%U", False)]), value)


class ExecLineCheck(ExecLineAssertions, unittest.TestCase):
    def test_rules_of_the_check(self):
        accepted = ["tessaline-works %F", "tessaline-works %U", 'tessaline-works "--x y" %F']
        for value in accepted:
            with self.subTest(value=value):
                self.assertPassesSelectionAsArguments(value)
        refused = [
            "tessaline-works",
            'tessaline-works "%F"',
            "tessaline-works %f",
            "tessaline-works %F %F",
            "tessaline-works %F;true",
            "sh -c 'tessaline-works %F'",
            'sh -c "tessaline-works $1" %F',
            "tessaline-works --to=%F",
        ]
        for value in refused:
            with self.subTest(value=value):
                with self.assertRaises((AssertionError, ValueError)):
                    self.assertPassesSelectionAsArguments(value)


class DesktopEntry(ExecLineAssertions, unittest.TestCase):
    def setUp(self):
        self.entry = read_key_file(RESOURCES / "tessaline-works.desktop")

    def test_claims_no_file_type(self):
        # A MimeType key makes the program a candidate default opener of
        # those types (a folder handed to xdg-open, say) on a desktop that
        # has no other; the file managers' menus offer it instead.
        for group, keys in self.entry.items():
            with self.subTest(group=group):
                self.assertNotIn("MimeType", keys)

    def test_opens_the_paths_it_is_given(self):
        self.assertEqual(self.entry["Desktop Entry"]["Type"], "Application")
        self.assertPassesSelectionAsArguments(self.entry["Desktop Entry"]["Exec"])


class DolphinServiceMenu(ExecLineAssertions, unittest.TestCase):
    def setUp(self):
        self.menu = read_key_file(RESOURCES / "kio" / "tessaline-works-change-extension.desktop")

    def test_offered_for_files_and_folders(self):
        entry = self.menu["Desktop Entry"]
        self.assertEqual(entry["Type"], "Service")
        self.assertIn("all/all", entry["MimeType"].split(";"))
        actions = [name for name in entry["Actions"].split(";") if name]
        self.assertEqual(actions, ["changeExtension"])

    def test_starts_the_program_with_the_selection(self):
        action = self.menu["Desktop Action changeExtension"]
        self.assertEqual(action["Name"], CAPTION)
        self.assertPassesSelectionAsArguments(action["Exec"])


class NemoAction(ExecLineAssertions, unittest.TestCase):
    def setUp(self):
        path = RESOURCES / "nemo" / "tessaline-works-change-extension.nemo_action"
        self.action = read_key_file(path)["Nemo Action"]

    def test_offered_for_any_local_selection(self):
        self.assertEqual(self.action["Selection"], "notnone")
        self.assertEqual(self.action["Extensions"], "any;")
        self.assertEqual(self.action["UriScheme"], "file")

    def test_starts_the_program_with_the_selection(self):
        self.assertEqual(self.action["Name"], CAPTION)
        self.assertPassesSelectionAsArguments(self.action["Exec"])
        # Nemo escapes each path for its own splitting only when no quote
        # is asked for; a separator other than a space would join the paths
        # into one argument.
        self.assertNotIn("Quote", self.action)
        self.assertNotIn("Separator", self.action)
        self.assertNotIn("Terminal", self.action)


if __name__ == "__main__":
    unittest.main()
