/*
 * Tests how the main window handles the sample files and the stored sample list under the key
 * "Snapshot" at start-up. Each test copies the product's samples into the fixture's program folder
 * and builds a Form1 on the test's own fake settings store. It then checks stored values, error
 * reports, list rows and files on disk. The stored list is read back by unscrambling it and
 * splitting it on '|'. Both sides are sorted before comparing, so no order is relied on. main
 * configures the application once before any test runs.
 */
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QTest>
#include <algorithm>

#include "app/application.h"
#include "app/form1.h"
#include "fakes/fake_event_loop.h"
#include "fakes/fake_settings_store.h"
#include "platform/error_report.h"
#include "samples/scramble.h"
#include "support/window_fixture.h"

using namespace tessaline;
using testsupport::kSupportAddress;

namespace {

// Location text that every start-up error report in this file is expected to carry, compared
// verbatim.
constexpr char kFormLoad[] = "in Brackwater2021/08/31.Form1.Form_Load ";

// Settings that refuse to store the sample list, as a full or read-only
// configuration folder would; every other key is stored.
class SnapshotRefusingStore : public fakes::FakeSettingsStore {
 public:
  // Throws only for the sample-list key, so other settings such as "New Extension" are still
  // recorded by the base store.
  void Write(std::string_view key, std::string_view value) override {
    if (key == "Snapshot")
      throw platform::Failure(platform::kErrPermissionDenied, "Permission denied");
    FakeSettingsStore::Write(key, value);
  }
};

// Splits without trimming: "a|b" gives {"a","b"}, "a|" gives {"a",""}, and an empty string gives
// no entries at all rather than one empty entry.
std::vector<std::string> Split(const std::string& list) {
  std::vector<std::string> entries;
  if (list.empty()) return entries;
  std::string::size_type start = 0;
  for (std::string::size_type bar; (bar = list.find('|', start)) != std::string::npos;
       start = bar + 1) {
    entries.push_back(list.substr(start, bar - start));
  }
  entries.push_back(list.substr(start));
  return entries;
}

std::string Unscramble(const std::string& stored) {
  fakes::FakeEventLoop quiet;
  // A local fake loop is handed to UnscrambleText in place of the application's own.
  return samples::UnscrambleText(stored, samples::kScrambleKey, quiet);
}

}  // namespace

class TestSampleStartUp : public QObject {
  Q_OBJECT

  testsupport::WindowFixture m_fixture;
  // Settings of its own rather than the fixture's: a test swaps in a store
  // that refuses to write.
  std::unique_ptr<fakes::FakeSettingsStore> m_settings;

  // The program folder gets a copy of the product's own sample files; the
  // test renames only the copy.
  void CopySamples() {
    // TESSALINE_SUPPORT_DIR is a string macro joined to the literal at compile time.
    const QDir from(QStringLiteral(TESSALINE_SUPPORT_DIR "/Samples"));
    QVERIFY(from.exists());
    QVERIFY(QDir().mkpath(m_fixture.ProgramFile(QStringLiteral("Samples"))));
    for (const QString& name : from.entryList(QDir::Files)) {
      QVERIFY(QFile::copy(from.filePath(name),
                          m_fixture.ProgramFile(QStringLiteral("Samples/") + name)));
    }
  }

  // Builds full paths in the form the stored list uses, which is program folder + "/Samples/" +
  // name, and sorts them so they compare directly with the sorted list entries.
  std::vector<std::string> SamplePaths(const QString& suffix = QStringLiteral("*.txt")) const {
    std::vector<std::string> paths;
    const QDir samples(m_fixture.ProgramFile(QStringLiteral("Samples")));
    for (const QString& name : samples.entryList({suffix}, QDir::Files)) {
      paths.push_back(m_fixture.ProgramFolder() + "/Samples/" + testsupport::PathBytes(name));
    }
    std::sort(paths.begin(), paths.end());
    return paths;
  }

  std::unique_ptr<app::Form1> MakeForm() {
    app::Form1Options options = m_fixture.Options({.shell = true});
    // The store is swapped in after Options, so the form reads and writes the store chosen by init
    // or by the test.
    options.settings = m_settings.get();
    return std::make_unique<app::Form1>(options);
  }

  std::size_t SnapshotWrites() const {
    // Counts every recorded write to "Snapshot", including writes of an unchanged value.
    return static_cast<std::size_t>(
        std::count_if(m_settings->writes.begin(), m_settings->writes.end(),
                      [](const auto& write) { return write.first == "Snapshot"; }));
  }

 private slots:
  void init() {
    QVERIFY(m_fixture.Reset());
    m_settings = std::make_unique<fakes::FakeSettingsStore>();
  }

