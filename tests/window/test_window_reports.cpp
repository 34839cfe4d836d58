// The main window with Qt's own message boxes on a real X server: what the
// user and assistive technology find on the window while a message waits
// for them. Runs under accessible_session.sh.
#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <memory>
#include <vector>

#include "app/application.h"
#include "app/form1.h"
#include "fakes/fake_settings_store.h"
#include "platform/qt/progress_bar_control.h"
#include "support/test_files.h"
#include "support/window_fixture.h"

using namespace tessaline;

namespace {

// The bar as assistive technology reads it (its name and value), then the
// text drawn on it.
QString ReadBar(platform::qt::ProgressBarControl& bar) {
  QString name = QStringLiteral("<none>");
  QString value = QStringLiteral("<none>");
  if (QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&bar)) {
    name = accessible->text(QAccessible::Name);
    if (QAccessibleValueInterface* values = accessible->valueInterface()) {
      value = values->currentValue().toString();
    }
  }
  return name + QStringLiteral(" | ") + value + QStringLiteral(" | ") + bar.text();
}

QString Expected(const QString& text, double value) {
  return text + QStringLiteral(" | ") + QString::number(std::lround(value * 100)) +
         QStringLiteral(" | ") + text;
}

// Answers every message box with OK as soon as it is shown, noting its text
// and the bar as they are at that moment.
class MessageWatcher : public QObject {
 public:
  struct Seen {
    QString title;
    QString text;
    QString bar;
  };
  std::vector<Seen> seen;

  explicit MessageWatcher(platform::qt::ProgressBarControl& bar) : m_bar(bar) {
    qApp->installEventFilter(this);
  }
  ~MessageWatcher() override { qApp->removeEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* box = qobject_cast<QMessageBox*>(watched);
    if (box && event->type() == QEvent::Show) {
      seen.push_back({box->windowTitle(), box->text(), ReadBar(m_bar)});
      QMetaObject::invokeMethod(box, &QMessageBox::accept, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  platform::qt::ProgressBarControl& m_bar;
};

}  // namespace

class TestWindowReports : public QObject {
  Q_OBJECT

  fakes::FakeSettingsStore m_settings;
  platform::posix::PosixFileSystem m_files;
  QTemporaryDir m_programFolder;
  QTemporaryDir m_journalFolder;
  int m_endProcessCalls = 0;
  std::unique_ptr<app::RealServices> m_real;

  // The window with the real dialogs, file system, event loop and journal.
  std::unique_ptr<app::Form1> MakeWindow() {
    m_real = std::make_unique<app::RealServices>();
    m_real->journalFolder =
        testsupport::PathBytes(m_journalFolder.filePath(QStringLiteral("journal")));
    app::Form1Options options;
    options.settings = &m_settings;
    options.files = &m_files;
    options.renamer = &m_files;
    options.programFolder = testsupport::PathBytes(m_programFolder.path());
    options.supportAddress = testsupport::kSupportAddress;
    options.endProcess = [this] { ++m_endProcessCalls; };
    return std::make_unique<app::Form1>(m_real->Complete(std::move(options)));
  }

 private slots:
  void initTestCase() {
    QVERIFY(m_programFolder.isValid());
    QVERIFY(m_journalFolder.isValid());
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
  }

  // Rows go by far faster than the bar is drawn; when a row fails, the
  // report waits for the user over a bar that names that row's file, and the
  // closing message over the bar at rest.
  void barNamesTheFileOfEachReport() {
    constexpr int kRows = 3000;
    const std::vector<int> failing = {1500, kRows};
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    auto form = MakeWindow();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    for (int i = 1; i <= kRows; ++i) {
      const QString file = folder.filePath(QStringLiteral("f%1.txt").arg(i));
      QVERIFY(testsupport::WriteFile(file));
      form->ListView1()->AddRow(testsupport::PathBytes(file));
    }
    for (int row : failing) {
      QVERIFY(QFile::remove(folder.filePath(QStringLiteral("f%1.txt").arg(row))));
    }
    form->Text1()->SetText("csv");

    MessageWatcher watcher(*form->ProgressBar1());
    form->PushButton2()->click();

    QCOMPARE(watcher.seen.size(), failing.size() + 1);
    for (std::size_t i = 0; i < failing.size(); ++i) {
      QCOMPARE(watcher.seen[i].title, QStringLiteral("Application Error"));
      QCOMPARE(watcher.seen[i].bar, Expected(QStringLiteral("Processing: f%1.txt").arg(failing[i]),
                                             100.0 * failing[i] / kRows));
    }
    QCOMPARE(watcher.seen.back().text, QStringLiteral("Done."));
    QCOMPARE(watcher.seen.back().bar, Expected(QStringLiteral("Progress Bar"), 0));
  }
};

QTEST_MAIN(TestWindowReports)
#include "test_window_reports.moc"
