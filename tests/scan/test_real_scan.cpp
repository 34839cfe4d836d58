// The walk and the command on the real file system, in a temporary folder:
// the platform's attribute words, names and links meet the scan's rules.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

#include "fakes/fake_services.h"
#include "platform/posix/posix_file_system.h"
#include "scan/add_all_command.h"
#include "scan/add_folder.h"

using namespace tessaline;
using Rows = std::vector<std::string>;

class TestRealScan : public QObject {
  Q_OBJECT

  QTemporaryDir m_temp;
  std::string m_root;
  platform::posix::PosixFileSystem m_files;
  fakes::FakeServices m_fake;
  platform::Services m_services = fakes::With(m_fake.services, m_files, m_files, m_fake.list);

  std::string At(const std::string& relative) const { return m_root + "/" + relative; }

  void MakeFile(const std::string& relative, mode_t mode = 0644) {
    const int fd = ::open(At(relative).c_str(), O_CREAT | O_WRONLY | O_TRUNC, mode);
    QVERIFY(fd >= 0);
    ::close(fd);
    QCOMPARE(::chmod(At(relative).c_str(), mode), 0);
  }
  void MakeFolder(const std::string& relative) { QCOMPARE(::mkdir(At(relative).c_str(), 0755), 0); }
  void MakeLink(const std::string& relative, const std::string& target) {
    QCOMPARE(::symlink(target.c_str(), At(relative).c_str()), 0);
  }

 private slots:
  // top
  // |- a.txt  README  ~lock.txt  .hidden.txt  .kept.txt (read-only)
  // |- bad<0xff>.txt  fifo.txt  broken.txt -> nowhere  alias.txt -> a.txt
  // |- one/    b.txt, loop -> .. (back to top), self -> . (itself)
  // |  `- two/ c.txt, up -> ../.. (back to top)
  // |- .config/  d.txt
  // |- odd<0xff>/  e.txt
  // |- spoof?.txt  spoof<0xff>.txt   (a real "?" beside a name that is not UTF-8)
  // |- current -> one              (a second way to a folder of the tree)
  // `- elsewhere -> ../outside   (a folder outside the tree)
  void initTestCase() {
    QVERIFY(m_temp.isValid());
    m_root = QFile::encodeName(m_temp.path()).toStdString();
    MakeFolder("top");
    MakeFile("top/a.txt");
    MakeFile("top/README");
    MakeFile("top/~lock.txt");
    MakeFile("top/.hidden.txt");
    MakeFile("top/.kept.txt", 0444);
    MakeFile("top/bad\xff.txt");
    QCOMPARE(::mkfifo(At("top/fifo.txt").c_str(), 0644), 0);
    MakeLink("top/broken.txt", "nowhere");
    MakeLink("top/alias.txt", "a.txt");
    MakeFolder("top/one");
    MakeFile("top/one/b.txt");
    MakeLink("top/one/loop", "..");
    MakeLink("top/one/self", ".");
    MakeFolder("top/one/two");
    MakeFile("top/one/two/c.txt");
    MakeLink("top/one/two/up", "../..");
    MakeFolder("top/.config");
    MakeFile("top/.config/d.txt");
    MakeFolder("top/odd\xff");
    MakeFile("top/odd\xff/e.txt");
    MakeFolder("outside");
    MakeFile("outside/f.txt");
    MakeLink("top/elsewhere", "../outside");
    MakeFile("top/spoof?.txt");
    MakeFile("top/spoof\xff.txt");
    MakeLink("top/current", "one");
  }

  // Permissions deny nothing to root, so this only says something when the
  // tests run as an ordinary user.
  void deniedFoldersAddNothingAndShowNothing() {
    if (::geteuid() == 0) QSKIP("permissions deny nothing to root");
    MakeFolder("guarded");
    MakeFolder("guarded/open");
    MakeFile("guarded/open/a.txt");
    MakeFolder("guarded/shut");
    MakeFile("guarded/shut/b.txt");
    MakeFolder("guarded/shut/inner");
    QCOMPARE(::chmod(At("guarded/shut").c_str(), 0), 0);

    std::vector<std::string> folders{At("guarded/")};
    scan::GetSubDirectories2016(m_services, folders, true);
    QCOMPARE(folders, (std::vector<std::string>{At("guarded/"), At("guarded/open/")}));

    m_fake.dialogs.inputResults = {"*", "*"};
    m_fake.dialogs.browseResults = {At("guarded"), At("guarded/shut")};
    scan::AddAllFilesInFolder(m_services);
    scan::AddAllFilesInFolder(m_services);
    QCOMPARE(m_fake.list.rows, Rows{At("guarded/open/a.txt")});
    QVERIFY(m_fake.dialogs.messages.empty());
    QCOMPARE(::chmod(At("guarded/shut").c_str(), 0755), 0);
  }

