#include <QTest>

#include "journal/journal_format.h"
#include "support/journal_records.h"

using namespace tessaline;
using journal::JournalEntry;
using journal::RecordKind;
using State = journal::Journal::State;
using Outcome = JournalEntry::Outcome;

namespace {

const std::string kStart = testsupport::JournalStart(1234);

// Every file of these journals is the same one: identities are only carried.
const journal::RecordedFile kFile{7, 42, platform::FileKind::File, "handle"};

std::string Rename(const std::string& from, const std::string& to,
                   const std::string& previousFrom = {}) {
  return testsupport::RenameRecord(kFile, from, to, previousFrom);
}
std::string Mark(RecordKind kind) { return testsupport::MarkRecord(kind); }
std::string Temporary(std::uint32_t rename, const std::string& path) {
  return testsupport::TemporaryRecord(rename, path);
}
std::string Failed(std::uint32_t rename, const std::string& reason) {
  return testsupport::FailedRecord(rename, reason);
}
std::string Withdrawn(std::uint32_t count) { return testsupport::WithdrawnRecord(count); }
std::string Outcomes(RecordKind kind, std::uint32_t rename) {
  return testsupport::OutcomeRecord(kind, rename);
}

std::string Number(std::uint32_t value) {
  std::string out;
  for (int i = 0; i < 4; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
  return out;
}

// A record as the writer lays it out, with any payload at all.
std::string Raw(char kind, const std::string& payload) {
  std::string record = kind + Number(static_cast<std::uint32_t>(payload.size()));
  record += payload;
  return record + Number(journal::Crc32(record));
}

JournalEntry Entry(std::string from, std::string to) {
  JournalEntry entry;
  entry.file = kFile;
  entry.oldPath = std::move(from);
  entry.newPath = std::move(to);
  return entry;
}

// A name that is not UTF-8 and one that holds a line break.
const std::string kLatin1("/d/caf\xe9.txt");
const std::string kNewline("/d/two\nlines.txt");

const std::string kAB = Rename("/d/a.txt", "/d/a.csv");
const std::string kCD = Rename("/d/c.txt", "/d/c.csv", "/d/a.txt");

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
    QTest::addColumn<bool>("cutShort");
    QTest::addColumn<std::size_t>("validLength");

    const std::string whole = kStart + kAB + kCD + Mark(RecordKind::End);
    const std::vector<JournalEntry> both{Entry("/d/a.txt", "/d/a.csv"),
                                         Entry("/d/c.txt", "/d/c.csv")};
    const std::vector<JournalEntry> first{Entry("/d/a.txt", "/d/a.csv")};
    const std::vector<JournalEntry> none;
    const std::size_t afterAB = kStart.size() + kAB.size();
    const std::size_t afterCD = afterAB + kCD.size();

    QTest::newRow("whole/finished")
        << whole << State::Sound << both << true << false << false << whole.size();
    QTest::newRow("whole/undone") << whole + Mark(RecordKind::Undone) << State::Sound << both
                                  << true << true << false
                                  << whole.size() + Mark(RecordKind::Undone).size();
    QTest::newRow("whole/odd-names")
        << kStart + Rename(kLatin1, kNewline) + Mark(RecordKind::End) << State::Sound
        << std::vector<JournalEntry>{Entry(kLatin1, kNewline)} << true << false << false
        << kStart.size() + Rename(kLatin1, kNewline).size() + Mark(RecordKind::End).size();
    QTest::newRow("whole/killed-after-a-rename")
        << kStart + kAB + kCD << State::Sound << both << false << false << false << afterCD;

    // Renames told by how they differ from the one before: in one folder,
    // into another, twice the same file, names that are not UTF-8, the root.
    {
      const std::vector<std::pair<std::string, std::string>> run{
          {"/d/report-1.txt", "/d/report-1.csv"},
          {"/d/report-2.txt", "/d/report-2.csv"},
          {"/d/report-2.txt", "/d/report-2.csv"},
          {"/e/x", "/e/x.csv"},
          {kLatin1, kNewline},
          {"/d/a.txt.csv", "/d/a.txt"},
          {"/", "/z"}};
      std::string bytes = kStart;
      std::vector<JournalEntry> expected;
      std::string previous;
      for (const auto& [from, to] : run) {
        bytes += Rename(from, to, previous);
        expected.push_back(Entry(from, to));
        previous = from;
      }
      bytes += Mark(RecordKind::End);
      QTest::newRow("after/each-told-by-the-one-before")
          << bytes << State::Sound << expected << true << false << false << bytes.size();
    }
    // Renames recorded ahead and withdrawn before they were made: the next
    // rename is still told against the last one recorded.
    QTest::newRow("withdrawn/last-of-a-group")
        << kStart + kAB + kCD + Withdrawn(1) + Rename("/d/e.txt", "/d/e.csv", "/d/c.txt")
        << State::Sound
        << std::vector<JournalEntry>{Entry("/d/a.txt", "/d/a.csv"), Entry("/d/e.txt", "/d/e.csv")}
        << false << false << false
        << afterCD + Withdrawn(1).size() + Rename("/d/e.txt", "/d/e.csv", "/d/c.txt").size();
    QTest::newRow("withdrawn/the-whole-group")
        << kStart + kAB + kCD + Withdrawn(2) + Mark(RecordKind::End) << State::Sound << none << true
        << false << false << afterCD + Withdrawn(2).size() + Mark(RecordKind::End).size();

    QTest::newRow("empty/no-bytes")
        << std::string() << State::Empty << none << false << false << false << std::size_t{0};
    QTest::newRow("empty/half-header")
        << kStart.substr(0, 3) << State::Empty << none << false << false << false << std::size_t{0};
    QTest::newRow("empty/header-only")
        << std::string(journal::kJournalHeader) << State::Empty << none << false << false << false
        << journal::kJournalHeader.size();
    QTest::newRow("empty/run-record-cut")
        << kStart.substr(0, kStart.size() - 3) << State::Empty << none << false << false << true
        << journal::kJournalHeader.size();
    QTest::newRow("sound/nothing-renamed-yet")
        << kStart << State::Sound << none << false << false << false << kStart.size();
    QTest::newRow("former/first-version") << std::string("TSLJRNL1") + kAB << State::Former << none
                                          << false << false << false << std::size_t{0};
    QTest::newRow("newer/a-later-version") << std::string("TSLJRNL4") + kAB << State::Newer << none
                                           << false << false << false << std::size_t{0};
    QTest::newRow("damaged/foreign-file") << std::string("TSLJRNLx") + kAB << State::Damaged << none
                                          << false << false << false << std::size_t{0};
    QTest::newRow("damaged/zeroed-header") << std::string(8, '\0') + kAB + kCD << State::Damaged
                                           << none << false << false << false << std::size_t{0};
    QTest::newRow("damaged/no-run-record")
        << std::string(journal::kJournalHeader) + kAB << State::Damaged << none << false << false
        << false << journal::kJournalHeader.size();

    // A write the run did not finish ends the file inside a record: what it
    // held never happened, since a rename is made only after its record.
    for (const std::size_t cut : {std::size_t{1}, std::size_t{5}, std::size_t{9}, kCD.size() - 1}) {
      QTest::addRow("cut-short/second-record-at-%zu", cut)
          << kStart + kAB + kCD.substr(0, cut) << State::Sound << first << false << false << true
          << afterAB;
    }
    QTest::newRow("cut-short/end-record")
        << kStart + kAB + kCD + Mark(RecordKind::End).substr(0, 6) << State::Sound << both << false
        << false << true << afterCD;
    QTest::newRow("cut-short/zeros-after-last")
        << kStart + kAB + std::string(12, '\0') << State::Sound << first << false << false << true
        << afterAB;

    // Whatever else is not whole records is damage, told with what came
    // before it.
    QTest::newRow("damaged/told-against-more-than-the-one-before")
        << kStart + kAB +
               Raw('R', std::string(16, '\x01') + '\x01' + '\0' + Number(9) + Number(0) + Number(0))
        << State::Damaged << first << false << false << false << afterAB;
    QTest::newRow("damaged/new-path-keeps-more-than-its-old-path")
        << kStart + kAB +
               Raw('R', std::string(16, '\x01') + '\x01' + '\0' + Number(3) + Number(1) + "c" +
                            Number(5))
        << State::Damaged << first << false << false << false << afterAB;
    QTest::newRow("damaged/rest-past-the-record")
        << kStart + kAB +
               Raw('R',
                   std::string(16, '\x01') + '\x01' + '\0' + Number(3) + Number(40) + Number(0))
        << State::Damaged << first << false << false << false << afterAB;
    QTest::newRow("damaged/handle-past-the-record")
        << kStart + Raw('R', std::string(16, '\x01') + '\x01' + '\x50' + Number(0))
        << State::Damaged << none << false << false << false << kStart.size();
    // A flipped bit anywhere in a record: kind, length, identity, path, check.
    const std::string three = kStart + kAB + kCD + Mark(RecordKind::End);
    for (const std::size_t at : {std::size_t{0}, std::size_t{8}, std::size_t{30}, kCD.size() - 1}) {
      std::string flipped = three;
      flipped[afterAB + at] ^= 0x20;
      QTest::addRow("damaged/bit-flip-at-%zu-of-second", at)
          << flipped << State::Damaged << first << false << false << false << afterAB;
    }
    QTest::newRow("damaged/text-after-last")
        << whole + "R garbage that is not a record" << State::Damaged << both << true << false
        << false << whole.size();
    QTest::newRow("damaged/unknown-kind")
        << kStart + kAB + Mark(static_cast<RecordKind>('Z')) + kCD << State::Damaged << first
        << false << false << false << afterAB;
    QTest::newRow("damaged/rename-after-end")
        << whole + kAB << State::Damaged << both << true << false << false << whole.size();
    QTest::newRow("damaged/failed-names-no-rename")
        << kStart + kAB + Failed(1, "why") << State::Damaged << first << false << false << false
        << afterAB;
    QTest::newRow("damaged/withdraws-more-than-recorded")
        << kStart + kAB + Withdrawn(2) << State::Damaged << first << false << false << false
        << afterAB;
    QTest::newRow("damaged/run-record-twice") << kStart + testsupport::RunRecord() << State::Damaged
                                              << none << false << false << false << kStart.size();
    QTest::newRow("damaged/outcome-told-twice")
        << whole + Outcomes(RecordKind::Back, 0) + Outcomes(RecordKind::Gone, 0) << State::Damaged
        <<
        [&] {
          std::vector<JournalEntry> back = both;
          back[0].outcome = Outcome::Back;
          return back;
        }()
        << true << false << false << whole.size() + Outcomes(RecordKind::Back, 0).size();
  }

