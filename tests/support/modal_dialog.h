#pragma once

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <functional>

namespace tessaline::testsupport {

// Runs `act` on the modal dialog of type T once it is on screen, from inside
// the dialog's own event loop, as a user would. `act` should only look and
// act, recording what it sees for the test to check after the dialog has
// returned: a failed check inside it would leave the dialog open. Whatever
// `act` does, the dialog is closed afterwards, so a test whose dialog was
// not answered fails instead of waiting for its timeout. The watch ends with
// `owner` when given: a test that expects no dialog passes one that it
// outlives, or the watch would be left behind.
template <class T>
void WhenModalShows(std::function<void(T&)> act, QObject* owner = nullptr) {
  auto* timer = new QTimer(owner);
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, act] {
    auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible()) return;
    timer->stop();
    timer->deleteLater();
    QPointer<QDialog> guard(dialog);
    act(*dialog);
    if (guard && guard->isVisible()) guard->reject();
  });
  timer->start();
}

}  // namespace tessaline::testsupport
