#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cctype>
#include <cerrno>
#include <functional>
#include <map>
#include <utility>

#include "platform/case_fold.h"
#include "platform/failure.h"
#include "platform/path_parts.h"
#include "platform/posix/no_replace_rename.h"
#include "platform/posix/posix_file_system.h"
#include "support/test_files.h"

using namespace tessaline;
using platform::FileIdentity;
using testsupport::ReadAll;
using testsupport::WriteFile;

namespace {

// A flat folder tree in memory that answers like the kernel, for each kind of
// file system the rename has to cope with.
class FakeRenameCalls : public platform::posix::RenameSystemCalls {
 public:
  // NoClaims: neither the flag, nor hard links, nor an exclusive create
  // (FAT through some FUSE drivers, some network file systems).
  enum class Kind { NoReplace, NoReplaceInvalid, NoReplaceMissing, NoHardLinks, NoClaims };

  Kind kind = Kind::NoReplace;
  bool caseInsensitive = false;
  bool keepsCase = true;
  // Without stable inode numbers each spelling of a name gets its own, as
  // some FUSE file systems do.
  bool stableInodes = true;
  std::map<std::string, int> unlinkFailures;     // path -> errno
  std::map<std::string, int> renameFailures;     // "from to" -> errno
  std::map<std::string, int> linkFailures;       // "from to" -> errno
  std::map<std::string, std::uint64_t> devices;  // folder -> device; 7 elsewhere
  std::vector<std::string> log;
  std::size_t nameMax = 255;
  // Another program at work on the same folder, run just before the call
  // named (a rename slowed down, say): it may make or remove files.
  std::function<void()> beforeCreate;
  std::function<void()> afterCreate;
  std::function<void()> beforeRename;

  void Add(const std::string& path, std::uint64_t inode) { m_entries[path] = inode; }
  bool Has(const std::string& exactPath) const { return m_entries.count(exactPath) != 0; }
  std::uint64_t Inode(const std::string& exactPath) const { return m_entries.at(exactPath); }
  std::size_t Count() const { return m_entries.size(); }

  int RenameNoReplace(const std::string& from, const std::string& to) override {
    log.push_back("renameat2 " + from + " " + to);
    if (platform::NameOf(to).size() > nameMax) return ENAMETOOLONG;
    if (auto failure = renameFailures.find(from + " " + to); failure != renameFailures.end()) {
      return failure->second;
    }
    if (kind == Kind::NoReplaceInvalid || kind == Kind::NoHardLinks || kind == Kind::NoClaims) {
      return EINVAL;
    }
    if (kind == Kind::NoReplaceMissing) return ENOSYS;
    const auto source = Find(from);
    if (!source) return ENOENT;
    if (Find(to)) return EEXIST;
    Move(*source, to);
    return 0;
  }
  int Rename(const std::string& from, const std::string& to) override {
    log.push_back("rename " + from + " " + to);
    if (beforeRename) std::exchange(beforeRename, nullptr)();
    if (auto failure = renameFailures.find(from + " " + to); failure != renameFailures.end()) {
      return failure->second;
    }
    const auto source = Find(from);
    if (!source) return ENOENT;
    if (auto existing = Find(to); existing && *existing != *source) m_entries.erase(*existing);
    Move(*source, to);
    return 0;
  }
  int Link(const std::string& from, const std::string& to) override {
    log.push_back("link " + from + " " + to);
    if (auto failure = linkFailures.find(from + " " + to); failure != linkFailures.end()) {
      return failure->second;
    }
    if (kind == Kind::NoHardLinks || kind == Kind::NoClaims) return EPERM;
    const auto source = Find(from);
    if (!source) return ENOENT;
    if (Find(to)) return EEXIST;
    m_entries[Stored(to)] = m_entries.at(*source);
    return 0;
  }
  int CreateExclusive(const std::string& path, platform::FileIdentity& made) override {
    log.push_back("create " + path);
    if (beforeCreate) std::exchange(beforeCreate, nullptr)();
    if (kind == Kind::NoClaims) return EOPNOTSUPP;
    if (Find(path)) return EEXIST;
    m_entries[Stored(path)] = 1000 + m_created++;
    Identify(path, made);
    if (afterCreate) std::exchange(afterCreate, nullptr)();
    return 0;
  }
  // What another program's exclusive create meets.
  int OtherProgramCreates(const std::string& path, std::uint64_t inode) {
    if (Find(path)) return EEXIST;
    m_entries[path] = inode;
    return 0;
  }
  void OtherProgramRemoves(const std::string& path) { m_entries.erase(*Find(path)); }
  int Unlink(const std::string& path) override {
    log.push_back("unlink " + path);
    if (auto failure = unlinkFailures.find(path); failure != unlinkFailures.end()) {
      return failure->second;
    }
    const auto entry = Find(path);
    if (!entry) return ENOENT;
    m_entries.erase(*entry);
    return 0;
  }
  int Identify(const std::string& path, platform::FileIdentity& identity) override {
    const auto entry = Find(path);
    if (!entry) return ENOENT;
    identity = {DeviceOf(path),
                stableInodes ? m_entries.at(*entry) : std::hash<std::string>()(path)};
    return 0;
  }
  int Device(const std::string& path, std::uint64_t& device) override {
    log.push_back("device " + path);
    device = DeviceOf(path);
    return 0;
  }
  int HasExactName(const std::string& folder, const std::string& name, bool& found) override {
    found = Has(folder + "/" + name);
    return 0;
  }

