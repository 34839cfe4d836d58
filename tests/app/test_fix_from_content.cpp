// "Fix Extensions From Content": the dialog over fakes, and a real fix from
// the window's list menu on real files, then its undo.
#include <QAbstractItemModelTester>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QMenu>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app/fix_from_content.h"
#include "app/form1.h"
#include "fakes/fake_services.h"
#include "rename/content_fix_run.h"
#include "support/content_samples.h"
#include "support/modal_dialog.h"
#include "support/test_files.h"
#include "support/window_fixture.h"

using namespace tessaline;
using testsupport::Sample;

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

platform::PackedStrings Packed(const std::vector<std::string>& paths) {
  platform::PackedStrings packed;
  for (const std::string& path : paths) packed.Add(path);
  return packed;
}

// Every file below the folder with its bytes, sorted, for telling whether a
// tree is back as it was.
QStringList Tree(const QString& folder) {
  QStringList entries;
  QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (files.hasNext()) {
    const QString path = files.next();
    entries << QDir(folder).relativeFilePath(path) + QLatin1Char('=') +
                   QString::fromLatin1(testsupport::ReadAll(path).toHex());
  }
  entries.sort();
  return entries;
}

// As testsupport::WhenModalShows, but once the dialog has read every file
// and checked its plan: `act` runs with `ready` set then, or without it when
// that has not come in 10 s. Waiting inside `act` would not do: the dialog
// checks its plan in steps with turns of the event loop between them, `act`
// may come in one of those turns, and a wait there would keep the check from
// ever ending.
void WhenReady(std::function<void(app::ContentFixDialog&)> act, bool& ready) {
  auto* timer = new QTimer;
  timer->setInterval(10);
  auto* waited = new QElapsedTimer;
  waited->start();
  QObject::connect(timer, &QTimer::timeout, [timer, waited, act, &ready] {
    auto* dialog = qobject_cast<app::ContentFixDialog*>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible()) return;
    ready = dialog->Ready();
    if (!ready && !waited->hasExpired(10000)) return;
    timer->stop();
    timer->deleteLater();
    delete waited;
    QPointer<QDialog> guard(dialog);
    if (ready) act(*dialog);
    if (guard && guard->isVisible()) guard->reject();
  });
  timer->start();
}

}  // namespace

class TestFixFromContent : public QObject {
  Q_OBJECT

  testsupport::WindowFixture m_fixture;
  QTemporaryDir m_files;

  QString FilePath(const char* name) const { return m_files.filePath(QString::fromUtf8(name)); }
  std::string PathOf(const char* name) const { return testsupport::PathBytes(FilePath(name)); }

 private slots:
  void init() {
    QVERIFY(m_fixture.Reset());
    QDir(m_files.path()).removeRecursively();
    QVERIFY(QDir().mkpath(m_files.path()));
  }

