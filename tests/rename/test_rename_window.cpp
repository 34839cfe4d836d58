#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "app/form1.h"
#include "platform/qt/progress_bar_control.h"
#include "support/test_files.h"
#include "support/window_fixture.h"

using namespace tessaline;
using testsupport::ReadAll;
using testsupport::WriteFile;

namespace {

struct Shown {
  double value;
  std::string text;
  int pointer;
  friend bool operator==(const Shown&, const Shown&) = default;
};

class PaintCounter : public QObject {
 public:
  int paints = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

}  // namespace

// "Start Renaming" in the real window, over files in a temporary folder.
class TestRenameWindow : public QObject {
  Q_OBJECT

  testsupport::WindowFixture m_fixture;
  QTemporaryDir m_files;

  std::unique_ptr<app::Form1> MakeForm() {
    auto form = std::make_unique<app::Form1>(m_fixture.Options({.eventLoop = true}));
    form->show();
    return form;
  }

  std::string PathOf(const char* name) const {
    return testsupport::PathBytes(m_files.filePath(QString::fromUtf8(name)));
  }

  QStringList FileNames() const {
    return QDir(m_files.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
  }

  std::vector<std::string> Messages() const {
    std::vector<std::string> texts;
    for (const auto& message : m_fixture.dialogs.messages) texts.push_back(message.text);
    return texts;
  }

 private slots:
  void init() {
    QVERIFY(m_fixture.Reset());
    for (const QString& name : FileNames()) QFile::remove(m_files.filePath(name));
  }

  void fourFilesRenamedWithProgressThenDone() {
    for (const char* name : {"a.txt", "b.txt", "notes", "c.csv"}) {
      QVERIFY(WriteFile(m_files.filePath(QString::fromUtf8(name)), name));
    }
    auto form = MakeForm();
    for (const char* name : {"a.txt", "b.txt", "notes", "c.csv"})
      form->ListView1()->AddRow(PathOf(name));
    form->Text1()->SetText("csv");
    auto* bar = form->ProgressBar1();
    std::vector<Shown> shown;
    m_fixture.eventLoop.onYield = [&](std::size_t) {
      shown.push_back({bar->Value(), bar->Text(), form->Pointer().Get()});
    };

    QTest::mouseClick(form->PushButton2(), Qt::LeftButton);

    const std::vector<Shown> expected{{25, "Processing: a.txt", platform::kPointerDefault},
                                      {50, "Processing: b.txt", platform::kPointerWait},
                                      {75, "Processing: notes", platform::kPointerWait},
                                      {100, "Processing: c.csv", platform::kPointerWait}};
    QCOMPARE(shown, expected);
    QCOMPARE(FileNames(), (QStringList{QStringLiteral("a.csv"), QStringLiteral("b.csv"),
                                       QStringLiteral("c.csv"), QStringLiteral("notes.csv")}));
    QCOMPARE(ReadAll(m_files.filePath(QStringLiteral("notes.csv"))), QByteArray("notes"));
    QCOMPARE(form->ListView1()->RowText(1), PathOf("a.txt"));

    // The rest state is on the bar at once, not a frame later.
    QCOMPARE(bar->text(), QStringLiteral("Progress Bar"));
    QCOMPARE(bar->value(), 0);
    QCOMPARE(bar->accessibleName(), QStringLiteral("Progress Bar"));
    QCOMPARE(form->Pointer().Get(), platform::kPointerDefault);
    QCOMPARE(Messages(), std::vector<std::string>{"Done."});
    QCOMPARE(m_fixture.dialogs.messages.front().title, std::string("Tessaline"));
    QCOMPARE(m_fixture.dialogs.messages.front().icon, platform::MessageIcon::None);
  }

  void existingTargetKeepsBothFiles() {
    QVERIFY(WriteFile(m_files.filePath(QStringLiteral("a.txt")), "listed"));
    QVERIFY(WriteFile(m_files.filePath(QStringLiteral("a.csv")), "already there"));
    QVERIFY(WriteFile(m_files.filePath(QStringLiteral("b.txt")), "b"));
    auto form = MakeForm();
    form->ListView1()->AddRow(PathOf("a.txt"));
    form->ListView1()->AddRow(PathOf("b.txt"));
    form->Text1()->SetText("csv");

    form->PushButton2()->click();

    QCOMPARE(ReadAll(m_files.filePath(QStringLiteral("a.txt"))), QByteArray("listed"));
    QCOMPARE(ReadAll(m_files.filePath(QStringLiteral("a.csv"))), QByteArray("already there"));
    QCOMPARE(ReadAll(m_files.filePath(QStringLiteral("b.csv"))), QByteArray("b"));
    const std::vector<std::string> reports = m_fixture.dialogs.ErrorReports();
    QCOMPARE(reports.size(), std::size_t{1});
    QVERIFY(reports.front().starts_with(
        "File exists\r\nin Brackwater2021/08/31.Form1.PushButton2_Click at line 124\r\r"));
    QCOMPARE(Messages().back(), std::string("Done."));
  }

  // Clear List, Delete and a second Start, each clicked during a run.
  void clicksDuringTheRun() {
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
      QVERIFY(WriteFile(m_files.filePath(QString::fromUtf8(name)), name));
    auto form = MakeForm();
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) form->ListView1()->AddRow(PathOf(name));
    form->Text1()->SetText("csv");
    form->ListView1()->SelectRow(3);
    m_fixture.eventLoop.onYield = [&](std::size_t yield) {
      if (yield < 2) return;
      form->PushButton3()->click();
      form->ListView1()->setFocus();
      QTest::keyClick(form->ListView1(), Qt::Key_Delete);
      form->PushButton2()->click();
    };

    form->PushButton2()->click();

    QCOMPARE(m_fixture.eventLoop.yields, std::size_t{3});
    QCOMPARE(form->ListView1()->RowCount(), std::size_t{3});
    QCOMPARE(FileNames(), (QStringList{QStringLiteral("a.csv"), QStringLiteral("b.csv"),
                                       QStringLiteral("c.csv")}));
    QCOMPARE(Messages(), std::vector<std::string>{"Done."});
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

QTEST_MAIN(TestRenameWindow)
#include "test_rename_window.moc"