 private:
  std::uint64_t DeviceOf(const std::string& path) const {
    const auto found = devices.find(std::string(platform::FolderOf(path)));
    return found == devices.end() ? 7 : found->second;
  }
  std::string Fold(const std::string& path) const {
    std::string folded = path;
    if (caseInsensitive) {
      folded = platform::AsciiLowered(folded);
      // Two letters beyond ASCII, as a disk that folds Unicode case does.
      for (const auto& [upper, lower] :
           {std::pair<std::string, std::string>{"\xc3\x84", "\xc3\xa4"},
            {"\xc3\x96", "\xc3\xb6"}}) {
        for (std::size_t at = folded.find(upper); at != std::string::npos;
             at = folded.find(upper, at)) {
          folded.replace(at, upper.size(), lower);
        }
      }
    }
    return folded;
  }
  std::optional<std::string> Find(const std::string& path) const {
    for (const auto& [stored, inode] : m_entries) {
      if (Fold(stored) == Fold(path)) return stored;
    }
    return std::nullopt;
  }
  // A file system that cannot keep letter case stores names in capitals.
  std::string Stored(const std::string& path) const {
    if (keepsCase) return path;
    std::string upper = path;
    for (std::size_t i = path.rfind('/') + 1; i < upper.size(); ++i) {
      upper[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(upper[i])));
    }
    return upper;
  }
  void Move(const std::string& source, const std::string& to) {
    const std::uint64_t inode = m_entries.at(source);
    m_entries.erase(source);
    m_entries[Stored(to)] = inode;
  }

  std::map<std::string, std::uint64_t> m_entries;
  std::uint64_t m_created = 0;
};

using Kind = FakeRenameCalls::Kind;

void AddKinds() {
  QTest::addColumn<Kind>("kind");
  QTest::newRow("no-replace") << Kind::NoReplace;
  QTest::newRow("flag-refused/einval") << Kind::NoReplaceInvalid;
  QTest::newRow("flag-refused/enosys") << Kind::NoReplaceMissing;
  QTest::newRow("no-hard-links") << Kind::NoHardLinks;
}

// What the rename leaves in the log for a plain success on each kind.
std::vector<std::string> PlainLog(Kind kind, const std::string& from, const std::string& to) {
  std::vector<std::string> log{"renameat2 " + from + " " + to};
  if (kind == Kind::NoReplace) return log;
  log.push_back("link " + from + " " + to);
  if (kind == Kind::NoHardLinks) {
    log.push_back("create " + to);
    log.push_back("rename " + from + " " + to);
  } else {
    log.push_back("unlink " + from);
  }
  return log;
}

// How many calls a move makes on each kind before it meets an existing name.
std::size_t CallsUntilExists(Kind kind) {
  switch (kind) {
    case Kind::NoReplace:
      return 1;
    case Kind::NoHardLinks:
      return 3;
    default:
      return 2;
  }
}

