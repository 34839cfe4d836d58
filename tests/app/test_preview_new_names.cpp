#include <QAbstractItemModelTester>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app/form1.h"
#include "app/preview_new_names.h"
#include "fakes/fake_file_system.h"
#include "support/content_samples.h"
#include "support/modal_dialog.h"
#include "support/test_files.h"
#include "support/window_fixture.h"

using namespace tessaline;
using rename::RowStatus;

namespace {

// What the dialog shows: one line per row, the columns parted by " | ".
QStringList Shown(const QAbstractItemModel& model) {
  QStringList rows;
  for (int row = 0; row < model.rowCount(); ++row) {
    QStringList columns;
    for (int column = 0; column < model.columnCount(); ++column) {
      columns << model.index(row, column).data().toString();
    }
    rows << columns.join(QStringLiteral(" | "));
  }
  return rows;
}

rename::RenamePlan SmallPlan(fakes::FakeFileSystem& files) {
  for (const char* path :
       {"/d/a.txt", "/d/b.csv", "/d/c.txt", "/d/c.csv", "/d/e.txt", "/d/e.log"}) {
    files.AddFile(path);
  }
  platform::PackedStrings paths;
  for (const char* path :
       {"/d/a.txt", "/d/b.csv", "/d/c.txt", "/d/gone.txt", "/d/e.txt", "/d/e.log", "/d/a.txt"}) {
    paths.Add(path);
  }
  paths.Add("/d/f.txt");
  files.AddFile("/d/f.txt");
  return rename::PlanRenames(files, files, std::move(paths), "csv");
}

}  // namespace

class TestPreviewNewNames : public QObject {
  Q_OBJECT

  testsupport::WindowFixture m_fixture;
  QTemporaryDir m_files;

