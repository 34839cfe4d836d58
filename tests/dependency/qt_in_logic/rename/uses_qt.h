// A fixture for the dependency check: QtCore's MIME database and its text
// are allowed in a logic folder, a widget is not.
#pragma once
#include <QMimeDatabase>
#include <QString>
#include <QWidget>