platform::Failure Caught(FakeRenameCalls& calls, const std::string& from, const std::string& to,
                         platform::posix::NoReplaceRefusals* refusals = nullptr) {
  try {
    platform::posix::RenameWithoutReplacing(calls, from, to, {}, refusals);
  } catch (const platform::Failure& failure) {
    return failure;
  }
  return platform::Failure(-1, "no failure");
}

}  // namespace

Q_DECLARE_METATYPE(FakeRenameCalls::Kind)

class TestNoReplaceRename : public QObject {
  Q_OBJECT

 private slots:
  void renames_data() { AddKinds(); }
  void renames() {
    QFETCH(Kind, kind);
    FakeRenameCalls calls;
    calls.kind = kind;
    calls.Add("/d/a.txt", 10);
    platform::posix::RenameWithoutReplacing(calls, "/d/a.txt", "/d/a.csv");
    QVERIFY(!calls.Has("/d/a.txt"));
    QCOMPARE(calls.Inode("/d/a.csv"), std::uint64_t{10});
    QCOMPARE(calls.log, PlainLog(kind, "/d/a.txt", "/d/a.csv"));
  }

  void neverReplacesAnExistingFile_data() { AddKinds(); }
  void neverReplacesAnExistingFile() {
    QFETCH(Kind, kind);
    FakeRenameCalls calls;
    calls.kind = kind;
    calls.Add("/d/a.txt", 10);
    calls.Add("/d/a.csv", 11);
    const platform::Failure failure = Caught(calls, "/d/a.txt", "/d/a.csv");
    QCOMPARE(failure.Number(), platform::kErrFileExists);
    QCOMPARE(failure.Description(), std::string("File exists"));
    QCOMPARE(calls.Inode("/d/a.txt"), std::uint64_t{10});
    QCOMPARE(calls.Inode("/d/a.csv"), std::uint64_t{11});
    QCOMPARE(calls.Count(), std::size_t{2});
  }

  void missingFileIsReported_data() { AddKinds(); }
  void missingFileIsReported() {
    QFETCH(Kind, kind);
    FakeRenameCalls calls;
    calls.kind = kind;
    const platform::Failure failure = Caught(calls, "/d/gone.txt", "/d/gone.csv");
    QCOMPARE(failure.Number(), platform::kErrPathNotFound);
    QCOMPARE(failure.Description(), std::string("No such file or directory"));
    QCOMPARE(calls.Count(), std::size_t{0});
  }

  void unlinkRefusedAfterLinkLeavesOnlyTheOldName() {
    FakeRenameCalls calls;
    calls.kind = Kind::NoReplaceInvalid;
    calls.Add("/d/a.txt", 10);
    calls.unlinkFailures["/d/a.txt"] = EACCES;
    const platform::Failure failure = Caught(calls, "/d/a.txt", "/d/a.csv");
    QCOMPARE(failure.Description(), std::string("Permission denied"));
    QCOMPARE(failure.Number(), platform::kErrPermissionDenied);
    QVERIFY(calls.Has("/d/a.txt"));
    QVERIFY(!calls.Has("/d/a.csv"));
  }