  std::string PathOf(const QString& name) const {
    return testsupport::PathBytes(m_files.filePath(name));
  }
  QStringList FileNames() const {
    return QDir(m_files.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
  }

 private slots:
  void init() {
    QVERIFY(m_fixture.Reset());
    for (const QString& name : FileNames()) QFile::remove(m_files.filePath(name));
  }

  void theTableShowsEveryRowAndItsProblem() {
    fakes::FakeFileSystem files;
    app::PreviewDialog dialog(SmallPlan(files));
    QAbstractItemModelTester tester(dialog.Model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Preview New Names"));
    QCOMPARE(Shown(*dialog.Model()),
             (QStringList{QStringLiteral("/d/a.txt | a.csv | listed more than once"),
                          QStringLiteral("/d/b.csv | b.csv | unchanged"),
                          QStringLiteral("/d/c.txt | c.csv | a file with this name exists"),
                          QStringLiteral("/d/gone.txt | gone.csv | no such file"),
                          QStringLiteral("/d/e.txt | e.csv | another file would get this name"),
                          QStringLiteral("/d/e.log | e.csv | another file would get this name"),
                          QStringLiteral("/d/a.txt | a.csv | listed more than once"),
                          QStringLiteral("/d/f.txt | f.csv | ")}));
    QCOMPARE(dialog.Counts()->text(),
             QStringLiteral("1 file will be renamed, 1 unchanged, 6 will fail"));
    QCOMPARE(dialog.Model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("File"));
    QCOMPARE(dialog.Model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("New Name"));
    QCOMPARE(dialog.Model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Problem"));

    // A problem row stands out; a fine one does not.
    const QModelIndex problem = dialog.Model()->index(2, 2);
    const QModelIndex fine = dialog.Model()->index(7, 2);
    QVERIFY(problem.data(Qt::ForegroundRole).isValid());
    QVERIFY(!problem.data(Qt::DecorationRole).value<QIcon>().isNull());
    QVERIFY(!fine.data(Qt::ForegroundRole).isValid());
    QVERIFY(!fine.data(Qt::DecorationRole).isValid());

    QVERIFY(!dialog.Table()->accessibleName().isEmpty());
    QVERIFY(!dialog.Table()->horizontalHeader()->accessibleName().isEmpty());
    QCOMPARE(dialog.Counts()->accessibleName(), dialog.Counts()->text());
    QCOMPARE(dialog.Table()->textElideMode(), Qt::ElideMiddle);

    dialog.OnlyProblems()->setChecked(true);
    QCOMPARE(dialog.Model()->rowCount(), 6);
    QVERIFY(!Shown(*dialog.Model()).join(QLatin1Char('\n')).contains(QStringLiteral("unchanged")));
    dialog.CopyButton()->click();
    QCOMPARE(QApplication::clipboard()->text().count(QLatin1Char('\n')), 6);
    QVERIFY(QApplication::clipboard()->text().startsWith(
        QStringLiteral("/d/a.txt\ta.csv\tlisted more than once\n")));
  }

  // The problem rows' colour reads on a light and on a dark palette: far
  // enough from the background in lightness. With TESSALINE_SHOTS set, each
  // look is also saved there as a picture.
  void problemRowsReadOnLightAndDarkPalettes() {
    const QPalette original = QApplication::palette();
    for (const bool dark : {false, true}) {
      QPalette palette = original;
      if (dark) {
        palette.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2b));
        palette.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
        palette.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
        palette.setColor(QPalette::AlternateBase, QColor(0x28, 0x28, 0x28));
        palette.setColor(QPalette::Text, QColor(0xee, 0xee, 0xee));
        palette.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
        palette.setColor(QPalette::ButtonText, QColor(0xee, 0xee, 0xee));
      }
      QApplication::setPalette(palette);
      fakes::FakeFileSystem files;
      app::PreviewDialog dialog(SmallPlan(files));
      const QColor negative = dialog.Model()->index(2, 0).data(Qt::ForegroundRole).value<QColor>();
      const int base = palette.color(QPalette::Base).lightness();
      QVERIFY2(std::abs(negative.lightness() - base) > 80, qPrintable(negative.name()));
      if (const QByteArray shots = qgetenv("TESSALINE_SHOTS"); !shots.isEmpty()) {
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(dialog.grab().save(
            QString::fromLocal8Bit(shots) +
            (dark ? QStringLiteral("/preview-dark.png") : QStringLiteral("/preview-light.png"))));
      }
    }
    QApplication::setPalette(original);
  }

  void theKeyboardMovesAndEscapeCloses() {
    fakes::FakeFileSystem files;
    app::PreviewDialog dialog(SmallPlan(files));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.activateWindow();
    QTRY_VERIFY(dialog.Table()->hasFocus());
    QCOMPARE(dialog.Table()->currentIndex().row(), 0);
    QTest::keyClick(dialog.Table(), Qt::Key_Down);
    QTest::keyClick(dialog.Table(), Qt::Key_Down);
    QCOMPARE(dialog.Table()->currentIndex().row(), 2);
    QTest::keyClick(dialog.Table(), Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(dialog.Table()->currentIndex().row(), 7);
    QTest::keyClick(dialog.Table(), Qt::Key_Escape);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
  }

  // From the list's menu and from Ctrl+P on the list: the rows and the box
  // as they are, and nothing changed on disk or in the list. The run that
  // follows does what the preview said.
  void thePreviewFromTheWindowMatchesTheRun_data() {
    QTest::addColumn<bool>("fromMenu");
    QTest::newRow("open/from the menu") << true;
    QTest::newRow("open/with ctrl-p") << false;
  }
  void thePreviewFromTheWindowMatchesTheRun() {
    QFETCH(bool, fromMenu);
    // Each file holds its first name, to tell afterwards which row renamed it.
    for (const char* name :
         {"a.txt", "b.csv", "c.txt", "c.csv", "readme", ".profile", "d.txt", "e.txt", "e.log"}) {
      QVERIFY(testsupport::WriteFile(m_files.filePath(QString::fromUtf8(name)), name));
    }
    // The run takes the rows in order: d.txt, listed again by another
    // spelling, is renamed by its first row and gone for its second; e.txt
    // takes e.csv before e.log comes to want it.
    std::vector<std::string> rows;
    for (const char* name :
         {"a.txt", "b.csv", "c.txt", "gone.txt", "readme", ".profile", "d.txt", "e.txt"}) {
      rows.push_back(PathOf(QString::fromUtf8(name)));
    }
    rows.push_back(PathOf(QStringLiteral("a")) + "/../b.txt");
    rows.push_back(PathOf(QStringLiteral(".")) + "/d.txt");
    rows.push_back(PathOf(QStringLiteral("e.log")));
    auto form = std::make_unique<app::Form1>(m_fixture.Options());
    form->show();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    for (const std::string& row : rows) form->ListView1()->AddRow(row);
    form->Text1()->SetText("csv");
    const QStringList before = FileNames();

    QStringList shown;
    QString counts;
    QStringList entries;
    testsupport::WhenModalShows<app::PreviewDialog>([&](app::PreviewDialog& dialog) {
      shown = Shown(*dialog.Model());
      counts = dialog.Counts()->text();
      QTest::keyClick(dialog.Table(), Qt::Key_Escape);
    });
    if (fromMenu) {
      QTimer::singleShot(0, this, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        for (const QAction* action : menu->actions()) entries << action->text();
        menu->hide();
        form->PreviewNewNamesAction()->trigger();
      });
      QWidget* viewport = form->ListView1()->viewport();
      QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 20),
                              viewport->mapToGlobal(QPoint(20, 20)));
      QApplication::sendEvent(viewport, &event);
      QVERIFY(entries.contains(QStringLiteral("Preview New Names…")));
    } else {
      form->ListView1()->setFocus();
      QTest::keyClick(form->ListView1(), Qt::Key_P, Qt::ControlModifier);
    }
    QTRY_COMPARE(shown.size(), int(rows.size()));
    QCOMPARE(FileNames(), before);
    QCOMPARE(form->ListView1()->RowCount(), rows.size());
    QCOMPARE(form->ProgressBar1()->Text(), std::string("Progress Bar"));
    const QStringList expected{
        QStringLiteral("a.csv | "),
        QStringLiteral("b.csv | unchanged"),
        QStringLiteral("c.csv | a file with this name exists"),
        QStringLiteral("gone.csv | no such file"),
        QStringLiteral("readme.csv | "),
        QStringLiteral(".csv | "),
        QStringLiteral("d.csv | "),
        QStringLiteral("e.csv | "),
        QStringLiteral("b.csv | no such file"),
        QStringLiteral("d.csv | listed more than once"),
        QStringLiteral("e.csv | another file would get this name"),
    };
    for (qsizetype i = 0; i < expected.size(); ++i) {
      QVERIFY2(shown[i].endsWith(QStringLiteral("| ") + expected[i]), qPrintable(shown[i]));
    }
    QCOMPARE(counts, QStringLiteral("5 files will be renamed, 1 unchanged, 5 will fail"));