  void snapshotIsWrittenOnlyWhenEmptyOrAbsent_data() {
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QByteArray>("storedValue");
    QTest::addColumn<bool>("withSamples");
    QTest::addColumn<int>("writes");
    // Rows: an absent or empty list is written once, a present list is left alone, and a missing
    // samples folder leads to two writes.
    QTest::newRow("stored/absent") << false << QByteArray() << true << 1;
    QTest::newRow("stored/empty") << true << QByteArray() << true << 1;
    QTest::newRow("stored/present") << true << QByteArray("kept as it is") << true << 0;
    // An empty list is stored as the empty text, so start-up tries again.
    QTest::newRow("folder/missing") << false << QByteArray() << false << 2;
  }
  void snapshotIsWrittenOnlyWhenEmptyOrAbsent() {
    QFETCH(bool, stored);
    QFETCH(QByteArray, storedValue);
    QFETCH(bool, withSamples);
    QFETCH(int, writes);
    if (withSamples) CopySamples();
    // When stored is false the key is left out entirely, which differs from storing the empty
    // text.
    if (stored) m_settings->values["Snapshot"] = storedValue.toStdString();

    auto form = MakeForm();

    // No row may show a message, not even when the samples folder is missing.
    QVERIFY(m_fixture.dialogs.messages.empty());
    QCOMPARE(SnapshotWrites(), std::size_t(writes));
    if (writes == 0) {
      QCOMPARE(m_settings->values.at("Snapshot"), storedValue.toStdString());
      return;
    }
    // The stored value is scrambled, so it is unscrambled first and then split into paths.
    std::vector<std::string> listed = Split(Unscramble(m_settings->values.at("Snapshot")));
    std::sort(listed.begin(), listed.end());
    QCOMPARE(listed, SamplePaths());
    // Ensures that a passing comparison of two empty lists happens only when no samples were
    // copied.
    QCOMPARE(listed.empty(), !withSamples);
  }

  void aFailingSampleListIsReportedTwiceAndTheWindowStillOpens() {
    CopySamples();
    // The refusing store must be in place before MakeForm, because MakeForm hands over whatever
    // m_settings holds.
    m_settings = std::make_unique<SnapshotRefusingStore>();

    auto form = MakeForm();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));

    // The same failure is reported twice during load, and only the number passed to
    // ErrorReport::Text differs between the two reports; the window still opens and shows its
    // title and list header.
    QCOMPARE(
        m_fixture.dialogs.ErrorReports(),
        (std::vector<std::string>{
            platform::ErrorReport::Text("Permission denied", kFormLoad, 110, kSupportAddress),
            platform::ErrorReport::Text("Permission denied", kFormLoad, 126, kSupportAddress)}));
    QCOMPARE(form->windowTitle(), QStringLiteral("Tessaline Works"));
    QCOMPARE(form->ListView1()->Model().headerData(0, Qt::Horizontal).toString(),
             QStringLiteral("File(s)"));
    // Writes to keys other than "Snapshot" still succeed after the failures.
    QVERIFY(m_settings->values.contains("New Extension"));
  }

  // Loading the samples, keeping "csv" and starting the run shows what the
  // tool is for: every sample comes out as a .csv file.
  void theSamplesShowWhatTheToolIsFor() {
    CopySamples();
    const std::vector<std::string> samples = SamplePaths();
    // At least three samples are needed, so the run below converts more than one file.
    QVERIFY(samples.size() >= 3);
    auto form = MakeForm();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));

    // The single queued Yes answers the message shown after the click; the shell fake then records
    // one opened samples folder.
    m_fixture.dialogs.messageAnswers = {platform::MessageAnswer::Yes};
    QTest::mouseClick(form->PushButton5(), Qt::LeftButton);

    std::vector<std::string> rows;
    // List rows are numbered from 1 up to RowCount inclusive.
    for (std::size_t row = 1; row <= form->ListView1()->RowCount(); ++row) {
      rows.push_back(form->ListView1()->RowText(row));
    }
    std::sort(rows.begin(), rows.end());
    QCOMPARE(rows, samples);
    QCOMPARE(m_fixture.shell.openedFolders,
             std::vector<std::string>{m_fixture.ProgramFolder() + "/Samples/"});
    QCOMPARE(form->Text1()->text(), QStringLiteral("csv"));
    QCOMPARE(m_settings->values.at("New Extension"), std::string("csv"));
    QVERIFY(m_fixture.dialogs.ErrorReports().empty());

    QTest::mouseClick(form->PushButton2(), Qt::LeftButton);
    // QTRY_VERIFY keeps processing events until the run has ended with the "Done." message.
    QTRY_VERIFY(!m_fixture.dialogs.messages.empty() &&
                m_fixture.dialogs.messages.back().text == "Done.");
    QVERIFY(m_fixture.dialogs.ErrorReports().empty());
    // No .txt file is left and the number of .csv files equals the number of samples.
    QCOMPARE(SamplePaths(QStringLiteral("*.txt")), std::vector<std::string>{});
    QCOMPARE(SamplePaths(QStringLiteral("*.csv")).size(), samples.size());
  }
};

int main(int argc, char** argv) {
  // A hand-written main is used instead of QTEST_MAIN so that ConfigureApplication runs once on
  // the real application before the tests.
  QApplication application(argc, argv);
  tessaline::app::ConfigureApplication(application);
  TestSampleStartUp test;
  return QTest::qExec(&test, argc, argv);
}
#include "test_sample_start_up.moc"