  // A share refuses the flag for every file and each refusal costs a round
  // trip: it is asked once per device, and later renames there go straight
  // to the way without it, never replacing a file all the same.
  void theFlagIsAskedForOncePerDevice_data() {
    QTest::addColumn<Kind>("kind");
    QTest::newRow("flag-refused/einval") << Kind::NoReplaceInvalid;
    QTest::newRow("flag-refused/enosys") << Kind::NoReplaceMissing;
    QTest::newRow("no-hard-links") << Kind::NoHardLinks;
  }
  void theFlagIsAskedForOncePerDevice() {
    QFETCH(Kind, kind);
    FakeRenameCalls calls;
    calls.kind = kind;
    calls.devices = {{"/a", 1}, {"/b", 2}};
    for (const char* path : {"/a/1.txt", "/a/2.txt", "/b/1.txt", "/b/2.txt", "/a/3.txt"}) {
      calls.Add(path, calls.Count() + 10);
    }
    calls.Add("/a/3.csv", 20);
    platform::posix::NoReplaceRefusals refusals;
    for (const char* from : {"/a/1", "/a/2", "/b/1", "/b/2"}) {
      platform::posix::RenameWithoutReplacing(calls, std::string(from) + ".txt",
                                              std::string(from) + ".csv", {}, &refusals);
    }
    QCOMPARE(Caught(calls, "/a/3.txt", "/a/3.csv", &refusals).Number(), platform::kErrFileExists);
    QCOMPARE(calls.Inode("/a/3.txt"), std::uint64_t{14});
    QCOMPARE(calls.Inode("/a/3.csv"), std::uint64_t{20});
    QCOMPARE(calls.Inode("/b/2.csv"), std::uint64_t{13});
    QCOMPARE(calls.Count(), std::size_t{6});

    std::vector<std::string> asked;
    for (const std::string& call : calls.log) {
      if (call.starts_with("renameat2")) asked.push_back(call);
    }
    QCOMPARE(asked, (std::vector<std::string>{"renameat2 /a/1.txt /a/1.csv",
                                              "renameat2 /b/1.txt /b/1.csv"}));
  }

  // EINVAL also refuses a move for its own sake; a device whose file system
  // takes the flag is not written off for it.
  void aMoveRefusedForItsOwnSakeKeepsTheFlag() {
    FakeRenameCalls calls;
    calls.Add("/d/a.txt", 10);
    calls.Add("/d/b.txt", 11);
    calls.renameFailures["/d/a.txt /d/a.csv"] = EINVAL;
    calls.linkFailures["/d/a.txt /d/a.csv"] = EINVAL;
    platform::posix::NoReplaceRefusals refusals;
    QCOMPARE(Caught(calls, "/d/a.txt", "/d/a.csv", &refusals).Number(), platform::kErrOther);
    calls.log.clear();
    platform::posix::RenameWithoutReplacing(calls, "/d/b.txt", "/d/b.csv", {}, &refusals);
    QCOMPARE(calls.log, std::vector<std::string>{"renameat2 /d/b.txt /d/b.csv"});
  }

  void caseOnlyChangeOnACaseInsensitiveFileSystem_data() { AddKinds(); }
  void caseOnlyChangeOnACaseInsensitiveFileSystem() {
    QFETCH(Kind, kind);
    FakeRenameCalls calls;
    calls.kind = kind;
    calls.caseInsensitive = true;
    calls.Add("/d/photo.JPG", 10);
    calls.Add("/d/photo.JPG.tessaline-case-1", 11);  // a leftover of someone's: not touched
    std::vector<std::string> noticed;
    platform::posix::RenameWithoutReplacing(
        calls, "/d/photo.JPG", "/d/photo.jpg",
        [&](const std::string& temporary) { noticed.push_back(temporary); });
    QVERIFY(!calls.Has("/d/photo.JPG"));
    QCOMPARE(calls.Inode("/d/photo.jpg"), std::uint64_t{10});
    QCOMPARE(calls.Inode("/d/photo.JPG.tessaline-case-1"), std::uint64_t{11});
    QCOMPARE(calls.Count(), std::size_t{2});
    // Each temporary name is heard of before the file may take it.
    QCOMPARE(noticed, (std::vector<std::string>{"/d/photo.JPG.tessaline-case-1",
                                                "/d/photo.JPG.tessaline-case-2"}));

    std::vector<std::string> expected = PlainLog(kind, "/d/photo.JPG", "/d/photo.jpg");
    expected.resize(CallsUntilExists(kind));  // each stops at "exists"
    for (const auto& [from, to] :
         {std::pair<std::string, std::string>{"/d/photo.JPG", "/d/photo.JPG.tessaline-case-1"},
          {"/d/photo.JPG", "/d/photo.JPG.tessaline-case-2"},
          {"/d/photo.JPG.tessaline-case-2", "/d/photo.jpg"}}) {
      std::vector<std::string> step = PlainLog(kind, from, to);
      if (to.ends_with("-1")) step.resize(CallsUntilExists(kind));
      expected.insert(expected.end(), step.begin(), step.end());
    }
    QCOMPARE(calls.log, expected);
  }

