#pragma once

#include <QDialog>
#include <QWidget>

namespace tessaline::platform::qt {

// Runs `dialog` until it is done, modal over `owner`'s window, and gives its
// result, as QDialog::exec() does.
//
// The main window's close must end the program even while a dialog stands
// over it. On Wayland, Qt drops a close request that comes from the window's
// own decoration (the title bar Qt draws where the compositor draws none)
// while a modal dialog blocks the window. There the dialog is shown without
// Qt's modality, and the owner's input is held back by hand while it stands,
// so that the owner still hears its close. Elsewhere Qt's modality stays
// (on X11, WindowCloseRequest hears the close).
int ExecModalOver(QDialog& dialog, QWidget* owner);

}  // namespace tessaline::platform::qt