  void cleanupTestCase() {
    ::unlink(At("top/bad\xff.txt").c_str());
    ::unlink(At("top/spoof\xff.txt").c_str());
    ::unlink(At("top/odd\xff/e.txt").c_str());
    ::rmdir(At("top/odd\xff").c_str());
  }

  void init() {
    m_fake.eventLoop.yields = 0;
    m_fake.eventLoop.onYield = nullptr;
    m_fake.list.rows.clear();
    m_fake.dialogs.messages.clear();
    m_fake.settings.values.clear();
  }

  // Links back into the tree, a second way to a folder of the tree and a link
  // out of it are left out; the folder whose name begins with a dot (a
  // program's own state) is left out with its files, and so is the folder
  // whose name is not UTF-8. Sub-folders come in name order.
  void walkLeavesOutLoopsLinksAndUnrepresentableNames() {
    std::vector<std::string> folders{At("top/")};
    scan::GetSubDirectories2016(m_services, folders, true);
    QCOMPARE(folders, (std::vector<std::string>{At("top/"), At("top/one/"), At("top/one/two/")}));
    QVERIFY(m_fake.dialogs.messages.empty());
  }

  // The dot-folder chosen itself is walked; asked to, the walk takes the
  // dot-folders below its folders too.
  void aDotFolderIsWalkedWhenChosenOrAskedFor() {
    std::vector<std::string> chosen{At("top/.config/")};
    scan::GetSubDirectories2016(m_services, chosen, true);
    QCOMPARE(chosen, std::vector<std::string>{At("top/.config/")});
    m_fake.dialogs.inputResults.push_back("*");
    m_fake.dialogs.browseResults.push_back(At("top/.config"));
    scan::AddAllFilesInFolder(m_services);
    QCOMPARE(m_fake.list.rows, Rows{At("top/.config/d.txt")});

    std::vector<std::string> all{At("top/")};
    scan::GetSubDirectories2016(m_services, all, true,
                                scan::WalkOptions{.hiddenSystemFolders = true});
    QCOMPARE(all, (std::vector<std::string>{At("top/"), At("top/.config/"), At("top/one/"),
                                            At("top/one/two/")}));
  }

  void commandAddsWhatTheRulesLet_data() {
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QStringList>("relative");
    QTest::newRow("every") << QStringLiteral("*")
                           << QStringList{QStringLiteral("top/.kept.txt"),
                                          QStringLiteral("top/a.txt"),
                                          QStringLiteral("top/alias.txt"),
                                          QStringLiteral("top/README"),
                                          QStringLiteral("top/spoof?.txt"),
                                          QStringLiteral("top/one/b.txt"),
                                          QStringLiteral("top/one/two/c.txt")};
    QTest::newRow("txt") << QStringLiteral("txt")
                         << QStringList{QStringLiteral("top/.kept.txt"),
                                        QStringLiteral("top/a.txt"),
                                        QStringLiteral("top/alias.txt"),
                                        QStringLiteral("top/spoof?.txt"),
                                        QStringLiteral("top/one/b.txt"),
                                        QStringLiteral("top/one/two/c.txt")};
  }

  // The rows, in order: each folder's files by name, folder by folder, level
  // by level; the name that is not UTF-8 never stands for its "?" twin.
  void commandAddsWhatTheRulesLet() {
    QFETCH(QString, extension);
    QFETCH(QStringList, relative);
    m_fake.dialogs.inputResults.push_back(extension.toStdString());
    m_fake.dialogs.browseResults.push_back(At("top"));
    scan::AddAllFilesInFolder(m_services);

    Rows expected;
    for (const QString& path : relative) expected.push_back(At(path.toStdString()));
    QCOMPARE(m_fake.list.rows, expected);
    QVERIFY(m_fake.dialogs.messages.empty());
    QCOMPARE(m_fake.pointer.value, platform::kPointerDefault);
  }