  // The second step fails: the file goes back to its old name, or, when
  // that fails too, the report says where it is.
  void failedCaseChangeNeverHidesTheFile_data() {
    QTest::addColumn<bool>("backFails");
    QTest::addColumn<QString>("description");
    QTest::newRow("back/made") << false << QStringLiteral("Permission denied");
    QTest::newRow("back/refused")
        << true
        << QStringLiteral(
               "Permission denied; the file could not be put back from "
               "/d/photo.JPG.tessaline-case-1 to /d/photo.JPG (Read-only file system)");
  }
  void failedCaseChangeNeverHidesTheFile() {
    QFETCH(bool, backFails);
    QFETCH(QString, description);
    FakeRenameCalls calls;
    calls.caseInsensitive = true;
    calls.Add("/d/photo.JPG", 10);
    calls.renameFailures["/d/photo.JPG.tessaline-case-1 /d/photo.jpg"] = EACCES;
    if (backFails) calls.renameFailures["/d/photo.JPG.tessaline-case-1 /d/photo.JPG"] = EROFS;
    const platform::Failure failure = Caught(calls, "/d/photo.JPG", "/d/photo.jpg");
    QCOMPARE(QString::fromStdString(failure.Description()), description);
    QCOMPARE(failure.Number(), platform::kErrPermissionDenied);
    QCOMPARE(calls.Has("/d/photo.JPG"), !backFails);
    QCOMPARE(calls.Has("/d/photo.JPG.tessaline-case-1"), backFails);
    QCOMPARE(calls.Count(), std::size_t{1});
  }

  // Letters beyond ASCII on a disk that ignores case: the two names are one
  // file, so the change goes through a temporary name; a name too long for
  // the marker behind it takes the marker's short form in its folder.
  void caseOnlyChangeByIdentity_data() {
    QTest::addColumn<std::string>("from");
    QTest::addColumn<std::string>("to");
    QTest::addColumn<std::string>("temporary");
    QTest::newRow("letters/beyond-ascii")
        << std::string("/d/x.\xc3\x84\xc3\x96") << std::string("/d/x.\xc3\xa4\xc3\xb6")
        << std::string("/d/x.\xc3\x84\xc3\x96.tessaline-case-1");
    const std::string longName(250, 'n');
    QTest::newRow("name/within-17-bytes-of-the-limit")
        << "/d/" + longName + ".TXT"
        << "/d/" + longName + ".txt" << std::string("/d/tessaline-case-1");
  }
  void caseOnlyChangeByIdentity() {
    QFETCH(std::string, from);
    QFETCH(std::string, to);
    QFETCH(std::string, temporary);
    FakeRenameCalls calls;
    calls.caseInsensitive = true;
    calls.Add(from, 10);
    std::vector<std::string> noticed;
    platform::posix::RenameWithoutReplacing(
        calls, from, to, [&](const std::string& path) { noticed.push_back(path); });
    QCOMPARE(calls.Inode(to), std::uint64_t{10});
    QCOMPARE(calls.Count(), std::size_t{1});
    QCOMPARE(noticed.back(), temporary);
  }

  void caseOnlyChangeWithoutStableInodeNumbers() {
    FakeRenameCalls calls;
    calls.kind = Kind::NoHardLinks;
    calls.caseInsensitive = true;
    calls.stableInodes = false;
    calls.Add("/d/photo.JPG", 10);
    platform::posix::RenameWithoutReplacing(calls, "/d/photo.JPG", "/d/photo.jpg");
    QCOMPARE(calls.Inode("/d/photo.jpg"), std::uint64_t{10});
    QCOMPARE(calls.Count(), std::size_t{1});
  }

  // Two files whose names differ only in case, on a file system that keeps
  // them apart: the one is never renamed over the other.
  void caseVariantThatIsAnotherFileIsKept_data() {
    QTest::addColumn<bool>("stableInodes");
    QTest::newRow("stable-inodes") << true;
    QTest::newRow("unstable-inodes") << false;
  }
  void caseVariantThatIsAnotherFileIsKept() {
    QFETCH(bool, stableInodes);
    FakeRenameCalls calls;
    calls.stableInodes = stableInodes;
    calls.Add("/d/photo.JPG", 10);
    calls.Add("/d/photo.jpg", 11);
    const platform::Failure failure = Caught(calls, "/d/photo.JPG", "/d/photo.jpg");
    QCOMPARE(failure.Description(), std::string("File exists"));
    QCOMPARE(calls.Inode("/d/photo.JPG"), std::uint64_t{10});
    QCOMPARE(calls.Inode("/d/photo.jpg"), std::uint64_t{11});
    QCOMPARE(calls.log.size(), std::size_t{1});
  }

