/*
 * Drives "Start Renaming" in the real main window over files in a temporary folder, checking
 * renamed names and contents, the bar's rest state and dialogs. The window fixture supplies the
 * recorded dialogs and the yield hook each test sets on its event loop. init resets the fixture
 * and empties the folder before every test, and MakeForm builds and shows a fresh window.
 */
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "app/form1.h"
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

}  // namespace

// "Start Renaming" in the real window, over files in a temporary folder.
class TestRenameWindow : public QObject {
  Q_OBJECT

  testsupport::WindowFixture m_fixture;
  // Shared by all tests and emptied in init rather than recreated.
  QTemporaryDir m_files;

  std::unique_ptr<app::Form1> MakeForm() {
    auto form = std::make_unique<app::Form1>(m_fixture.Options({.eventLoop = true}));
    form->show();
    return form;
  }

  std::string PathOf(const char* name) const {
    return testsupport::PathBytes(m_files.filePath(QString::fromUtf8(name)));
  }

  // Hidden files are included and names are sorted, so the comparisons do not depend on directory
  // order.
  QStringList FileNames() const {
    return QDir(m_files.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
  }

  std::vector<std::string> Messages() const {
    std::vector<std::string> texts;
    for (const auto& message : m_fixture.dialogs.messages) texts.push_back(message.text);
    return texts;
  }

 private slots:
  // Runs before each test; a failed Reset stops the test.
  void init() {
    QVERIFY(m_fixture.Reset());
    for (const QString& name : FileNames()) QFile::remove(m_files.filePath(name));
  }

  void fourFilesRenamedWithProgressThenDone() {
    // notes has no extension and gets ".csv"; c.csv already fits.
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
    // The old content proves the file was moved, not recreated.
    QCOMPARE(ReadAll(m_files.filePath(QStringLiteral("notes.csv"))), QByteArray("notes"));
    // The list keeps showing the old path after the rename.
    QCOMPARE(form->ListView1()->RowText(1), PathOf("a.txt"));

    // The rest state is on the bar at once, not a frame later.
    QCOMPARE(bar->text(), QStringLiteral("Progress Bar"));
    // Read through the widget's own getters, so the reset is on the bar when the run returns.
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

    // a.txt cannot become a.csv, so neither file's content may change.
    form->PushButton2()->click();

    QCOMPARE(ReadAll(m_files.filePath(QStringLiteral("a.txt"))), QByteArray("listed"));
    QCOMPARE(ReadAll(m_files.filePath(QStringLiteral("a.csv"))), QByteArray("already there"));
    QCOMPARE(ReadAll(m_files.filePath(QStringLiteral("b.csv"))), QByteArray("b"));
    const std::vector<std::string> reports = m_fixture.dialogs.ErrorReports();
    QCOMPARE(reports.size(), std::size_t{1});
    // Only the start of the report is checked: the description, then the location text.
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
      // From yield 2 on the window is busy, so Clear List, Delete on the selected last row and a
      // second Start must all do nothing.
      if (yield < 2) return;
      form->PushButton3()->click();
      form->ListView1()->setFocus();
      QTest::keyClick(form->ListView1(), Qt::Key_Delete);
      form->PushButton2()->click();
    };

    form->PushButton2()->click();

    // Three yields show the second Start did not begin another pass.
    QCOMPARE(m_fixture.eventLoop.yields, std::size_t{3});
    QCOMPARE(form->ListView1()->RowCount(), std::size_t{3});
    QCOMPARE(FileNames(), (QStringList{QStringLiteral("a.csv"), QStringLiteral("b.csv"),
                                       QStringLiteral("c.csv")}));
    QCOMPARE(Messages(), std::vector<std::string>{"Done."});
  }
};

// Real widgets need a full QApplication.
QTEST_MAIN(TestRenameWindow)
#include "test_rename_window.moc"
