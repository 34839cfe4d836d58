#include <QTest>

#include "journal/journal_format.h"
#include "support/journal_records.h"

using namespace tessaline;
using journal::JournalEntry;
using journal::RecordKind;
using State = journal::Journal::State;

namespace {

const std::string kHeader(journal::kJournalHeader);

// Every file of these journals is the same one: identities are only carried.
constexpr platform::FileIdentity kFile{7, 42, 99};

std::string Rename(const std::string& from, const std::string& to) {
  return testsupport::RenameRecord(kFile, from, to);
}
std::string Mark(RecordKind kind) { return testsupport::MarkRecord(kind); }
std::string Temporary(const std::string& path) { return testsupport::TemporaryRecord(path); }

std::string After(const std::string& previousFrom, const std::string& from, const std::string& to) {
  std::string out;
  journal::AppendRenameAfter(out, kFile, previousFrom, from, to);
  return out;
}

std::string Number(std::uint32_t value) {
  std::string out;
  for (int i = 0; i < 4; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
  return out;
}

// A record as the writer lays it out, with any payload at all.
std::string Raw(RecordKind kind, const std::string& payload) {
  std::string record = static_cast<char>(kind) + Number(static_cast<std::uint32_t>(payload.size()));
  record += payload;
  return record + Number(journal::Crc32(record));
}

std::string Identity() {
  std::string out;
  for (const std::uint64_t value : {kFile.device, kFile.inode, kFile.birth}) {
    for (int i = 0; i < 8; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
  }
  return out;
}

JournalEntry Entry(std::string from, std::string to, bool uncertain = false) {
  return {kFile, std::move(from), std::move(to), {}, false, uncertain};
}

// A name that is not UTF-8 and one that holds a line break.
const std::string kLatin1("/d/caf\xe9.txt");
const std::string kNewline("/d/two\nlines.txt");

const std::string kAB = Rename("/d/a.txt", "/d/a.csv");
const std::string kCD = Rename("/d/c.txt", "/d/c.csv");

}  // namespace

Q_DECLARE_METATYPE(std::vector<JournalEntry>)
Q_DECLARE_METATYPE(State)

class TestJournalFormat : public QObject {
  Q_OBJECT

 private slots:
  void reads_data() {
    QTest::addColumn<std::string>("bytes");
    QTest::addColumn<State>("state");
    QTest::addColumn<std::vector<JournalEntry>>("entries");
    QTest::addColumn<bool>("finished");
    QTest::addColumn<bool>("undone");
    QTest::addColumn<std::size_t>("validLength");

    const std::string whole = kHeader + kAB + kCD + Mark(RecordKind::End);
    const std::vector<JournalEntry> both{Entry("/d/a.txt", "/d/a.csv"),
                                         Entry("/d/c.txt", "/d/c.csv")};
    const std::vector<JournalEntry> bothLastUncertain{Entry("/d/a.txt", "/d/a.csv"),
                                                      Entry("/d/c.txt", "/d/c.csv", true)};
    const std::vector<JournalEntry> firstUncertain{Entry("/d/a.txt", "/d/a.csv", true)};
    const std::size_t afterAB = kHeader.size() + kAB.size();
    const std::size_t afterCD = afterAB + kCD.size();

    QTest::newRow("whole/finished")
        << whole << State::Sound << both << true << false << whole.size();
    QTest::newRow("whole/undone") << whole + Mark(RecordKind::Undone) << State::Sound << both
                                  << true << true << whole.size() + Mark(RecordKind::Undone).size();
    QTest::newRow("whole/odd-names")
        << kHeader + Rename(kLatin1, kNewline) + Mark(RecordKind::End) << State::Sound
        << std::vector<JournalEntry>{Entry(kLatin1, kNewline)} << true << false
        << kHeader.size() + Rename(kLatin1, kNewline).size() + Mark(RecordKind::End).size();
    QTest::newRow("whole/killed-after-a-rename")
        << kHeader + kAB + kCD << State::Sound << bothLastUncertain << false << false << afterCD;

    // Renames told by how they differ from the one before: in one folder,
    // into another, twice the same file, names that are not UTF-8.
    {
      const std::vector<std::pair<std::string, std::string>> run{
          {"/d/report-1.txt", "/d/report-1.csv"},
          {"/d/report-2.txt", "/d/report-2.csv"},
          {"/d/report-2.txt", "/d/report-2.csv"},
          {"/e/x", "/e/x.csv"},
          {kLatin1, kNewline},
          {"/d/a.txt.csv", "/d/a.txt"},
          {"/", "/z"}};
      std::string bytes = kHeader + Rename(run[0].first, run[0].second);
      std::vector<JournalEntry> expected{Entry(run[0].first, run[0].second)};
      for (std::size_t i = 1; i < run.size(); ++i) {
        bytes += After(run[i - 1].first, run[i].first, run[i].second);
        expected.push_back(Entry(run[i].first, run[i].second));
      }
      bytes += Mark(RecordKind::End);
      QTest::newRow("after/each-told-by-the-one-before")
          << bytes << State::Sound << expected << true << false << bytes.size();
    }

    const std::vector<JournalEntry> none;
    QTest::newRow("empty/no-bytes")
        << std::string() << State::Empty << none << false << false << std::size_t{0};
    QTest::newRow("empty/half-header")
        << kHeader.substr(0, 3) << State::Empty << none << false << false << std::size_t{0};
    QTest::newRow("empty/header-only")
        << kHeader << State::Sound << none << false << false << kHeader.size();
    QTest::newRow("former/earlier-version") << std::string("TSLJRNL1") + kAB << State::Former
                                            << none << false << false << std::size_t{0};
    QTest::newRow("damaged/foreign-file") << std::string("TSLJRNL9") + kAB << State::Damaged << none
                                          << false << false << std::size_t{0};
    QTest::newRow("damaged/zeroed-header") << std::string(8, '\0') + kAB + kCD << State::Damaged
                                           << none << false << false << std::size_t{0};

    // Whatever is not whole records is damage, told with what came before
    // it: a run writes each record whole, before its rename.
    QTest::newRow("damaged/after-with-none-before")
        << kHeader + After("/d/a.txt", "/d/c.txt", "/d/c.csv") << State::Damaged << none << false
        << false << kHeader.size();
    QTest::newRow("damaged/after-keeps-more-than-the-one-before")
        << kHeader + kAB +
               Raw(RecordKind::RenameAfter, Identity() + Number(9) + Number(0) + Number(0))
        << State::Damaged << firstUncertain << false << false << afterAB;
    QTest::newRow("damaged/after-keeps-more-than-its-old-path")
        << kHeader + kAB +
               Raw(RecordKind::RenameAfter, Identity() + Number(3) + Number(1) + "c" + Number(5))
        << State::Damaged << firstUncertain << false << false << afterAB;
    QTest::newRow("damaged/after-rest-past-the-record")
        << kHeader + kAB +
               Raw(RecordKind::RenameAfter, Identity() + Number(3) + Number(40) + Number(0))
        << State::Damaged << firstUncertain << false << false << afterAB;
    for (const std::size_t cut : {std::size_t{1}, std::size_t{5}, std::size_t{9}, kCD.size() - 1}) {
      QTest::addRow("damaged/second-record-cut-at-%zu", cut)
          << kHeader + kAB + kCD.substr(0, cut) << State::Damaged << firstUncertain << false
          << false << afterAB;
    }
    QTest::newRow("damaged/end-record-cut")
        << kHeader + kAB + kCD + Mark(RecordKind::End).substr(0, 6) << State::Damaged
        << bothLastUncertain << false << false << afterCD;
    // A flipped bit anywhere in a record: kind, length, identity, path, check.
    const std::string three = kHeader + kAB + kCD + Mark(RecordKind::End);
    for (const std::size_t at :
         {std::size_t{0}, std::size_t{2}, std::size_t{8}, std::size_t{30}, kCD.size() - 1}) {
      std::string flipped = three;
      flipped[afterAB + at] ^= 0x20;
      QTest::addRow("damaged/bit-flip-at-%zu-of-second", at)
          << flipped << State::Damaged << firstUncertain << false << false << afterAB;
    }
    QTest::newRow("damaged/zeros-after-last")
        << whole + std::string(12, '\0') << State::Damaged << both << true << false << whole.size();
    QTest::newRow("damaged/text-after-last")
        << whole + "R garbage that is not a record" << State::Damaged << both << true << false
        << whole.size();
    QTest::newRow("damaged/unknown-kind")
        << kHeader + kAB + Mark(static_cast<RecordKind>('Z')) + kCD << State::Damaged
        << firstUncertain << false << false << afterAB;
    QTest::newRow("damaged/rename-after-end")
        << whole + kAB << State::Damaged << both << true << false << whole.size();
    QTest::newRow("damaged/failed-before-any-rename")
        << kHeader + Mark(RecordKind::Failed) + kAB << State::Damaged << none << false << false
        << kHeader.size();
  }

  void reads() {
    QFETCH(std::string, bytes);
    QFETCH(State, state);
    QFETCH(std::vector<JournalEntry>, entries);
    QFETCH(bool, finished);
    QFETCH(bool, undone);
    QFETCH(std::size_t, validLength);
    const journal::Journal read = journal::ReadJournal(bytes);
    QCOMPARE(read.state, state);
    QCOMPARE(read.entries.size(), entries.size());
    QVERIFY(read.entries == entries);
    QCOMPARE(read.finished, finished);
    QCOMPARE(read.undone, undone);
    QCOMPARE(read.validLength, validLength);
  }

  void failedAndTemporaryMarksBelongToTheRenameBefore() {
    const std::string bytes = kHeader + kAB + Mark(RecordKind::Failed) + kCD +
                              Temporary("/d/c.txt.tessaline-case-1") + Mark(RecordKind::End);
    const journal::Journal read = journal::ReadJournal(bytes);
    QCOMPARE(read.entries.size(), std::size_t{2});
    QVERIFY(read.entries[0].failed);
    QVERIFY(read.entries[0].temporaryPath.empty());
    QVERIFY(!read.entries[1].failed);
    QCOMPARE(read.entries[1].temporaryPath, std::string("/d/c.txt.tessaline-case-1"));
    QVERIFY(!read.entries[1].uncertain);
    QVERIFY(read.finished);
  }

  // Shared starts are counted many bytes a step; wherever two paths part,
  // and when one is the start of the other, the record keeps exactly the
  // bytes they share, and reads back as the paths it was given.
  void renameAfterKeepsExactlyTheSharedStart() {
    const std::string previous = "/home/ana/folder-1000/report-100000.txt";
    for (const std::string tail : {"", "#b.txt"}) {
      for (std::size_t part = 0; part <= previous.size(); ++part) {
        const std::string from = previous.substr(0, part) + tail;
        const std::string to = from + ".csv";
        const std::size_t keepOld = part;
        const std::string expected = Raw(
            RecordKind::RenameAfter, Identity() + Number(static_cast<std::uint32_t>(keepOld)) +
                                         Number(static_cast<std::uint32_t>(from.size() - keepOld)) +
                                         from.substr(keepOld) +
                                         Number(static_cast<std::uint32_t>(from.size())) + ".csv");
        QCOMPARE(After(previous, from, to), expected);
        const journal::Journal read =
            journal::ReadJournal(kHeader + Rename(previous, "/x") + After(previous, from, to));
        QCOMPARE(read.entries.size(), std::size_t{2});
        QCOMPARE(read.entries[1].oldPath, from);
        QCOMPARE(read.entries[1].newPath, to);
      }
    }
  }
};

QTEST_GUILESS_MAIN(TestJournalFormat)
#include "test_journal_format.moc"
