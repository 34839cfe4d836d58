#pragma once

#include <QApplication>

#include "app/form1.h"

namespace tessaline::app {

// Process-wide set-up shared by the program and its window tests.
void ConfigureApplication(QApplication& application);

// The real program: its own folder, the user's settings file, and the
// Samples folder it uses (the user's own copy when it is installed).
Form1Options OptionsForThisProgram();

}  // namespace tessaline::app