  void reads() {
    QFETCH(std::string, bytes);
    QFETCH(State, state);
    QFETCH(std::vector<JournalEntry>, entries);
    QFETCH(bool, finished);
    QFETCH(bool, undone);
    QFETCH(bool, cutShort);
    QFETCH(std::size_t, validLength);
    const journal::Journal read = journal::ReadJournal(bytes);
    QCOMPARE(read.state, state);
    QCOMPARE(read.entries.size(), entries.size());
    QVERIFY(read.entries == entries);
    QCOMPARE(read.finished, finished);
    QCOMPARE(read.undone, undone);
    QCOMPARE(read.cutShort, cutShort);
    QCOMPARE(read.validLength, validLength);
  }

  void runFactsMarksAndOutcomesReadBack() {
    const std::string bytes = testsupport::JournalStart(77) + kAB + kCD +
                              Temporary(1, "/d/c.txt.tessaline-case-1") + Failed(0, "File exists") +
                              Mark(RecordKind::End) + Outcomes(RecordKind::Gone, 1);
    const journal::Journal read = journal::ReadJournal(bytes);
    QCOMPARE(read.state, State::Sound);
    QCOMPARE(read.version, 3);
    QCOMPARE(read.run, (journal::RunFacts{77, 77, journal::RunOrigin::Window, 77}));
    QCOMPARE(read.entries.size(), std::size_t{2});
    QVERIFY(read.entries[0].failed);
    QCOMPARE(read.entries[0].reason, std::string("File exists"));
    QVERIFY(read.entries[0].temporaryPath.empty());
    QVERIFY(!read.entries[1].failed);
    QCOMPARE(read.entries[1].temporaryPath, std::string("/d/c.txt.tessaline-case-1"));
    QCOMPARE(read.entries[1].outcome, Outcome::Gone);
    QCOMPARE(read.entries[0].file, kFile);
    QVERIFY(read.finished);
  }