  void sameFileUnderTwoNamesIsNotACaseChange() {
    FakeRenameCalls calls;
    calls.Add("/d/a.txt", 10);
    calls.Add("/d/a.csv", 10);  // a hard link
    const platform::Failure failure = Caught(calls, "/d/a.txt", "/d/a.csv");
    QCOMPARE(failure.Description(), std::string("File exists"));
    QCOMPARE(calls.Inode("/d/a.txt"), std::uint64_t{10});
    QCOMPARE(calls.Inode("/d/a.csv"), std::uint64_t{10});
    QCOMPARE(calls.Count(), std::size_t{2});
    // Refused at once, not sent through a change of letter case.
    QCOMPARE(calls.log, std::vector<std::string>{"renameat2 /d/a.txt /d/a.csv"});
  }

  void caseChangeTheFileSystemCannotKeepIsReported() {
    FakeRenameCalls calls;
    calls.caseInsensitive = true;
    calls.keepsCase = false;
    calls.Add("/d/PHOTO.JPG", 10);
    const platform::Failure failure = Caught(calls, "/d/PHOTO.JPG", "/d/photo.jpg");
    QCOMPARE(failure.Description(),
             std::string("The file system did not keep the letter case of the new name"));
    QCOMPARE(calls.Inode("/d/PHOTO.JPG"), std::uint64_t{10});
    QCOMPARE(calls.Count(), std::size_t{1});
  }

  // Without the flag and without hard links, the new name is claimed by an
  // exclusive create before the file is renamed over the claim. Another
  // program that makes a file of that name just before the claim keeps it;
  // one that tries just after finds the name taken; one that removes the
  // claim and puts its own file there keeps that too.
  void theNewNameIsClaimedBeforeTheRename_data() {
    QTest::addColumn<QString>("other");
    QTest::addColumn<bool>("renamed");
    QTest::newRow("other/none") << QString() << true;
    QTest::newRow("other/creates-before-the-claim") << QStringLiteral("before") << false;
    QTest::newRow("other/creates-after-the-claim") << QStringLiteral("after") << true;
    QTest::newRow("other/replaces-the-claim") << QStringLiteral("replaces") << false;
  }
  void theNewNameIsClaimedBeforeTheRename() {
    QFETCH(QString, other);
    QFETCH(bool, renamed);
    FakeRenameCalls calls;
    calls.kind = Kind::NoHardLinks;
    calls.Add("/d/a.txt", 10);
    int othersCreate = -1;
    const auto othersFile = [&] { othersCreate = calls.OtherProgramCreates("/d/a.csv", 77); };
    if (other == QStringLiteral("before")) {
      calls.beforeCreate = othersFile;
    } else if (other == QStringLiteral("after")) {
      calls.beforeRename = othersFile;
    } else if (other == QStringLiteral("replaces")) {
      calls.afterCreate = [&] {
        calls.OtherProgramRemoves("/d/a.csv");
        othersFile();
      };
    }
    if (renamed) {
      platform::posix::RenameWithoutReplacing(calls, "/d/a.txt", "/d/a.csv");
      QVERIFY(!calls.Has("/d/a.txt"));
      QCOMPARE(calls.Inode("/d/a.csv"), std::uint64_t{10});
      QCOMPARE(calls.Count(), std::size_t{1});
      if (!other.isEmpty()) QCOMPARE(othersCreate, EEXIST);
      return;
    }
    const platform::Failure failure = Caught(calls, "/d/a.txt", "/d/a.csv");
    QCOMPARE(failure.Number(), platform::kErrFileExists);
    QCOMPARE(othersCreate, 0);
    QCOMPARE(calls.Inode("/d/a.txt"), std::uint64_t{10});
    QCOMPARE(calls.Inode("/d/a.csv"), std::uint64_t{77});
    QCOMPARE(calls.Count(), std::size_t{2});
  }

