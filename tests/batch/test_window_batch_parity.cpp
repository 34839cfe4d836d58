// The window's run and the batch mode over the same tree on a real disk:
// where neither has a clash to settle, they must rename the same files and
// fail the same rows.
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

#include "batch/batch_run.h"
#include "fakes/fake_services.h"
#include "platform/posix/posix_file_system.h"
#include "rename/new_name.h"
#include "rename/rename_run.h"
#include "support/test_files.h"

using namespace tessaline;
using Lines = std::vector<std::string>;

// Lets QTest data columns and QFETCH carry a vector of strings.
Q_DECLARE_METATYPE(Lines)

namespace {

// Keeps only the paths the batch reports as failed, in the order they are reported; the other
// notices are dropped.
class FailedPaths : public batch::BatchObserver {
 public:
  Lines failed;
  void WouldRename(const std::string&, const std::string&) override {}
  void Failed(const std::string& path, const std::string&) override { failed.push_back(path); }
  void Skipped(const std::string&, const std::string&) override {}
  void Progress(std::size_t, std::size_t) override {}
};

// A copy of the tree in a folder of its own, and what became of it.
struct Tree {
  // Each Tree owns a fresh folder, so the window's run and the batch run never touch each other's
  // files; QTemporaryDir deletes it when the Tree goes.
  QTemporaryDir dir;

  // Writes one byte per name; a failed write fails the test through QVERIFY and stops the loop
  // there.
  explicit Tree(const Lines& present) {
    for (const std::string& name : present) {
      QVERIFY(testsupport::WriteFile(dir.filePath(QString::fromStdString(name)), "x"));
    }
  }
  std::string Path(const std::string& name) const {
    return testsupport::PathBytes(dir.filePath(QString::fromStdString(name)));
  }
  Lines Paths(const Lines& names) const {
    Lines paths;
    for (const std::string& name : names) paths.push_back(Path(name));
    return paths;
  }
  // Hidden files are listed too, so dot names such as .profile count, and the sort makes two trees
  // comparable whatever order the disk lists them in.
  Lines Names() const {
    Lines names;
    for (const QString& name : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden))
      names.push_back(name.toStdString());
    std::sort(names.begin(), names.end());
    return names;
  }
  // Cuts the folder path and the slash after it: with a folder of "/tmp/t", the path
  // "/tmp/t/a.txt" gives "a.txt". The path must lie in this folder.
  std::string Relative(const std::string& path) const {
    return path.substr(testsupport::PathBytes(dir.path()).size() + 1);
  }
};

// The window's run over `listed`, and the rows it reported, found by the
// yield each report follows.
Lines RunWindow(const Tree& tree, const Lines& listed, const std::string& newExtension) {
  fakes::FakeServices fake;
  platform::posix::PosixFileSystem disk;
  // The real disk serves as both file services, while dialogs, event loop and list stay fake so
  // the run's reports can be caught.
  platform::Services services = fakes::With(fake.services, disk, disk, fake.list);
  for (const std::string& path : tree.Paths(listed)) fake.list.AddRow(path);
  fake.newExtension.text = newExtension;
  std::size_t row = 0;
  // Yield numbers start at 1, so after the first row's yield `row` is 1 and rows[row - 1] names
  // that row.
  fake.eventLoop.onYield = [&](std::size_t yield) { row = yield; };
  Lines failed;
  fake.dialogs.onMessage = [&](const fakes::FakeDialogs::Message& message) {
    // Only exclamation messages are error reports; any other message is not counted as a failure.
    if (message.icon == platform::MessageIcon::Exclamation) {
      failed.push_back(tree.Relative(fake.list.rows[row - 1]));
    }
  };
  rename::RenameRun(services).Start();
  return failed;
}

Lines RunBatch(const Tree& tree, const Lines& listed, const std::string& newExtension) {
  fakes::FakeServices fake;
  platform::posix::PosixFileSystem disk;
  platform::Services services = fakes::With(fake.services, disk, disk, fake.list);
  batch::BatchRequest request;
  request.newExtension = newExtension;
  // The batch gets the same full paths that fill the window's list.
  request.paths = tree.Paths(listed);
  FailedPaths observer;
  batch::RunBatch(services, request, observer);
  Lines failed;
  for (const std::string& path : observer.failed) failed.push_back(tree.Relative(path));
  return failed;
}