  // A later version may say more of its run; this one reads what it knows.
  void longerRunRecordIsRead() {
    const std::string record = Raw('H', std::string(8, '\x01') + std::string(8, '\x02') + '\x02' +
                                            std::string(8, '\x03') + "more to come");
    const journal::Journal read =
        journal::ReadJournal(std::string(journal::kJournalHeader) + record + kAB);
    QCOMPARE(read.state, State::Sound);
    QCOMPARE(read.run.origin, journal::RunOrigin::CommandLine);
    QCOMPARE(read.entries.size(), std::size_t{1});
  }

  // Shared starts are counted many bytes a step; wherever two paths part,
  // and when one is the start of the other, the record keeps exactly the
  // bytes they share, and reads back as the paths it was given.
  void renameKeepsExactlyTheSharedStart() {
    const std::string previous = "/home/ana/folder-1000/report-100000.txt";
    for (const std::string tail : {"", "#b.txt"}) {
      for (std::size_t part = 0; part <= previous.size(); ++part) {
        const std::string from = previous.substr(0, part) + tail;
        const std::string to = from + ".csv";
        std::string identity;
        for (const std::uint64_t value : {kFile.device, kFile.inode}) {
          for (int i = 0; i < 8; ++i) identity += static_cast<char>((value >> (8 * i)) & 0xFF);
        }
        identity += static_cast<char>(kFile.kind);
        identity += static_cast<char>(kFile.handle.size());
        identity += kFile.handle;
        const std::string expected = Raw(
            'R', identity + Number(static_cast<std::uint32_t>(part)) +
                     Number(static_cast<std::uint32_t>(from.size() - part)) + from.substr(part) +
                     Number(static_cast<std::uint32_t>(from.size())) + ".csv");
        QCOMPARE(Rename(from, to, previous), expected);
        const journal::Journal read =
            journal::ReadJournal(kStart + Rename(previous, "/x") + Rename(from, to, previous));
        QCOMPARE(read.entries.size(), std::size_t{2});
        QCOMPARE(read.entries[1].oldPath, from);
        QCOMPARE(read.entries[1].newPath, to);
      }
    }
  }