    form->PushButton2_Click();

    // Row by row, what the preview said: a renamed row's file now has its
    // new name, an unchanged or failing row's file (if any) keeps its own,
    // and each foreseen failure is met and reported, in the same order.
    std::vector<std::string> foreseen;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const QString path = QFile::decodeName(rows[i].c_str());
      const QString newName = shown[qsizetype(i)].section(QStringLiteral(" | "), -2, -2);
      const QString problem = shown[qsizetype(i)].section(QStringLiteral(" | "), -1);
      const QString target = QFileInfo(path).absolutePath() + QLatin1Char('/') + newName;
      if (problem.isEmpty()) {
        QVERIFY2(!QFileInfo::exists(path), rows[i].c_str());
        QCOMPARE(testsupport::ReadAll(target), QFileInfo(path).fileName().toUtf8());
      } else if (problem == QStringLiteral("unchanged")) {
        QCOMPARE(testsupport::ReadAll(path), QFileInfo(path).fileName().toUtf8());
      } else {
        const bool taken = problem == QStringLiteral("a file with this name exists") ||
                           problem == QStringLiteral("another file would get this name");
        foreseen.push_back(taken ? "File exists" : "No such file or directory");
      }
    }
    QCOMPARE(testsupport::ReadAll(m_files.filePath(QStringLiteral("c.txt"))), QByteArray("c.txt"));
    QCOMPARE(testsupport::ReadAll(m_files.filePath(QStringLiteral("e.log"))), QByteArray("e.log"));
    QCOMPARE(FileNames(),
             (QStringList{QStringLiteral(".csv"), QStringLiteral("a.csv"), QStringLiteral("b.csv"),
                          QStringLiteral("c.csv"), QStringLiteral("c.txt"), QStringLiteral("d.csv"),
                          QStringLiteral("e.csv"), QStringLiteral("e.log"),
                          QStringLiteral("readme.csv")}));
    std::vector<std::string> reported;
    for (const std::string& report : m_fixture.dialogs.ErrorReports()) {
      reported.push_back(report.substr(0, report.find('\r')));
    }
    QCOMPARE(reported, foreseen);
    QCOMPARE(m_fixture.dialogs.messages.back().text, std::string("Done."));
    QCOMPARE(m_fixture.dialogs.messages.size(), foreseen.size() + 1);
  }

  // A row whose new extension does not fit what its file holds is warned
  // of, as a warning: the counts and what the run does stay as they were.
  // The rows not shown yet are read between turns of the event loop.
  void aNewExtensionThatDoesNotFitWhatTheFileHoldsIsWarnedOf() {
    fakes::FakeFileSystem files;
    const std::pair<const char*, testsupport::Sample> contents[] = {
        {"/d/photo.txt", testsupport::Sample::Jpeg},
        {"/d/table.txt", testsupport::Sample::Csv},
        {"/d/noise.txt", testsupport::Sample::Noise},
        {"/d/b.csv", testsupport::Sample::Pdf},
    };
    platform::PackedStrings paths;
    for (const auto& [path, sample] : contents) {
      files.AddFileWithContent(path, testsupport::SampleBytes(sample).toStdString());
      paths.Add(path);
    }
    app::PreviewDialog dialog(rename::PlanRenames(files, files, std::move(paths), "csv"), nullptr,
                              &files);
    QCOMPARE(Shown(*dialog.Model()),
             (QStringList{QStringLiteral("/d/photo.txt | photo.csv | holds a JPEG image"),
                          QStringLiteral("/d/table.txt | table.csv | "),
                          QStringLiteral("/d/noise.txt | noise.csv | "),
                          QStringLiteral("/d/b.csv | b.csv | unchanged")}));
    QCOMPARE(dialog.Counts()->text(),
             QStringLiteral("3 files will be renamed, 1 unchanged, 0 will fail"));
    QVERIFY(!dialog.Model()->index(0, 2).data(Qt::DecorationRole).value<QIcon>().isNull());
    QVERIFY(!dialog.Model()->index(1, 2).data(Qt::DecorationRole).isValid());
    QVERIFY(!dialog.Model()->index(0, 2).data(Qt::ForegroundRole).isValid());
    dialog.OnlyProblems()->setChecked(true);
    QCOMPARE(dialog.Model()->rowCount(), 0);

    // A row never shown is read all the same, once the dialog has a moment.
    fakes::FakeFileSystem quiet;
    quiet.AddFileWithContent("/e/song.txt",
                             testsupport::SampleBytes(testsupport::Sample::Mp3).toStdString());
    platform::PackedStrings one;
    one.Add("/e/song.txt");
    app::PreviewDialog unseen(rename::PlanRenames(quiet, quiet, std::move(one), "csv"), nullptr,
                              &quiet);
    const auto reads = [&] {
      return std::count_if(quiet.calls.begin(), quiet.calls.end(), [](const auto& call) {
        return call.first == fakes::FakeFileSystem::Op::ReadStart;
      });
    };
    QCOMPARE(reads(), 0);
    QTRY_COMPARE(reads(), 1);
    QCOMPARE(unseen.Model()->index(0, 2).data().toString(), QStringLiteral("holds an MP3 audio"));
    QCOMPARE(reads(), 1);
  }

  void nothingOpensWhileTheWindowIsBusy() {
    auto form = std::make_unique<app::Form1>(m_fixture.Options());
    form->ListView1()->AddRow(PathOf(QStringLiteral("a.txt")));
    form->Pointer().Set(platform::kPointerWait);
    bool opened = false;
    // Owned by the window: a watch for a dialog that never opens goes with it.
    testsupport::WhenModalShows<app::PreviewDialog>([&](app::PreviewDialog&) { opened = true; },
                                                    form.get());
    form->PreviewNewNames();
    QVERIFY(!opened);
    form->Pointer().Set(platform::kPointerDefault);
    testsupport::WhenModalShows<app::PreviewDialog>([&](app::PreviewDialog&) { opened = true; },
                                                    form.get());
    form->PreviewNewNames();
    QVERIFY(opened);
  }
};

QTEST_MAIN(TestPreviewNewNames)
#include "test_preview_new_names.moc"
