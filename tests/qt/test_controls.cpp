#include <QApplication>
#include <QTest>
#include <QTimer>

#include "platform/qt/progress_bar_control.h"
#include "platform/qt/qt_dialogs.h"
#include "platform/qt/qt_event_loop.h"
#include "platform/qt/window_pointer_control.h"

using namespace tessaline;

namespace {

using EventLoopClock = platform::qt::QtEventLoop::Clock;

// The clock the yield under test reads; the test moves it by hand.
EventLoopClock::time_point g_now = EventLoopClock::time_point{} + std::chrono::hours(1);
EventLoopClock::time_point Now() { return g_now; }

}  // namespace

class TestControls : public QObject {
  Q_OBJECT

 private slots:
  void barDrawsTheTextAsGiven() {
    platform::qt::ProgressBarControl bar;
    bar.SetText("Processing: 100% done %p %v.txt");
    bar.SetValue(100.0 / 3.0);
    QCOMPARE(bar.text(), QStringLiteral("Processing: 100% done %p %v.txt"));
    QCOMPARE(bar.accessibleName(), QStringLiteral("Processing: 100% done %p %v.txt"));
    QCOMPARE(bar.Value(), 100.0 / 3.0);
    QTRY_COMPARE(bar.value(), 3333);  // drawn at the next frame
  }

  // A yield lets the window's events run, but at most once a millisecond.
  void yieldHandsOverAtMostOnceAMillisecond() {
    using std::chrono::microseconds;
    platform::qt::QtEventLoop loop(&Now);
    int runs = 0;
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, [&] { ++runs; });

    timer.start(0);
    loop.Yield();
    QCOMPARE(runs, 1);

    timer.start(0);
    g_now += microseconds(999);
    loop.Yield();
    QCOMPARE(runs, 1);

    g_now += microseconds(1);
    loop.Yield();
    QCOMPARE(runs, 2);
  }

  void messageTextShowsEachCarriageReturnAsALineBreak() {
    QCOMPARE(platform::qt::QtDialogs::DisplayText("a\r\nb\r\rc"), QStringLiteral("a\nb\n\nc"));
  }

  void windowPointerCoversEveryControlUnlessDefault() {
    QWidget window;
    auto* edit = new QWidget(&window);
    edit->setCursor(Qt::IBeamCursor);
    platform::qt::WindowPointerControl pointer(&window);
    pointer.AddControl([edit](int value, const QCursor& shape) {
      edit->setCursor(value == platform::kPointerDefault ? QCursor(Qt::IBeamCursor) : shape);
    });

    pointer.Set(platform::kPointerWait);
    QCOMPARE(window.cursor().shape(), Qt::WaitCursor);
    QCOMPARE(edit->cursor().shape(), Qt::WaitCursor);
    QCOMPARE(pointer.Get(), platform::kPointerWait);

    pointer.Set(platform::kPointerCustom);  // no hand picture loaded: the arrow
    QCOMPARE(window.cursor().shape(), Qt::ArrowCursor);

    pointer.Set(platform::kPointerDefault);
    QCOMPARE(window.cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(edit->cursor().shape(), Qt::IBeamCursor);
  }
};

QTEST_MAIN(TestControls)
#include "test_controls.moc"