  // A rename that fails after the claim takes the claim away again.
  void aFailedRenameLeavesNoClaim() {
    FakeRenameCalls calls;
    calls.kind = Kind::NoHardLinks;
    calls.Add("/d/a.txt", 10);
    calls.renameFailures["/d/a.txt /d/a.csv"] = EACCES;
    const platform::Failure failure = Caught(calls, "/d/a.txt", "/d/a.csv");
    QCOMPARE(failure.Description(), std::string("Permission denied"));
    QCOMPARE(calls.Inode("/d/a.txt"), std::uint64_t{10});
    QVERIFY(!calls.Has("/d/a.csv"));
    QCOMPARE(calls.Count(), std::size_t{1});
  }

  // Where not even an exclusive create is offered, no rename is safe: it is
  // refused, and says why, before anything changes.
  void aFileSystemWithNoWayToClaimIsRefused() {
    FakeRenameCalls calls;
    calls.kind = Kind::NoClaims;
    calls.Add("/d/a.txt", 10);
    const platform::Failure failure = Caught(calls, "/d/a.txt", "/d/a.csv");
    QCOMPARE(failure.Description(),
             std::string("This file system offers no way to rename without the risk of "
                         "replacing another file"));
    QCOMPARE(calls.Inode("/d/a.txt"), std::uint64_t{10});
    QCOMPARE(calls.Count(), std::size_t{1});
    for (const std::string& call : calls.log) QVERIFY2(!call.starts_with("rename "), call.c_str());
  }

  void nulInANameIsRefusedBeforeAnyCall() {
    FakeRenameCalls calls;
    calls.Add("/d/a.txt", 10);
    const platform::Failure failure = Caught(calls, "/d/a.txt", std::string("/d/a.c\0sv", 9));
    QCOMPARE(failure.Number(), platform::kErrBadFileName);
    QCOMPARE(failure.Description(), std::string("Bad file name"));
    QVERIFY(calls.log.empty());
  }

  // The same on the real file system of the machine the tests run on.
  void realFileSystem() {
    QTemporaryDir folder;
    const auto path = [&](const char* name) { return folder.filePath(QString::fromUtf8(name)); };
    const auto bytes = [&](const char* name) { return testsupport::PathBytes(path(name)); };
    QVERIFY(WriteFile(path("a.txt"), "old a"));
    QVERIFY(WriteFile(path("a.csv"), "existing csv"));
    QVERIFY(WriteFile(path("b.txt"), "old b"));
    QVERIFY(WriteFile(path("photo.JPG"), "picture"));
    platform::posix::PosixFileSystem files;

    files.Rename(bytes("b.txt"), bytes("b.csv"), {});
    QCOMPARE(ReadAll(path("b.csv")), QByteArray("old b"));
    QVERIFY(!QFile::exists(path("b.txt")));

    try {
      files.Rename(bytes("a.txt"), bytes("a.csv"), {});
      QFAIL("an existing file was replaced");
    } catch (const platform::Failure& failure) {
      QCOMPARE(failure.Description(), std::string("File exists"));
    }
    QCOMPARE(ReadAll(path("a.txt")), QByteArray("old a"));
    QCOMPARE(ReadAll(path("a.csv")), QByteArray("existing csv"));

    try {
      files.Rename(bytes("gone.txt"), bytes("gone.csv"), {});
      QFAIL("a missing file was renamed");
    } catch (const platform::Failure& failure) {
      QCOMPARE(failure.Description(), std::string("No such file or directory"));
    }

    files.Rename(bytes("photo.JPG"), bytes("photo.jpg"), {});
    QCOMPARE(ReadAll(path("photo.jpg")), QByteArray("picture"));
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files, QDir::Name),
             (QStringList{QStringLiteral("a.csv"), QStringLiteral("a.txt"), QStringLiteral("b.csv"),
                          QStringLiteral("photo.jpg")}));
  }
};

QTEST_GUILESS_MAIN(TestNoReplaceRename)
#include "test_no_replace_rename.moc"
