// The real file system's attribute words, folder facts, listings and
// wildcard matching, against folders built in a temporary directory.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QTemporaryDir>

#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include "support/test_files.h"

#include "platform/failure.h"
#include "platform/narrow_code.h"
#include "platform/posix/posix_file_system.h"
#include "platform/posix/posix_journal_store.h"
#include "platform/posix/wildcard_match.h"

using namespace tessaline;
using Names = std::vector<std::string>;

Q_DECLARE_METATYPE(std::string)

namespace {

constexpr int kDir = platform::kAttrDirectory;
constexpr int kArchive = platform::kAttrArchive;
constexpr int kHidden = platform::kAttrHidden;
constexpr int kSystem = platform::kAttrSystem;
constexpr int kReadOnly = platform::kAttrReadOnly;
constexpr int kAlias = platform::kAttrAlias;

Names Sorted(Names names) {
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

class TestPosixFileSystem : public QObject {
  Q_OBJECT

  QTemporaryDir m_temp;
  std::string m_root;
  platform::posix::PosixFileSystem m_files;

  std::string At(const std::string& relative) const { return m_root + "/" + relative; }

  Names Listed(const std::string& folder, const std::string& pattern) {
    Names names;
    m_files.ListOpenableFiles(
        folder, pattern,
        [&](const std::string& name, platform::AttributeBounds) { names.push_back(name); });
    return names;
  }

  void MakeFile(const std::string& relative, mode_t mode = 0644) {
    const int fd = ::open(At(relative).c_str(), O_CREAT | O_WRONLY | O_TRUNC, mode);
    QVERIFY2(fd >= 0, std::strerror(errno));
    ::close(fd);
    QCOMPARE(::chmod(At(relative).c_str(), mode), 0);
  }
  void MakeFolder(const std::string& relative, mode_t mode = 0755) {
    QCOMPARE(::mkdir(At(relative).c_str(), 0755), 0);
    QCOMPARE(::chmod(At(relative).c_str(), mode), 0);
  }
  void MakeLink(const std::string& relative, const std::string& target) {
    QCOMPARE(::symlink(target.c_str(), At(relative).c_str()), 0);
  }
  void MakeSocket(const std::string& relative) {
    const std::string path = At(relative);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    QVERIFY(path.size() < sizeof address.sun_path);
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    QVERIFY(fd >= 0);
    QCOMPARE(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
  }

  // Every kind of entry the attribute word and the listings must tell apart.
  void BuildZoo() {
    MakeFile("plain.txt");
    MakeFile("readonly.txt", 0444);
    MakeFile(".hidden.txt");
    MakeFile(".hidden-readonly.txt", 0444);
    MakeFile("no-dot");
    MakeFile("bad\xff.txt");
    MakeFolder("folder");
    MakeFolder(".hidden-folder");
    MakeFolder("readonly-folder", 0555);
    MakeLink("link-to-file", "plain.txt");
    MakeLink("link-to-folder", "folder");
    MakeLink(".hidden-link-to-folder", "folder");
    MakeLink("broken-link", "nowhere");
    QCOMPARE(::mkfifo(At("fifo").c_str(), 0644), 0);
    MakeSocket("socket");
    // A name that is not UTF-8 beside the name it is shown as.
    MakeFolder("twins");
    MakeFile("twins/real?.txt");
    MakeFile("twins/real\xff.txt");
    MakeLink("twins/link\xff.txt", "real?.txt");
  }

 private slots:
  void initTestCase() {
    QVERIFY(m_temp.isValid());
    m_root = QFile::encodeName(m_temp.path()).toStdString();
    BuildZoo();
  }

  // Qt cannot name a file whose name is not UTF-8, so it could not remove it.
  void cleanupTestCase() {
    ::unlink(At("bad\xff.txt").c_str());
    ::chmod(At("readonly-folder").c_str(), 0755);
    ::unlink(At("twins/real\xff.txt").c_str());
    ::unlink(At("twins/link\xff.txt").c_str());
    ::unlink(At("kinds/odd\xff.txt").c_str());
  }

  void attributeWord_data() {
    QTest::addColumn<std::string>("entry");
    QTest::addColumn<int>("word");
    QTest::newRow("file/plain") << std::string("plain.txt") << kArchive;
    QTest::newRow("file/read-only") << std::string("readonly.txt") << kArchive + kReadOnly;
    QTest::newRow("file/hidden") << std::string(".hidden.txt") << kArchive + kHidden;
    QTest::newRow("file/hidden-read-only")
        << std::string(".hidden-readonly.txt") << kArchive + kHidden + kReadOnly;
    QTest::newRow("file/fifo") << std::string("fifo") << kArchive;
    QTest::newRow("file/socket") << std::string("socket") << kArchive;
    QTest::newRow("folder/plain") << std::string("folder") << kDir;
    QTest::newRow("folder/trailing-separator") << std::string("folder/") << kDir;
    // A folder whose name begins with a dot holds a program's own state: a
    // hidden system folder, which a walk passes over.
    QTest::newRow("folder/hidden") << std::string(".hidden-folder") << kDir + kHidden + kSystem;
    QTest::newRow("folder/read-only") << std::string("readonly-folder") << kDir + kReadOnly;
    QTest::newRow("folder/dot") << std::string("folder/.") << kDir;
    QTest::newRow("folder/dot-dot") << std::string("folder/..") << kDir;
    QTest::newRow("link/to-file") << std::string("link-to-file") << kArchive + kAlias;
    QTest::newRow("link/to-folder") << std::string("link-to-folder") << kDir + kAlias;
    QTest::newRow("link/to-folder-trailing-separator")
        << std::string("link-to-folder/") << kDir + kAlias;
    QTest::newRow("link/hidden-to-folder")
        << std::string(".hidden-link-to-folder") << kDir + kAlias + kHidden + kSystem;
    QTest::newRow("link/broken") << std::string("broken-link") << kArchive + kAlias;
  }

  void attributeWord() {
    QFETCH(std::string, entry);
    QFETCH(int, word);
    QCOMPARE(m_files.Attributes(At(entry)), word);
  }

  void rootHasNoName() { QCOMPARE(m_files.Attributes("/"), kDir); }

  // Its permissions add nothing to a dot-folder's word: a read-only one
  // (a snapshot folder, say) is passed over as well.
  void aReadOnlyDotFolderIsStillAHiddenSystemFolder() {
    QTemporaryDir dir;
    const std::string path =
        QFile::encodeName(dir.filePath(QStringLiteral(".snapshot"))).toStdString();
    QCOMPARE(::mkdir(path.c_str(), 0555), 0);
    QCOMPARE(m_files.Attributes(path), kDir + kHidden + kSystem);
    QCOMPARE(m_files.GetFolder(path + "/").attributes, kDir + kHidden + kSystem);
    QCOMPARE(::chmod(path.c_str(), 0755), 0);
  }

  void attributesOfAMissingPathFail_data() {
    QTest::addColumn<std::string>("entry");
    QTest::addColumn<int>("number");
    QTest::newRow("missing/name") << std::string("missing") << platform::kErrPathNotFound;
    QTest::newRow("missing/below-a-file")
        << std::string("plain.txt/x") << platform::kErrPathNotFound;
    QTest::newRow("bad/too-long") << std::string(5000, 'x') << platform::kErrOther;
  }

  void attributesOfAMissingPathFail() {
    QFETCH(std::string, entry);
    QFETCH(int, number);
    try {
      m_files.Attributes(At(entry));
      QFAIL("no failure");
    } catch (const platform::Failure& failure) {
      QCOMPARE(failure.Number(), number);
      QVERIFY(!failure.Description().empty());
    }
  }

  void openableMeansAnExistingRegularFile_data() {
    QTest::addColumn<std::string>("entry");
    QTest::addColumn<bool>("openable");
    QTest::newRow("yes/plain") << std::string("plain.txt") << true;
    QTest::newRow("yes/read-only") << std::string("readonly.txt") << true;
    QTest::newRow("yes/link-to-file") << std::string("link-to-file") << true;
    QTest::newRow("no/folder") << std::string("folder") << false;
    QTest::newRow("no/link-to-folder") << std::string("link-to-folder") << false;
    QTest::newRow("no/broken-link") << std::string("broken-link") << false;
    QTest::newRow("no/fifo") << std::string("fifo") << false;
    QTest::newRow("no/socket") << std::string("socket") << false;
    QTest::newRow("no/missing") << std::string("missing") << false;
    QTest::newRow("no/trailing-separator") << std::string("plain.txt/") << false;
    QTest::newRow("no/invalid-name-shown") << std::string("bad?.txt") << false;
  }

  void openableMeansAnExistingRegularFile() {
    QFETCH(std::string, entry);
    QFETCH(bool, openable);
    QCOMPARE(m_files.OpenableFileAttributes(At(entry)).has_value(), openable);
  }

  void folderFacts() {
    struct stat own {};
    QCOMPARE(::stat(At("folder").c_str(), &own), 0);
    const platform::FolderIdentity identity{own.st_dev, own.st_ino};

    const platform::FolderInfo folder = m_files.GetFolder(At("folder"));
    QCOMPARE(folder.attributes, kDir);
    QVERIFY(!folder.isRoot);
    QVERIFY(folder.identity == identity);

    const platform::FolderInfo viaLink = m_files.GetFolder(At("link-to-folder") + "/");
    QCOMPARE(viaLink.attributes, kDir + kAlias);
    QVERIFY(viaLink.identity == identity);
    QVERIFY(m_files.GetFolder(At("folder//")).identity == identity);

    QVERIFY(m_files.GetFolder("/").isRoot);
    QVERIFY(m_files.GetFolder("//").isRoot);
  }

  // A file system mounted below "/" has its own top folder.
  void topOfAMountedFileSystemIsARoot() {
    struct stat root {};
    struct stat proc {};
    if (::stat("/", &root) != 0 || ::stat("/proc", &proc) != 0 || root.st_dev == proc.st_dev) {
      QSKIP("no separate file system mounted at /proc");
    }
    QVERIFY(m_files.GetFolder("/proc").isRoot);
    QVERIFY(!m_files.GetFolder("/proc/self").isRoot);
  }

  void getFolderFailsWithoutAFolder_data() {
    QTest::addColumn<std::string>("entry");
    QTest::addColumn<int>("number");
    QTest::newRow("missing") << std::string("missing") << platform::kErrPathNotFound;
    QTest::newRow("file") << std::string("plain.txt") << platform::kErrPathNotFound;
    QTest::newRow("broken-link") << std::string("broken-link") << platform::kErrPathNotFound;
    QTest::newRow("link-to-file") << std::string("link-to-file") << platform::kErrPathNotFound;
  }

  void getFolderFailsWithoutAFolder() {
    QFETCH(std::string, entry);
    QFETCH(int, number);
    try {
      m_files.GetFolder(At(entry));
      QFAIL("no failure");
    } catch (const platform::Failure& failure) {
      QCOMPARE(failure.Number(), number);
    }
  }

  void subFoldersAreTheEntriesThatLeadToFolders() {
    Names names;
    std::vector<platform::FolderIdentity> identities;
    std::vector<bool> links;
    m_files.ListSubFolders(m_root + "/", [&](const platform::SubFolder& sub) {
      names.push_back(sub.name);
      identities.push_back(sub.identity);
      links.push_back(sub.link);
    });
    QCOMPARE(Sorted(names), (Names{".hidden-folder", ".hidden-link-to-folder", "folder",
                                   "link-to-folder", "readonly-folder", "twins"}));
    const platform::FolderIdentity folder = m_files.GetFolder(At("folder")).identity;
    for (std::size_t i = 0; i < names.size(); ++i) {
      QCOMPARE(links[i], names[i].find("link") != std::string::npos);
      const bool leadsToFolder = names[i].find("folder") != std::string::npos &&
                                 names[i] != ".hidden-folder" && names[i] != "readonly-folder";
      QCOMPARE(identities[i] == folder, leadsToFolder);
    }
  }

  void listingSubFoldersOfAMissingFolderFails() {
    for (const std::string entry : {"missing", "plain.txt"}) {
      try {
        m_files.ListSubFolders(At(entry), [](const platform::SubFolder&) {});
        QFAIL("no failure");
      } catch (const platform::Failure& failure) {
        QCOMPARE(failure.Number(), platform::kErrPathNotFound);
      }
    }
  }

  // The listing's order is the directory's own, whatever the pattern.
  void filesComeInTheDirectoryOrder() {
    Names every;
    Names some;
    m_files.ListOpenableFiles(
        m_root + "/", "*",
        [&](const std::string& name, platform::AttributeBounds) { every.push_back(name); });
    m_files.ListOpenableFiles(
        m_root + "/", "*.TXT",
        [&](const std::string& name, platform::AttributeBounds) { some.push_back(name); });
    Names expected;
    std::copy_if(every.begin(), every.end(), std::back_inserter(expected),
                 [](const std::string& name) { return name.ends_with(".txt"); });
    QCOMPARE(some, expected);
    QCOMPARE(some.size(), std::size_t{4});
  }

  void openableFilesAreTheRegularOnes() {
    QCOMPARE(Sorted(Listed(m_root, "*.*")),
             (Names{".hidden-readonly.txt", ".hidden.txt", "link-to-file", "no-dot", "plain.txt",
                    "readonly.txt"}));
  }

  // The listing's shortcut gives exactly what testing each entry by its name
  // does: the entries that open as files, whose names are UTF-8 and match.
  void openableListingAgreesWithTestingEachName_data() {
    QTest::addColumn<std::string>("folder");
    QTest::addColumn<std::string>("pattern");
    QTest::newRow("zoo/every") << std::string() << std::string("*.*");
    QTest::newRow("zoo/text") << std::string("/") << std::string("*.TXT");
    QTest::newRow("twins/every") << std::string("/twins") << std::string("*");
    QTest::newRow("twins/question-mark") << std::string("/twins/") << std::string("real?.txt");
  }

  void openableListingAgreesWithTestingEachName() {
    QFETCH(std::string, folder);
    QFETCH(std::string, pattern);
    std::string prefix = m_root + folder;
    if (prefix.back() != '/') prefix += '/';
    Names tested;
    m_files.ListEntryNames(m_root + folder, [&](const std::string& name) {
      if (platform::IsWellFormed(name) && platform::posix::WildcardMatch(pattern, name) &&
          m_files.OpenableFileAttributes(prefix + name)) {
        tested.push_back(name);
      }
    });
    QCOMPARE(Listed(m_root + folder, pattern), tested);
  }

  void openableListingOfAMissingFolderIsEmpty() { QCOMPARE(Listed(At("missing"), "*"), Names{}); }

  // Every entry by its own bytes, whatever it is, and nothing followed.
  void entryNamesAreEveryEntrySpeltExactly_data() {
    QTest::addColumn<std::string>("folder");
    QTest::addColumn<Names>("names");
    QTest::newRow("kinds/every kind")
        << std::string("kinds")
        << Names{"broken-link", "fifo", "file.txt", "folder", "link-to-folder", "odd\xff.txt"};
    QTest::newRow("kinds/trailing separator")
        << std::string("kinds/")
        << Names{"broken-link", "fifo", "file.txt", "folder", "link-to-folder", "odd\xff.txt"};
    QTest::newRow("twins/not UTF-8 beside its stand-in")
        << std::string("twins") << Names{"link\xff.txt", "real?.txt", "real\xff.txt"};
    QTest::newRow("empty/nothing") << std::string("kinds/folder") << Names{};
  }

  void entryNamesAreEveryEntrySpeltExactly() {
    QFETCH(std::string, folder);
    QFETCH(Names, names);
    // Made here, not with the zoo, so that the root's listings stay as they are.
    if (::access(At("kinds").c_str(), F_OK) != 0) {
      MakeFolder("kinds");
      MakeFile("kinds/file.txt");
      MakeFile("kinds/odd\xff.txt");
      MakeFolder("kinds/folder");
      MakeLink("kinds/link-to-folder", "folder");
      MakeLink("kinds/broken-link", "nowhere");
      QCOMPARE(::mkfifo(At("kinds/fifo").c_str(), 0644), 0);
    }
    Names listed;
    m_files.ListEntryNames(At(folder), [&](const std::string& name) { listed.push_back(name); });
    QCOMPARE(Sorted(listed), names);
  }

  void entryNamesOfAMissingFolderFail() {
    QVERIFY_THROWS_EXCEPTION(platform::Failure,
                             m_files.ListEntryNames(At("missing"), [](const std::string&) {}));
  }

  // The bounds the listing gives hold the word each file really has, and the
  // listing gives the files the plain listing gives, in its order.
  void boundedListingHoldsEveryWord_data() { openableListingAgreesWithTestingEachName_data(); }

  void boundedListingHoldsEveryWord() {
    QFETCH(std::string, folder);
    QFETCH(std::string, pattern);
    Names bounded;
    std::string path = m_root + folder;
    if (path.back() != '/') path += '/';
    m_files.ListOpenableFiles(
        m_root + folder, pattern, [&](const std::string& name, platform::AttributeBounds bounds) {
          bounded.push_back(name);
          const std::optional<int> word = m_files.OpenableFileAttributes(path + name);
          QVERIFY(word.has_value());
          QVERIFY2(bounds.Allows(*word), name.c_str());
          QCOMPARE(bounds.surely & ~bounds.maybe, 0);
        });
    QVERIFY(!bounded.empty());
  }

  // Only a plain file's permission bits need a look of their own; the name
  // and the entry's type tell the rest.
  void boundsOfEachKindOfFile_data() {
    QTest::addColumn<std::string>("entry");
    QTest::addColumn<int>("surely");
    QTest::addColumn<int>("maybe");
    QTest::newRow("file/plain") << std::string("plain.txt") << kArchive << kArchive + kReadOnly;
    QTest::newRow("file/read-only")
        << std::string("readonly.txt") << kArchive << kArchive + kReadOnly;
    QTest::newRow("file/hidden") << std::string(".hidden.txt") << kArchive + kHidden
                                 << kArchive + kHidden + kReadOnly;
    QTest::newRow("link/to-file") << std::string("link-to-file") << kArchive + kAlias
                                  << kArchive + kAlias;
  }

  void boundsOfEachKindOfFile() {
    QFETCH(std::string, entry);
    QFETCH(int, surely);
    QFETCH(int, maybe);
    std::optional<platform::AttributeBounds> found;
    m_files.ListOpenableFiles(m_root, "*",
                              [&](const std::string& name, platform::AttributeBounds bounds) {
                                if (name == entry) found = bounds;
                              });
    QVERIFY(found.has_value());
    QCOMPARE(found->surely, surely);
    QCOMPARE(found->maybe, maybe);
  }

  // A name that is not UTF-8 cannot be given back exactly, and any stand-in
  // for it could name another file: it is left out, and its "?" twin, a
  // real file, is listed once.
  void nameThatIsNotUtf8IsLeftOut() { QCOMPARE(Listed(At("twins"), "*"), Names{"real?.txt"}); }

  // What that listing leaves out is named, with its exact bytes, to a caller
  // who asks: the files that would match and open, and nothing else.
  void leftOutFilesAreTheOpenableOnesThatAreNotUtf8_data() {
    QTest::addColumn<std::string>("folder");
    QTest::addColumn<std::string>("pattern");
    QTest::addColumn<Names>("names");
    QTest::newRow("twins/file and link to a file")
        << std::string("twins") << std::string("*") << Names{"link\xff.txt", "real\xff.txt"};
    QTest::newRow("twins/matching the pattern only")
        << std::string("twins") << std::string("*.TXT") << Names{"link\xff.txt", "real\xff.txt"};
    QTest::newRow("twins/no match") << std::string("twins") << std::string("*.md") << Names{};
    QTest::newRow("zoo/among every kind")
        << std::string() << std::string("*") << Names{"bad\xff.txt"};
    QTest::newRow("missing folder") << std::string("missing") << std::string("*") << Names{};
  }

  void leftOutFilesAreTheOpenableOnesThatAreNotUtf8() {
    QFETCH(std::string, folder);
    QFETCH(std::string, pattern);
    QFETCH(Names, names);
    Names found;
    m_files.ListOpenableFiles(
        folder.empty() ? m_root : At(folder), pattern,
        [](const std::string&, platform::AttributeBounds) {},
        [&](const std::string& name) { found.push_back(name); });
    QCOMPARE(Sorted(found), names);
  }

  // The probe's looks, relative to a folder it holds open, answer and fail
  // as the looks by full path do, in whatever order they come.
  void probeLooksAsThePathDoes() {
    const std::vector<std::string> entries{
        "folder",          "folder/",        "folder//",        "plain.txt",   "link-to-folder",
        "link-to-folder/", ".hidden-folder", "readonly-folder", "twins",       "twins/real?.txt",
        "broken-link",     "missing",        "plain.txt/x",     "folder/.",    "folder/..",
        "link-to-folder/", "folder",         "twins",           "link-to-file"};
    std::vector<std::string> paths{"/", "//", m_root, m_root + "/"};
    for (const std::string& entry : entries) paths.push_back(At(entry));
    const auto answer = [](auto&& look) -> std::string {
      try {
        return std::to_string(look());
      } catch (const platform::Failure& failure) {
        return "failure " + std::to_string(failure.Number());
      }
    };
    const auto facts = [](const platform::FolderInfo& info) {
      return info.attributes * 100 + (info.isRoot ? 10 : 0) +
             static_cast<int>(info.identity.inode % 10);
    };
    const std::unique_ptr<platform::FolderProbe> probe = m_files.ProbeFolders();
    for (const std::string& path : paths) {
      QCOMPARE(answer([&] { return probe->Attributes(path); }),
               answer([&] { return m_files.Attributes(path); }));
      QCOMPARE(answer([&] { return facts(probe->GetFolder(path)); }),
               answer([&] { return facts(m_files.GetFolder(path)); }));
    }
  }

  // Each look reads the disk afresh: a folder removed after a look is gone
  // for the next, even though its parent is still held open.
  void probeSeesChangesAtOnce() {
    MakeFolder("changing");
    MakeFolder("changing/inner");
    const std::unique_ptr<platform::FolderProbe> probe = m_files.ProbeFolders();
    QCOMPARE(probe->Attributes(At("changing/inner")), kDir);
    QCOMPARE(::rmdir(At("changing/inner").c_str()), 0);
    QVERIFY_THROWS_EXCEPTION(platform::Failure, probe->GetFolder(At("changing/inner")));
    MakeFile("changing/inner");
    QCOMPARE(probe->Attributes(At("changing/inner")), kArchive);
  }

  // A held folder follows its handle when a parent of it is renamed. Once
  // the caller resumes, the probe looks by path again: the old path leads
  // nowhere, and then to the folder put in its place.
  void probeLetsGoOfAFolderMovedWhileItWasAway() {
    MakeFolder("away");
    MakeFolder("away/held");
    MakeFolder("away/held/inner");
    const std::unique_ptr<platform::FolderProbe> probe = m_files.ProbeFolders();
    QCOMPARE(probe->Attributes(At("away/held/inner")), kDir);
    QCOMPARE(::rename(At("away").c_str(), At("gone").c_str()), 0);
    probe->Resume();
    QVERIFY_THROWS_EXCEPTION(platform::Failure, probe->Attributes(At("away/held/inner")));
    MakeFolder("away");
    MakeFolder("away/held");
    MakeFile("away/held/inner");
    probe->Resume();
    QCOMPARE(probe->Attributes(At("away/held/inner")), kArchive);
  }

  // While held, a folder is read once and later listings of it answer from
  // that reading, its path spelt with or without the separator; a rename
  // forgets every reading, and so does the last release. Renames in a held
  // folder go through a handle on it and still never replace a file.
  void heldFoldersAreReadOnceUntilARename() {
    MakeFolder("held");
    MakeFile("held/a.txt");
    platform::posix::PosixFileSystem files;
    const auto names = [&] {
      Names found;
      files.ListEntryNames(At("held"), [&](const std::string& name) { found.push_back(name); });
      return Sorted(found);
    };
    const auto openable = [&] {
      Names found;
      files.ListOpenableFiles(
          At("held/"), "*.*",
          [&](const std::string& name, platform::AttributeBounds) { found.push_back(name); });
      return Sorted(found);
    };
    files.HoldFolders(true);
    files.HoldFolders(true);
    QCOMPARE(names(), Names{"a.txt"});
    MakeFile("held/b.txt");
    QCOMPARE(names(), Names{"a.txt"});
    QCOMPARE(openable(), Names{"a.txt"});

    files.Rename(At("held/a.txt"), At("held/a.csv"), {});
    QCOMPARE(names(), (Names{"a.csv", "b.txt"}));
    QVERIFY_THROWS_EXCEPTION(platform::Failure,
                             files.Rename(At("held/b.txt"), At("held/a.csv"), {}));
    QVERIFY(files.IsExistingFile(At("held/b.txt")));
    files.Rename(At("held/b.txt"), At("held/b.csv"), {});
    QCOMPARE(names(), (Names{"a.csv", "b.csv"}));

    files.HoldFolders(false);
    MakeFile("held/c.txt");
    QCOMPARE(names(), (Names{"a.csv", "b.csv"}));
    files.HoldFolders(false);
    QCOMPARE(names(), (Names{"a.csv", "b.csv", "c.txt"}));
    QCOMPARE(openable(), (Names{"a.csv", "b.csv", "c.txt"}));
  }

  // Held, a folder is looked at once, whichever way the look comes: by the
  // file system, by a probe, or by listing its parent; a rename forgets.
  void heldLooksAreTakenOnceUntilARename() {
    MakeFolder("looks");
    MakeFolder("looks/listed");
    MakeFolder("looks/probed");
    MakeFolder("looks/asked");
    MakeFile("looks/a.txt");
    platform::posix::PosixFileSystem files;
    const auto probe = files.ProbeFolders();
    const auto readOnly = [](int attributes) { return (attributes & kReadOnly) != 0; };
    files.HoldFolders(true);
    std::vector<platform::SubFolder> subs;
    files.ListSubFolders(At("looks/"),
                         [&](const platform::SubFolder& sub) { subs.push_back(sub); });
    QCOMPARE(subs.size(), std::size_t{3});
    QVERIFY(!readOnly(probe->Attributes(At("looks/probed/"))));
    QVERIFY(!readOnly(files.Attributes(At("looks/asked"))));
    for (const char* folder : {"looks/listed", "looks/probed", "looks/asked"}) {
      QCOMPARE(::chmod(At(folder).c_str(), 0555), 0);
    }
    for (const char* folder : {"looks/listed", "looks/probed", "looks/asked"}) {
      QVERIFY(!readOnly(probe->Attributes(At(folder))));
      QVERIFY(!readOnly(files.Attributes(At(folder) + "/")));
      QVERIFY(!readOnly(probe->GetFolder(At(folder)).attributes));
    }
    const platform::FolderInfo listed = probe->GetFolder(At("looks/listed"));
    QVERIFY(std::any_of(subs.begin(), subs.end(), [&](const platform::SubFolder& sub) {
      return sub.name == "listed" && sub.identity == listed.identity && !sub.link;
    }));

    files.Rename(At("looks/a.txt"), At("looks/a.csv"), {});
    for (const char* folder : {"looks/listed", "looks/probed", "looks/asked"}) {
      QVERIFY(readOnly(probe->Attributes(At(folder))));
      QVERIFY(readOnly(files.GetFolder(At(folder)).attributes));
      QCOMPARE(::chmod(At(folder).c_str(), 0755), 0);
    }
    files.HoldFolders(false);
  }

  // The journal's coarse clock is the steady clock, a tick behind at most.
  void coarseClockKeepsToTheSteadyClock() {
    using namespace std::chrono_literals;
    auto previous = platform::posix::CoarseNow();
    for (int i = 0; i < 1000; ++i) {
      const auto coarse = platform::posix::CoarseNow();
      const auto steady = std::chrono::steady_clock::now();
      QVERIFY(coarse >= previous);
      QVERIFY(coarse <= steady);
      QVERIFY(steady - coarse < 1s);
      previous = coarse;
    }
  }

  void realLocationResolvesEveryLink() {
    const std::string real = m_files.RealLocation(m_root);
    QCOMPARE(m_files.RealLocation(At("link-to-folder")), real + "/folder");
    QCOMPARE(m_files.RealLocation(At("link-to-folder/")), real + "/folder");
    QCOMPARE(m_files.RealLocation(At("folder//")), real + "/folder");
    QVERIFY_THROWS_EXCEPTION(platform::Failure, m_files.RealLocation(At("broken-link")));
  }

  void listingAMissingFolderGivesNothing() {
    for (const std::string entry : {"missing", "plain.txt", "broken-link"}) {
      bool visited = false;
      m_files.ListOpenableFiles(
          At(entry), "*.*", [&](const std::string&, platform::AttributeBounds) { visited = true; });
      QVERIFY(!visited);
    }
  }

  // The disk's own file system and tmpfs keep letter case: the plan may
  // settle a new name by its exact bytes there. A folder that does not
  // exist, or a file system the program does not know, might not.
  void whereLetterCaseIsKept() {
    platform::posix::PosixFileSystem files;
    QCOMPARE(files.MayIgnoreCase(m_root), false);
    QTemporaryDir shared(QStringLiteral("/dev/shm/tessaline-XXXXXX"));
    if (shared.isValid())
      QCOMPARE(files.MayIgnoreCase(testsupport::PathBytes(shared.path())), false);
    QCOMPARE(files.MayIgnoreCase(m_root + "/no-such-folder"), true);
    QCOMPARE(files.MayIgnoreCase("/proc"), true);
  }

  // The birth bounds of a run: the coarse clock, and a stamp the kernel
  // gives a file of ours, which a file made after it never undercuts.
  void birthBoundsComeBeforeTheFilesMadeAfterThem() {
    platform::posix::PosixFileSystem files;
    const platform::BirthBounds bounds = files.BirthBoundsNow();
    QVERIFY(bounds.ticked > 0 && bounds.stamped >= bounds.ticked);
    QVERIFY(testsupport::WriteFile(QString::fromStdString(m_root + "/after.txt")));
    if (files.FactsOfDevice(m_root).births == platform::BirthClock::None) {
      QSKIP("this file system keeps no birth times");
    }
    QVERIFY(files.Look(m_root + "/after.txt").born >= bounds.stamped);
  }
};

QTEST_GUILESS_MAIN(TestPosixFileSystem)
#include "test_posix_file_system.moc"
