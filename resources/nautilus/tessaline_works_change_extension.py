"""Nautilus: "Change Extension with Tessaline Works…" for selected files and folders.

nautilus-python loads this file from its extensions folder; without
nautilus-python it is never read.
"""

import subprocess
import threading

from gi.repository import GObject, Nautilus

PROGRAM = "tessaline-works"
CAPTION = "Change Extension with Tessaline Works…"
TIP = "Open the selected files and folders in Tessaline Works"


def command_for(files):
    """The program's argument list for the selection, or None when a file has
    no local path (a remote place that is not mounted), since the program
    renames local files only."""
    paths = []
    for file in files:
        location = file.get_location()
        path = location.get_path() if location is not None else None
        if not path:
            return None
        paths.append(path)
    if not paths:
        return None
    # Absolute paths, so none can be read as an option; no shell, so no
    # character of a name means anything but itself.
    return [PROGRAM] + paths


def launch(argv):
    # Its own session, so the program outlives a Nautilus that is closed or
    # restarted; its own standard streams, so it never writes into Nautilus's.
    process = subprocess.Popen(
        argv,
        stdin=subprocess.DEVNULL,
        stdout=subprocess.DEVNULL,
        stderr=subprocess.DEVNULL,
        close_fds=True,
        start_new_session=True,
    )
    # Nautilus runs for the whole session: collect the program's exit status
    # so that it leaves no zombie behind.
    threading.Thread(target=process.wait, daemon=True).start()
    return process


class TessalineWorksMenu(GObject.GObject, Nautilus.MenuProvider):
    # Nautilus 43 and later call get_file_items(files); earlier versions
    # call get_file_items(window, files).
    def get_file_items(self, *args):
        argv = command_for(args[-1])
        if argv is None:
            return []
        item = Nautilus.MenuItem(
            name="TessalineWorks::ChangeExtension", label=CAPTION, tip=TIP
        )
        item.connect("activate", self._activate, argv)
        return [item]

    def _activate(self, _item, argv):
        launch(argv)