  // linked
  // |- a/      shortcut -> ../b/deep   (met in a cousin's listing first)
  // |- b/      c/far/z.txt, deep/x.txt, deep/inner/y.txt
  // `- jump -> b/c/far                 (met two levels above its folder)
  // Each folder is walked and listed under its own path; the links' copies
  // are left out.
  void linkMetBeforeItsFolderGivesWayToTheRealPath() {
    MakeFolder("linked");
    MakeFolder("linked/a");
    MakeFolder("linked/b");
    MakeFolder("linked/b/c");
    MakeFolder("linked/b/c/far");
    MakeFile("linked/b/c/far/z.txt");
    MakeFolder("linked/b/deep");
    MakeFile("linked/b/deep/x.txt");
    MakeFolder("linked/b/deep/inner");
    MakeFile("linked/b/deep/inner/y.txt");
    MakeLink("linked/a/shortcut", "../b/deep");
    MakeLink("linked/jump", "b/c/far");

    std::vector<std::string> folders{At("linked/")};
    scan::GetSubDirectories2016(m_services, folders, true);
    QCOMPARE(folders,
             (std::vector<std::string>{At("linked/"), At("linked/a/"), At("linked/b/"),
                                       At("linked/b/c/"), At("linked/b/deep/"),
                                       At("linked/b/c/far/"), At("linked/b/deep/inner/")}));

    m_fake.dialogs.inputResults.push_back("txt");
    m_fake.dialogs.browseResults.push_back(At("linked"));
    scan::AddAllFilesInFolder(m_services);
    QCOMPARE(m_fake.list.rows, (Rows{At("linked/b/deep/x.txt"), At("linked/b/c/far/z.txt"),
                                     At("linked/b/deep/inner/y.txt")}));
    QVERIFY(m_fake.dialogs.messages.empty());
  }

  // moving/outer/top/a/b/c, walked from top. The walk looks at folders
  // from one it holds open, and "outer" moves away during a yield: from
  // then on no test may find anything at the old paths, so the walk gives
  // back the seed alone, whichever yield the move comes at after the seed
  // was listed and before the walk takes in what it found below it.
  void ancestorMovedDuringAYieldIsSeenMoved() {
    for (const char* folder : {"moving", "moving/outer", "moving/outer/top", "moving/outer/top/a",
                               "moving/outer/top/a/b", "moving/outer/top/a/b/c"}) {
      MakeFolder(folder);
    }
    const std::string seed = At("moving/outer/top/");
    std::vector<std::string> folders{seed};
    scan::GetSubDirectories2016(m_services, folders, true);
    QCOMPARE(folders.size(), std::size_t{4});
    const std::size_t yields = m_fake.eventLoop.yields;
    // The seed's own listing yields twice: for itself and its sub-folder;
    // the last pass yields once for each folder it takes in.
    const std::size_t firstAfterSeed = 3;
    const std::size_t lastBeforeTakingIn = yields - (folders.size() - 1);

    for (std::size_t at = firstAfterSeed; at <= lastBeforeTakingIn; ++at) {
      m_fake.eventLoop.yields = 0;
      m_fake.eventLoop.onYield = [&](std::size_t yield) {
        if (yield == at)
          QCOMPARE(::rename(At("moving/outer").c_str(), At("moving/moved").c_str()), 0);
      };
      folders = {seed};
      scan::GetSubDirectories2016(m_services, folders, true);
      QCOMPARE(::rename(At("moving/moved").c_str(), At("moving/outer").c_str()), 0);
      QVERIFY2(folders == std::vector<std::string>{seed},
               qPrintable(QStringLiteral("moved at yield %1").arg(at)));
    }
  }

  // Twenty-two folders, each linking twice to the next: followed blindly the
  // links make 2^22 paths; each folder is walked once.
  void linksThatFanOutAreWalkedOnce() {
    std::string relative = "fan";
    MakeFolder(relative);
    for (int level = 0; level < 22; ++level) {
      MakeFolder(relative + "/next");
      MakeLink(relative + "/link-1", "next");
      MakeLink(relative + "/link-2", "next");
      relative += "/next";
    }
    MakeFile(relative + "/end.txt");
    m_fake.dialogs.inputResults.push_back("*");
    m_fake.dialogs.browseResults.push_back(At("fan"));
    scan::AddAllFilesInFolder(m_services);
    QCOMPARE(m_fake.list.rows, Rows{At(relative + "/end.txt")});
  }

  // A chain deeper than any real tree: every level is found, and the deepest
  // file is listed.
  void deepChainIsWalkedToTheBottom() {
    std::string relative = "chain";
    MakeFolder(relative);
    for (int level = 0; level < 300; ++level) {
      relative += "/d";
      MakeFolder(relative);
    }
    MakeFile(relative + "/bottom.txt");
    std::vector<std::string> folders{At("chain/")};
    scan::GetSubDirectories2016(m_services, folders, true);
    QCOMPARE(folders.size(), std::size_t{301});
    QCOMPARE(folders.back(), At(relative + "/"));
    m_fake.dialogs.inputResults.push_back("txt");
    m_fake.dialogs.browseResults.push_back(At("chain"));
    scan::AddAllFilesInFolder(m_services);
    QCOMPARE(m_fake.list.rows, Rows{At(relative + "/bottom.txt")});
  }
};

QTEST_GUILESS_MAIN(TestRealScan)
#include "test_real_scan.moc"