  // Journals of the version before are still read and undone.
  void previousVersionIsRead() {
    constexpr platform::FileIdentity kOld{7, 42, 99};
    const std::string start(journal::kPreviousJournalHeader);
    const std::string ab = testsupport::PreviousRenameRecord(kOld, "/d/a.txt", "/d/a.csv");
    std::string after;
    journal::previous::AppendRenameAfter(after, kOld, "/d/a.txt", "/d/c.txt", "/d/c.csv");
    const std::string end = testsupport::PreviousMarkRecord(journal::previous::RecordKind::End);

    journal::Journal read = journal::ReadJournal(start + ab + after + end);
    QCOMPARE(read.state, State::Sound);
    QCOMPARE(read.version, 2);
    QCOMPARE(read.entries.size(), std::size_t{2});
    QCOMPARE(read.entries[1].oldPath, std::string("/d/c.txt"));
    QCOMPARE(read.entries[1].previousIdentity, kOld);
    QVERIFY(read.finished);
    QVERIFY(!read.entries[1].uncertain);

    // Killed: only its last rename may not have happened.
    read = journal::ReadJournal(start + ab + after);
    QVERIFY(!read.entries[0].uncertain);
    QVERIFY(read.entries[1].uncertain);
    // Cut short, the previous version's journal is damaged, as it always was.
    read = journal::ReadJournal(start + ab + after.substr(0, 7));
    QCOMPARE(read.state, State::Damaged);
    QCOMPARE(read.entries.size(), std::size_t{1});
  }
};

QTEST_GUILESS_MAIN(TestJournalFormat)
#include "test_journal_format.moc"