// Appends file0.txt to file37.txt, so Many({"a.TXT", "a.txt"}) holds 40 names.
Lines Many(const Lines& names) {
  Lines many = names;
  for (int i = 0; i < 38; ++i) many.push_back("file" + std::to_string(i) + ".txt");
  return many;
}

}  // namespace

class TestWindowBatchParity : public QObject {
  Q_OBJECT

 private slots:
  void sameRenamesAndSameFailures_data() {
    QTest::addColumn<Lines>("present");
    QTest::addColumn<Lines>("listed");
    QTest::addColumn<QString>("newExtension");
    QTest::addColumn<Lines>("failed");
    // longStem + ".t" is 252 bytes; with "longer" the new name is 257 bytes, past the 255-byte
    // name limit common to POSIX file systems, while "b.t" to "b.longer" still succeeds.
    const std::string longStem(250, 's');
    QTest::newRow("renamed/extensions of every kind")
        << Lines{"a.txt", "archive.tar.gz", "README", ".profile", "v1.2.notes"}
        << Lines{"a.txt", "archive.tar.gz", "README", ".profile", "v1.2.notes"}
        << QStringLiteral("csv") << Lines{};
    QTest::newRow("renamed/a leading dot gives two")
        << Lines{"a.txt"} << Lines{"a.txt"} << QStringLiteral(".csv") << Lines{};
    QTest::newRow("unchanged/already the new extension")
        << Lines{"a.csv", "b.txt"} << Lines{"a.csv", "b.txt"} << QStringLiteral("csv") << Lines{};
    QTest::newRow("fails/missing file")
        << Lines{"b.txt"} << Lines{"a.txt", "b.txt"} << QStringLiteral("csv") << Lines{"a.txt"};
    // a.csv is present but not listed, so a.txt's new name is held by a file that neither run
    // moves.
    QTest::newRow("fails/new name taken by a file not listed")
        << Lines{"a.txt", "a.csv", "b.txt"} << Lines{"a.txt", "b.txt"} << QStringLiteral("csv")
        << Lines{"a.txt"};
    QTest::newRow("fails/extension holding a separator")
        << Lines{"a.txt"} << Lines{"a.txt"} << QStringLiteral("c/sv") << Lines{"a.txt"};
    QTest::newRow("fails/new name too long")
        << Lines{longStem + ".t", "b.t"} << Lines{longStem + ".t", "b.t"}
        << QStringLiteral("longer") << Lines{longStem + ".t"};
    // A disk that keeps letter case: a.TXT and a.txt are two files.
    QTest::newRow("case/2 files, new name differs only in case")
        << Lines{"a.TXT", "a.txt"} << Lines{"a.TXT"} << QStringLiteral("txt") << Lines{"a.TXT"};
    QTest::newRow("case/40 files, new name differs only in case")
        << Many({"a.TXT", "a.txt"}) << Many({"a.TXT"}) << QStringLiteral("txt") << Lines{"a.TXT"};
    QTest::newRow("case/40 files, case change alone")
        << Many({"b.TXT"}) << Many({"b.TXT"}) << QStringLiteral("txt") << Lines{};
  }

  void sameRenamesAndSameFailures() {
    QFETCH(Lines, present);
    QFETCH(Lines, listed);
    QFETCH(QString, newExtension);
    QFETCH(Lines, failed);
    // Two copies of the same starting tree, one for each run.
    const Tree byWindow(present);
    const Tree byBatch(present);

    QCOMPARE(RunWindow(byWindow, listed, newExtension.toStdString()), failed);
    QCOMPARE(RunBatch(byBatch, listed, newExtension.toStdString()), failed);
    // Both runs must leave the same set of file names behind.
    QCOMPARE(byBatch.Names(), byWindow.Names());
    const Lines names = byWindow.Names();
    // Every listed name that did not fail must have its new name on disk; if it does not, the
    // missing target is printed.
    for (const std::string& name : listed) {
      if (std::find(failed.begin(), failed.end(), name) != failed.end()) continue;
      const std::string target = rename::ReplaceExtension(name, newExtension.toStdString());
      QVERIFY2(std::find(names.begin(), names.end(), target) != names.end(), target.c_str());
    }
  }
};

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestWindowBatchParity)
#include "test_window_batch_parity.moc"
