// What assistive technology hears of a rename run. Qt tells assistive
// technology anything only while an accessibility bridge is active, which
// the offscreen platform never has; this test therefore runs on an X server
// with an accessibility bus (accessible_session.sh).
#include <QAccessible>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include "app/form1.h"
#include "platform/qt/progress_bar_control.h"
#include "support/test_files.h"
#include "support/window_fixture.h"

using namespace tessaline;

namespace {

// Counts what assistive technology is told about one widget while it lives.
class AccessibilityEvents {
 public:
  QStringList names;  // the name announced with each name change
  int values = 0;

  explicit AccessibilityEvents(QObject* watched) : m_watched(watched) {
    s_current = this;
    m_previous = QAccessible::installUpdateHandler(&AccessibilityEvents::Handle);
  }
  ~AccessibilityEvents() {
    QAccessible::installUpdateHandler(m_previous);
    s_current = nullptr;
  }
  AccessibilityEvents(const AccessibilityEvents&) = delete;
  AccessibilityEvents& operator=(const AccessibilityEvents&) = delete;

 private:
  static void Handle(QAccessibleEvent* event) {
    if (!s_current || event->object() != s_current->m_watched) return;
    if (event->type() == QAccessible::NameChanged) {
      s_current->names.push_back(event->accessibleInterface()->text(QAccessible::Name));
    } else if (event->type() == QAccessible::ValueChanged) {
      ++s_current->values;
    }
  }

  static inline AccessibilityEvents* s_current = nullptr;
  QObject* m_watched;
  QAccessible::UpdateHandler m_previous = nullptr;
};

}  // namespace

class TestRenameAccessibility : public QObject {
  Q_OBJECT

  testsupport::WindowFixture m_fixture;
  QTemporaryDir m_files;

 private slots:
  void initTestCase() {
    QVERIFY(m_fixture.Reset());
    QTRY_VERIFY2(QAccessible::isActive(),
                 "no accessibility bridge: run under accessible_session.sh");
  }

  // Assistive technology hears of the bar as often as it is drawn, not once
  // per file, and hears the rest state at the end.
  void barIsAnnouncedAtTheDrawingPace() {
    constexpr int kRows = 1000;
    auto form = std::make_unique<app::Form1>(m_fixture.Options());
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    for (int i = 0; i < kRows; ++i) {
      const QString file = m_files.filePath(QStringLiteral("f%1.txt").arg(i));
      QVERIFY(testsupport::WriteFile(file, ""));
      form->ListView1()->AddRow(testsupport::PathBytes(file));
    }
    form->Text1()->SetText("csv");

    const AccessibilityEvents events(form->ProgressBar1());
    QElapsedTimer elapsed;
    elapsed.start();
    form->PushButton2()->click();
    const qint64 frames = elapsed.elapsed() / 16 + 2;

    QCOMPARE(QDir(m_files.path()).entryList({QStringLiteral("*.csv")}).size(), kRows);
    QCOMPARE(m_fixture.dialogs.messages.size(), std::size_t{1});
    QCOMPARE(m_fixture.dialogs.messages.front().text, std::string("Done."));
    QVERIFY2(
        events.names.size() <= frames,
        qPrintable(
            QStringLiteral("%1 name changes in %2 frames").arg(events.names.size()).arg(frames)));
    QVERIFY2(
        events.values <= frames,
        qPrintable(QStringLiteral("%1 value changes in %2 frames").arg(events.values).arg(frames)));
    QVERIFY(!events.names.isEmpty());
    QCOMPARE(events.names.back(), QStringLiteral("Progress Bar"));
    QCOMPARE(form->ProgressBar1()->accessibleName(), QStringLiteral("Progress Bar"));
  }
};

QTEST_MAIN(TestRenameAccessibility)
#include "test_rename_accessibility.moc"
