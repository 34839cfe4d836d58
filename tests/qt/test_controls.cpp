#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include "platform/qt/progress_bar_control.h"
#include "platform/qt/qt_event_loop.h"
#include "platform/qt/window_pointer_control.h"

using namespace tessaline;

namespace {

using EventLoopClock = platform::qt::QtEventLoop::Clock;

// The clock the yield under test reads; the test moves it by hand.
EventLoopClock::time_point g_now = EventLoopClock::time_point{} + std::chrono::hours(1);
EventLoopClock::time_point Now() { return g_now; }

class PaintCounter : public QObject {
 public:
  int paints = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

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
    QVERIFY(loop.HandedOver());

    timer.start(0);
    g_now += microseconds(999);
    loop.Yield();
    QCOMPARE(runs, 1);
    QVERIFY(!loop.HandedOver());

    g_now += microseconds(1);
    loop.Yield();
    QCOMPARE(runs, 2);
    QVERIFY(loop.HandedOver());
  }

  // A handler that runs inside a yield and yields itself (Start Renaming
  // clicked during a walk) leaves the outer yield handed over, so that the
  // walk looks afresh at what it holds.
  void aYieldInsideAYieldLeavesItHandedOver() {
    platform::qt::QtEventLoop loop(&Now);
    g_now += std::chrono::hours(1);
    bool innerHandedOver = true;
    QTimer::singleShot(0, [&] {
      loop.Yield();  // hands over, once
      loop.Yield();  // within the millisecond: does not
      innerHandedOver = loop.HandedOver();
    });
    loop.Yield();
    QVERIFY(!innerHandedOver);
    QVERIFY(loop.HandedOver());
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

  // A drawing with a new value and a new text paints the bar once, not once
  // for each.
  void eachDrawingPaintsTheBarOnce() {
    platform::qt::ProgressBarControl bar;
    bar.resize(520, 27);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    bar.SetValue(1);  // the first change is drawn at once
    QCoreApplication::processEvents();
    PaintCounter counter;
    bar.installEventFilter(&counter);

    constexpr int kDrawings = 20;
    for (int i = 1; i <= kDrawings; ++i) {
      bar.SetValue(100.0 * i / kDrawings);
      bar.SetText("Processing: file-" + std::to_string(i) + ".txt");
      bar.Draw();
      QCoreApplication::processEvents();
    }
    QCOMPARE(counter.paints, kDrawings);
    QCOMPARE(bar.text(), QStringLiteral("Processing: file-20.txt"));
  }

  // While the bar moves it is drawn about once per screen frame at most,
  // whatever the number of changes; its accessible name is what it draws.
  void barDrawsAtMostOncePerFrameWhileMoving() {
    platform::qt::ProgressBarControl bar;
    bar.resize(520, 27);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    PaintCounter counter;
    bar.installEventFilter(&counter);

    constexpr int kChanges = 2000;
    QElapsedTimer elapsed;
    elapsed.start();
    for (int i = 1; i <= kChanges; ++i) {
      bar.SetValue(100.0 * i / kChanges);
      bar.SetText("Processing: file-" + std::to_string(i) + ".txt");
      QCOMPARE(bar.accessibleName(), bar.text());
      QCoreApplication::processEvents();
    }
    const qint64 frames = elapsed.elapsed() / 16 + 2;
    QVERIFY2(counter.paints <= frames,
             qPrintable(QStringLiteral("%1 paints in %2 frames").arg(counter.paints).arg(frames)));

    QTRY_COMPARE(bar.text(), QStringLiteral("Processing: file-2000.txt"));
    QCOMPARE(bar.accessibleName(), bar.text());
    QCOMPARE(bar.value(), 10000);
    bar.SetValue(0);
    bar.SetText("Progress Bar");
    QCOMPARE(bar.value(), 0);
    QCOMPARE(bar.text(), QStringLiteral("Progress Bar"));
    QCOMPARE(bar.accessibleName(), QStringLiteral("Progress Bar"));
  }
};

QTEST_MAIN(TestControls)
#include "test_controls.moc"