  // Each file with what it holds, its new name and what stands in the way;
  // the filter, the counts and the copied text; nothing renamed.
  void theTableShowsWhatEachFileHolds() {
    fakes::FakeServices fake;
    const std::pair<const char*, Sample> files[] = {
        {"/d/photo.txt", Sample::Jpeg},  {"/d/letter.txt", Sample::PlainText},
        {"/d/noise.bin", Sample::Noise}, {"/d/locked.txt", Sample::Jpeg},
        {"/d/song.jpg", Sample::Mp3},    {"/d/song.mp3", Sample::Mp3},
        {"/d/scan", Sample::Pdf},
    };
    std::vector<std::string> paths;
    for (const auto& [path, sample] : files) {
      fake.files.AddFileWithContent(path, testsupport::SampleBytes(sample).toStdString());
      paths.push_back(path);
    }
    fake.files.FailOn(fakes::FakeFileSystem::Op::ReadStart, "/d/locked.txt",
                      platform::Failure(platform::kErrPermissionDenied, "Permission denied"));

    app::ContentFixDialog dialog(fake.services, fake.files, Packed(paths));
    QAbstractItemModelTester tester(dialog.Model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Fix Extensions From Content"));
    QVERIFY(!dialog.RenameButton()->isEnabled());
    QTRY_VERIFY(dialog.Ready());

    QCOMPARE(
        Shown(*dialog.Model()),
        (QStringList{
            QStringLiteral("/d/photo.txt | JPEG image | photo.jpg | "),
            QStringLiteral("/d/letter.txt | plain text document | letter.txt | unchanged"),
            QStringLiteral("/d/noise.bin |  | noise.bin | content not recognised"),
            QStringLiteral("/d/locked.txt |  | locked.txt | Permission denied"),
            QStringLiteral("/d/song.jpg | MP3 audio | song.mp3 | a file with this name exists"),
            QStringLiteral("/d/song.mp3 | MP3 audio | song.mp3 | unchanged"),
            QStringLiteral("/d/scan | PDF document | scan.pdf | "),
        }));
    QCOMPARE(dialog.Counts()->text(),
             QStringLiteral("2 files will be renamed, 3 unchanged, 2 will fail"));
    for (int column = 0; column < 4; ++column) {
      QCOMPARE(dialog.Model()->headerData(column, Qt::Horizontal).toString(),
               (QStringList{QStringLiteral("File"), QStringLiteral("Content"),
                            QStringLiteral("New Name"), QStringLiteral("Problem")}[column]));
    }
    // What fails stands out; what stays stays quiet; what moves reads plainly.
    const QAbstractItemModel& model = *dialog.Model();
    QVERIFY(!model.index(3, 3).data(Qt::DecorationRole).value<QIcon>().isNull());
    QVERIFY(model.index(4, 0).data(Qt::ForegroundRole).isValid());
    QVERIFY(model.index(1, 0).data(Qt::ForegroundRole).isValid());
    QVERIFY(!model.index(0, 0).data(Qt::ForegroundRole).isValid());
    QVERIFY(!model.index(0, 3).data(Qt::DecorationRole).isValid());
    QVERIFY(!dialog.Table()->horizontalHeader()->accessibleName().isEmpty());

    QVERIFY(dialog.RenameButton()->isEnabled());
    dialog.OnlyMisfits()->setChecked(true);
    QCOMPARE(dialog.Model()->rowCount(), 5);
    QVERIFY(!Shown(model).join(QLatin1Char('\n')).contains(QStringLiteral("letter.txt")));
    dialog.CopyButton()->click();
    QCOMPARE(QApplication::clipboard()->text().count(QLatin1Char('\n')), 5);
    QVERIFY(QApplication::clipboard()->text().startsWith(
        QStringLiteral("/d/photo.txt\tJPEG image\tphoto.jpg\t\n")));

    for (const auto& call : fake.files.calls) {
      QVERIFY(call.first != fakes::FakeFileSystem::Op::Rename);
    }
  }

  // As in Preview New Names: copied rows stay one line each whatever the
  // names hold, Tab reaches every control in reading order, each with a
  // name a screen reader can say, and Enter closes without renaming or
  // copying.
  void theKeyboardAndTheClipboardWorkAsInThePreview() {
    fakes::FakeServices fake;
    std::vector<std::string> paths;
    for (const std::string path : {"/d/tab\there.txt", "/d/caf\xe9.txt"}) {
      fake.files.AddFileWithContent(path, testsupport::SampleBytes(Sample::Jpeg).toStdString());
      paths.push_back(path);
    }
    app::ContentFixDialog dialog(fake.services, fake.files, Packed(paths));
    QTRY_VERIFY(dialog.Ready());
    dialog.CopyButton()->click();
    QCOMPARE(QApplication::clipboard()->text().split(QLatin1Char('\n'), Qt::SkipEmptyParts),
             (QStringList{QStringLiteral("$'/d/tab\\there.txt'\tJPEG image\t$'tab\\there.jpg'\t"),
                          QStringLiteral("$'/d/caf\\xe9.txt'\tJPEG image\t$'caf\\xe9.jpg'\t")}));

    QApplication::clipboard()->setText(QStringLiteral("the user's own"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.activateWindow();
    QTRY_VERIFY(dialog.Table()->hasFocus());
    QList<QWidget*> stops;
    stops << QApplication::focusWidget();
    for (int i = 0; i < 6; ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      stops << QApplication::focusWidget();
    }
    const QList<QWidget*> expected{dialog.Table(),      dialog.OnlyMisfits(), dialog.RenameButton(),
                                   dialog.CopyButton(), dialog.CloseButton(), dialog.Counts(),
                                   dialog.Table()};
    QCOMPARE(stops, expected);
    for (QWidget* stop : stops) {
      QVERIFY2(!stop->accessibleName().isEmpty(), stop->metaObject()->className());
    }
    QTRY_VERIFY(dialog.Table()->hasFocus());
    QTest::keyClick(dialog.Table(), Qt::Key_Return);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("the user's own"));
    QVERIFY(dialog.RowsToRename().empty());
  }

  // Closed before Rename, while the files are still read or after: nothing
  // on disk changes and no run is recorded.
  void closingRenamesNothing_data() {
    QTest::addColumn<bool>("waitUntilReady");
    QTest::newRow("close/while reading") << false;
    QTest::newRow("close/when ready") << true;
  }
  void closingRenamesNothing() {
    QFETCH(bool, waitUntilReady);
    QVERIFY(testsupport::WriteFile(FilePath("photo.txt"), testsupport::SampleBytes(Sample::Jpeg)));
    const QStringList before = Tree(m_files.path());
    auto form = std::make_unique<app::Form1>(m_fixture.Options());
    form->ListView1()->AddRow(PathOf("photo.txt"));
    bool shown = false;
    const auto close = [&](app::ContentFixDialog& dialog) {
      shown = true;
      QTest::keyClick(dialog.Table(), Qt::Key_Escape);
    };
    bool readyWhenClosed = false;
    if (waitUntilReady) {
      WhenReady(close, readyWhenClosed);
    } else {
      testsupport::WhenModalShows<app::ContentFixDialog>(close);
    }
    form->FixExtensionsFromContent();
    QVERIFY(shown);
    QCOMPARE(readyWhenClosed, waitUntilReady);
    QCOMPARE(Tree(m_files.path()), before);
    QVERIFY(QDir(QString::fromStdString(m_fixture.JournalFolder())).isEmpty());
    QVERIFY(m_fixture.dialogs.messages.empty());
  }

  void anEmptyListSaysSo() {
    auto form = std::make_unique<app::Form1>(m_fixture.Options());
    bool opened = false;
    testsupport::WhenModalShows<app::ContentFixDialog>(
        [&](app::ContentFixDialog&) { opened = true; }, form.get());
    form->FixExtensionsFromContent();
    QVERIFY(!opened);
    QCOMPARE(m_fixture.dialogs.messages.size(), std::size_t(1));
    QCOMPARE(m_fixture.dialogs.messages[0].text, std::string("No files added."));
  }

  // From the list's menu: the rows shown are renamed to the names shown,
  // only the lying files move, a taken name is reported and not overwritten,
  // the rows keep their paths, and Ctrl+Z puts every file back.
  void aFixFromTheListMenuRenamesTheLyingFilesAndIsUndone_data() {
    QTest::addColumn<bool>("onlyMisfits");
    QTest::newRow("rows/all shown") << false;
    QTest::newRow("rows/only the misfits shown") << true;
  }
  void aFixFromTheListMenuRenamesTheLyingFilesAndIsUndone() {
    QFETCH(bool, onlyMisfits);
    const std::pair<const char*, Sample> files[] = {
        {"photo.txt", Sample::Jpeg},   {"scan", Sample::Pdf},
        {"chart.png", Sample::Png},    {"notes.md", Sample::Markdown},
        {"table.csv", Sample::Csv},    {"build.txt", Sample::ShellScript},
        {"noise.bin", Sample::Noise},  {"empty.dat", Sample::Empty},
        {"song.jpg", Sample::Mp3},     {"song.mp3", Sample::Mp3},
        {"sub/clip.txt", Sample::Mp4}, {"sub/report.docx", Sample::WordDocument},
    };
    std::vector<std::string> rows;
    for (const auto& [name, sample] : files) {
      QVERIFY(testsupport::WriteFile(FilePath(name), testsupport::SampleBytes(sample)));
      rows.push_back(PathOf(name));
    }
    const QStringList before = Tree(m_files.path());

    auto form = std::make_unique<app::Form1>(m_fixture.Options());
    form->show();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    for (const std::string& row : rows) form->ListView1()->AddRow(row);

    QStringList entries;
    QStringList shown;
    bool ready = false;
    bool changedBeforeRename = true;
    WhenReady(
        [&](app::ContentFixDialog& dialog) {
          if (onlyMisfits) dialog.OnlyMisfits()->setChecked(true);
          shown = Shown(*dialog.Model());
          changedBeforeRename = Tree(m_files.path()) != before;
          dialog.RenameButton()->click();
        },
        ready);
    QTimer::singleShot(0, this, [&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (!menu) return;
      for (const QAction* action : menu->actions()) entries << action->text();
      menu->hide();
      form->FixExtensionsFromContentAction()->trigger();
    });
    QWidget* viewport = form->ListView1()->viewport();
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 20),
                            viewport->mapToGlobal(QPoint(20, 20)));
    QApplication::sendEvent(viewport, &event);
    QVERIFY(entries.contains(QStringLiteral("Fix Extensions From Content…")));
    QTRY_VERIFY(ready);
    QVERIFY(!changedBeforeRename);
    QCOMPARE(shown.size(), onlyMisfits ? 6 : 12);

    // Only the files whose name lies moved; the one whose new name was taken
    // was reported once, and neither it nor the file with that name changed.
    QStringList moved = before;
    for (QString& entry : moved) {
      for (const auto& [from, to] :
           {std::pair{"photo.txt=", "photo.jpg="}, std::pair{"scan=", "scan.pdf="},
            std::pair{"sub/clip.txt=", "sub/clip.mp4="}}) {
        if (entry.startsWith(QString::fromUtf8(from))) {
          entry = QString::fromUtf8(to) + entry.mid(qsizetype(std::strlen(from)));
        }
      }
    }
    moved.sort();
    QCOMPARE(Tree(m_files.path()), moved);
    const std::vector<std::string> reports = m_fixture.dialogs.ErrorReports();
    QCOMPARE(reports.size(), std::size_t(1));
    QCOMPARE(reports[0], fakes::FakeServices::Report(
                             "File exists", std::string(rename::kContentFixLocation), 324));
    QCOMPARE(m_fixture.dialogs.messages.back().text, std::string("Done."));
    QCOMPARE(form->ListView1()->RowCount(), rows.size());
    QCOMPARE(form->ListView1()->RowText(1), rows[0]);
    QCOMPARE(form->ProgressBar1()->Text(), std::string("Progress Bar"));

    m_fixture.dialogs.messageAnswers.push_back(platform::MessageAnswer::Yes);
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    form->ListView1()->setFocus();
    QTest::keyClick(form->ListView1(), Qt::Key_Z, Qt::ControlModifier);
    // The question names the fix by when it was made, then where.
    const std::string question =
        m_fixture.dialogs.messages[m_fixture.dialogs.messages.size() - 2].text;
    QVERIFY2(question.starts_with("Undo the run of ") &&
                 question.ends_with(" in " + testsupport::PathBytes(m_files.path()) +
                                    ": 3 files go back?"),
             question.c_str());
    QCOMPARE(m_fixture.dialogs.messages.back().text, std::string("Done."));
    QCOMPARE(Tree(m_files.path()), before);
  }
};

QTEST_MAIN(TestFixFromContent)
#include "test_fix_from_content.moc"
