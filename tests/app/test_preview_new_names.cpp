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
#include <set>

#include "app/form1.h"
#include "app/preview_new_names.h"
#include "fakes/fake_file_system.h"
#include "fakes/fake_folder_access.h"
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

// Files in two folders, one of which the user may not rename in, planned
// with `extension`.
struct TwoFolders {
  fakes::FakeFileSystem files;
  fakes::FakeFolderAccess access;
  rename::RenamePlan plan;

  explicit TwoFolders(const std::string& extension) {
    for (const char* path : {"/d/a.txt", "/d/b.csv", "/ro/c.txt", "/ro/d.csv"}) files.AddFile(path);
    access.denied = {"/ro/"};
    platform::PackedStrings paths;
    for (const char* path : {"/d/a.txt", "/d/b.csv", "/ro/c.txt", "/d/gone.txt"}) paths.Add(path);
    plan = rename::PlanRenames(files, files, std::move(paths), extension);
  }
};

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

  // The preview warns, as warnings and not as failures, of what the run will
  // do all the same: two dots for an extension that begins with one, a
  // bare dot for an empty one, and a failure to come in a folder the user
  // may not rename in. The counts line names the extension it used.
  void warningsStandBesideTheFailures_data() {
    QTest::addColumn<std::string>("extension");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("counts");
    const QString denies = QStringLiteral("the folder does not let you rename files in it");
    QTest::newRow("box/plain")
        << std::string("md")
        << QStringList{QStringLiteral("a.md | "), QStringLiteral("b.md | "),
                       QStringLiteral("c.md | ") + denies, QStringLiteral("gone.md | no such file")}
        << QStringLiteral(
               "New extension \"md\": 3 files will be renamed, 0 unchanged, 1 will fail, "
               "1 with a warning");
    QTest::newRow("box/leading-dot")
        << std::string(".csv")
        << QStringList{QStringLiteral("a..csv | the new names will have two dots"),
                       QStringLiteral("b..csv | the new names will have two dots"),
                       QStringLiteral("c..csv | ") + denies +
                           QStringLiteral("; the new names will have two dots"),
                       QStringLiteral("gone..csv | no such file")}
        << QStringLiteral(
               "New extension \".csv\": 3 files will be renamed, 0 unchanged, 1 will fail, "
               "3 with a warning");
    QTest::newRow("box/empty")
        << std::string()
        << QStringList{QStringLiteral("a. | the new names will end in a dot"),
                       QStringLiteral("b. | the new names will end in a dot"),
                       QStringLiteral("c. | ") + denies +
                           QStringLiteral("; the new names will end in a dot"),
                       QStringLiteral("gone. | no such file")}
        << QStringLiteral(
               "New extension \"\": 3 files will be renamed, 0 unchanged, 1 will fail, "
               "3 with a warning");
  }
  void warningsStandBesideTheFailures() {
    QFETCH(std::string, extension);
    QFETCH(QStringList, shown);
    QFETCH(QString, counts);
    TwoFolders two(extension);
    app::PreviewNotes notes = app::NotePlan(two.plan, extension, &two.access);
    app::PreviewDialog dialog(std::move(two.plan), std::move(notes));
    QStringList rows;
    for (const QString& row : Shown(*dialog.Model())) {
      rows << row.section(QStringLiteral(" | "), 1);
    }
    QCOMPARE(rows, shown);
    QCOMPARE(dialog.Counts()->text(), counts);
    // Each folder is asked about once, and only for rows to be renamed.
    QCOMPARE(two.access.asked, (std::multiset<std::string>{"/d/", "/ro/"}));

    // A warning row reads as a warning: not in the failures' colour, with
    // its own mark, and heard as one.
    const QModelIndex warned = dialog.Model()->index(2, 2);
    const QModelIndex failed = dialog.Model()->index(3, 2);
    QVERIFY(!warned.data(Qt::ForegroundRole).isValid());
    QVERIFY(failed.data(Qt::ForegroundRole).isValid());
    QVERIFY(!warned.data(Qt::DecorationRole).value<QIcon>().isNull());
    QVERIFY(warned.data(Qt::DecorationRole).value<QIcon>().cacheKey() !=
            failed.data(Qt::DecorationRole).value<QIcon>().cacheKey());
    QVERIFY(warned.data(Qt::AccessibleTextRole).toString().startsWith(QStringLiteral("warning: ")));
    // The rows with problems are the failing and the warned ones.
    QVERIFY(dialog.OnlyProblems()->isEnabled());
    dialog.OnlyProblems()->setChecked(true);
    QCOMPARE(dialog.Model()->rowCount(), extension == "md" ? 2 : 4);
  }

  // Copied rows stay one line of three columns each, whatever the names
  // hold: a name with a tab, a line break or bytes that are not UTF-8 is
  // quoted as the batch mode's lines quote it.
  void copiedTextKeepsOneLinePerRow() {
    fakes::FakeFileSystem files;
    platform::PackedStrings paths;
    for (const std::string path :
         {"/d/tab\there.txt", "/d/two\nlines.txt", "/d/caf\xe9.txt", "/d/plain name.txt"}) {
      files.AddFile(path);
      paths.Add(path);
    }
    app::PreviewDialog dialog(rename::PlanRenames(files, files, std::move(paths), "csv"));
    dialog.CopyButton()->click();
    const QString text = QApplication::clipboard()->text();
    QCOMPARE(text.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
             (QStringList{QStringLiteral("$'/d/tab\\there.txt'\t$'tab\\there.csv'\t"),
                          QStringLiteral("$'/d/two\\nlines.txt'\t$'two\\nlines.csv'\t"),
                          QStringLiteral("$'/d/caf\\xe9.txt'\t$'caf\\xe9.csv'\t"),
                          QStringLiteral("/d/plain name.txt\tplain name.csv\t")}));
  }

  // Enter closes the dialog from the table (Close is the default button),
  // and leaves the clipboard alone; Copy as Text copies only when pressed.
  // Tab reaches every control, each with a name a screen reader can say.
  void enterClosesAndTabReachesEveryControl() {
    fakes::FakeFileSystem files;
    app::PreviewDialog dialog(SmallPlan(files));
    QApplication::clipboard()->setText(QStringLiteral("the user's own"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.activateWindow();
    QTRY_VERIFY(dialog.Table()->hasFocus());

    QList<QWidget*> stops;
    stops << QApplication::focusWidget();
    for (int i = 0; i < 5; ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      stops << QApplication::focusWidget();
    }
    const QList<QWidget*> expected{dialog.Table(),       dialog.OnlyProblems(), dialog.CopyButton(),
                                   dialog.CloseButton(), dialog.Counts(),       dialog.Table()};
    QCOMPARE(stops, expected);
    for (QWidget* stop : stops) {
      QVERIFY2(!stop->accessibleName().isEmpty(), stop->metaObject()->className());
    }

    QTRY_VERIFY(dialog.Table()->hasFocus());
    QTest::keyClick(dialog.Table(), Qt::Key_Return);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("the user's own"));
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
    QTest::addColumn<QString>("from");
    QTest::newRow("open/from the menu") << QStringLiteral("menu");
    QTest::newRow("open/with ctrl-p on the list") << QStringLiteral("list");
    QTest::newRow("open/with ctrl-p in the extension box") << QStringLiteral("box");
  }
  void thePreviewFromTheWindowMatchesTheRun() {
    QFETCH(QString, from);
    const bool fromMenu = from == QStringLiteral("menu");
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
    } else if (from == QStringLiteral("list")) {
      form->ListView1()->setFocus();
      QTest::keyClick(form->ListView1(), Qt::Key_P, Qt::ControlModifier);
    } else {
      form->Text1()->setFocus();
      QTest::keyClick(form->Text1(), Qt::Key_P, Qt::ControlModifier);
      // The key went to the preview, not into the box.
      QCOMPARE(form->Text1()->Text(), std::string("csv"));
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
    QCOMPARE(
        counts,
        QStringLiteral("New extension \"csv\": 5 files will be renamed, 1 unchanged, 5 will fail"));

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
    app::PreviewDialog dialog(rename::PlanRenames(files, files, std::move(paths), "csv"), {},
                              nullptr, &files);
    QCOMPARE(Shown(*dialog.Model()),
             (QStringList{QStringLiteral("/d/photo.txt | photo.csv | holds a JPEG image"),
                          QStringLiteral("/d/table.txt | table.csv | "),
                          QStringLiteral("/d/noise.txt | noise.csv | "),
                          QStringLiteral("/d/b.csv | b.csv | unchanged")}));
    QCOMPARE(dialog.Counts()->text(),
             QStringLiteral("3 files will be renamed, 1 unchanged, 0 will fail"));
    QVERIFY(!dialog.Model()->index(0, 2).data(Qt::DecorationRole).value<QIcon>().isNull());
    // Heard without the icon, it says that it is a warning.
    QCOMPARE(dialog.Model()->index(0, 2).data(Qt::AccessibleTextRole).toString(),
             QStringLiteral("warning: holds a JPEG image"));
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
    app::PreviewDialog unseen(rename::PlanRenames(quiet, quiet, std::move(one), "csv"), {}, nullptr,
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

  // A row with warnings of both kinds shows both, the notes' first; the
  // counts count the notes' warnings only, which are known at once.
  void warningsOfTheNotesAndOfTheContentStandTogether() {
    fakes::FakeFileSystem files;
    files.AddFileWithContent("/ro/photo.txt",
                             testsupport::SampleBytes(testsupport::Sample::Jpeg).toStdString());
    fakes::FakeFolderAccess access;
    access.denied = {"/ro/"};
    platform::PackedStrings paths;
    paths.Add("/ro/photo.txt");
    rename::RenamePlan plan = rename::PlanRenames(files, files, std::move(paths), "csv");
    app::PreviewNotes notes = app::NotePlan(plan, "csv", &access);
    app::PreviewDialog dialog(std::move(plan), std::move(notes), nullptr, &files);
    QCOMPARE(Shown(*dialog.Model()),
             QStringList{QStringLiteral("/ro/photo.txt | photo.csv | the folder does not let you "
                                        "rename files in it; holds a JPEG image")});
    QCOMPARE(dialog.Counts()->text(),
             QStringLiteral("New extension \"csv\": 1 file will be renamed, 0 unchanged, 0 will "
                            "fail, 1 with a warning"));
    dialog.CopyButton()->click();
    QCOMPARE(QApplication::clipboard()->text(),
             QStringLiteral("/ro/photo.txt\tphoto.csv\tthe folder does not let you rename files "
                            "in it; holds a JPEG image\n"));
  }

  // A file in a folder the user may not rename in: the preview warns of it
  // beside the failure it foresees, so that the counts no longer say one
  // will fail where two will.
  void aFolderThatDeniesRenamesIsWarnedOf() {
    QVERIFY(testsupport::WriteFile(m_files.filePath(QStringLiteral("a.txt")), "a"));
    QVERIFY(testsupport::WriteFile(m_files.filePath(QStringLiteral("c.txt")), "c"));
    QVERIFY(testsupport::WriteFile(m_files.filePath(QStringLiteral("c.csv")), "c"));
    fakes::FakeFolderAccess access;
    access.denied = {testsupport::PathBytes(m_files.path()) + "/"};
    app::Form1Options options = m_fixture.Options();
    options.folderAccess = &access;
    auto form = std::make_unique<app::Form1>(options);
    form->ListView1()->AddRow(PathOf(QStringLiteral("a.txt")));
    form->ListView1()->AddRow(PathOf(QStringLiteral("c.txt")));
    form->Text1()->SetText("csv");
    QStringList shown;
    QString counts;
    testsupport::WhenModalShows<app::PreviewDialog>([&](app::PreviewDialog& dialog) {
      shown = Shown(*dialog.Model());
      counts = dialog.Counts()->text();
    });
    form->PreviewNewNames();
    QCOMPARE(shown.size(), 2);
    QVERIFY2(shown[0].endsWith(
                 QStringLiteral("| a.csv | the folder does not let you rename files in it")),
             qPrintable(shown[0]));
    QCOMPARE(counts, QStringLiteral("New extension \"csv\": 1 file will be renamed, 0 unchanged, 1 "
                                    "will fail, 1 with a warning"));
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
