#include <QTest>

#include "fakes/fake_services.h"
#include "filelist/add_files_command.h"

using namespace tessaline;

namespace {

const std::string kLocation(filelist::kAddFilesLocation);

std::string Nul(const char* text) {
  // "|" in a table cell stands for the NUL between the dialog's parts.
  std::string result(text);
  for (char& c : result) {
    if (c == '|') c = '\0';
  }
  return result;
}

// Fails on one path, as a list that cannot take another row would.
class RefusingList : public fakes::FakeFileList {
 public:
  std::string refused;
  void AddRow(const std::string& text) override {
    if (text == refused) throw platform::Failure(platform::kErrOther, "Out of memory");
    FakeFileList::AddRow(text);
  }
};

}  // namespace

class TestAddFilesCommand : public QObject {
  Q_OBJECT

 private slots:
  void dialogIsSetUpAsDesigned() {
    fakes::FakeServices fake;
    filelist::AddFilesCommand(fake.services);
    QCOMPARE(fake.dialogs.opens.size(), std::size_t{1});
    const platform::OpenFileDialogSettings& settings = fake.dialogs.opens.front();
    QCOMPARE(settings.fileName, std::string());
    QCOMPARE(settings.title, std::string("Add File(s) - Hold Ctrl to select multiple files"));
    QCOMPARE(settings.filter, std::string("All Files (*.*)|*.*"));
    QCOMPARE(settings.maxFileSize, std::size_t{30000});
  }

  void chosenFilesBecomeRows_data() {
    QTest::addColumn<QByteArray>("chosen");
    QTest::addColumn<std::vector<std::string>>("rows");
    QTest::newRow("cancel/adds-nothing") << QByteArray("") << std::vector<std::string>{};
    QTest::newRow("one/as-returned")
        << QByteArray("/home/ana//x.txt") << std::vector<std::string>{"/home/ana//x.txt"};
    QTest::newRow("several/dialog-order")
        << QByteArray("/home/ana|c.txt|a.txt|README")
        << std::vector<std::string>{"/home/ana/c.txt", "/home/ana/a.txt", "/home/ana/README"};
    QTest::newRow("several/at-the-root")
        << QByteArray("/|a.txt|b.txt") << std::vector<std::string>{"/a.txt", "/b.txt"};
    QTest::newRow("several/folder-ending-in-separator")
        << QByteArray("/home/ana/|x.txt|y.txt")
        << std::vector<std::string>{"/home/ana/x.txt", "/home/ana/y.txt"};
    QTest::newRow("several/names-below-the-folder")
        << QByteArray("/home|ana/a.txt|bo/b.txt")
        << std::vector<std::string>{"/home/ana/a.txt", "/home/bo/b.txt"};
    QTest::newRow("several/same-file-twice")
        << QByteArray("/srv|a.txt|a.txt") << std::vector<std::string>{"/srv/a.txt", "/srv/a.txt"};
  }
  void chosenFilesBecomeRows() {
    QFETCH(QByteArray, chosen);
    QFETCH(std::vector<std::string>, rows);
    fakes::FakeServices fake;
    fake.dialogs.openResults.push_back(Nul(chosen.constData()));
    filelist::AddFilesCommand(fake.services);
    QCOMPARE(fake.list.rows, rows);
    QVERIFY(fake.dialogs.messages.empty());
  }

  void fileAlreadyListedIsAddedAgain() {
    fakes::FakeServices fake;
    fake.list.AddRow("/srv/a.txt");
    fake.dialogs.openResults.push_back(std::string("/srv/a.txt"));
    filelist::AddFilesCommand(fake.services);
    QCOMPARE(fake.list.rows, (std::vector<std::string>{"/srv/a.txt", "/srv/a.txt"}));
  }

  void tooManyFilesSaysSoAndAddsNone() {
    fakes::FakeServices fake;
    fake.list.AddRow("/srv/kept.txt");
    fake.dialogs.openResults.push_back(
        platform::Failure(platform::kErrDialogBufferTooSmall, "The file name buffer is too small"));
    filelist::AddFilesCommand(fake.services);
    QCOMPARE(fake.list.rows, std::vector<std::string>{"/srv/kept.txt"});
    QCOMPARE(fake.dialogs.messages.size(), std::size_t{1});
    const auto& message = fake.dialogs.messages.front();
    QCOMPARE(message.text,
             std::string("You've selected too many files to add.\r\rPlease try adding "
                         "via the \"Add All\" button."));
    QCOMPARE(message.title, std::string("Tessaline"));
    QCOMPARE(message.buttons, platform::MessageButtons::Ok);
    QCOMPARE(message.icon, platform::MessageIcon::None);
  }

  void otherDialogFailureIsReportedAndAddsNothing() {
    fakes::FakeServices fake;
    fake.dialogs.openResults.push_back(platform::Failure(platform::kErrOther, "No display"));
    filelist::AddFilesCommand(fake.services);
    QVERIFY(fake.list.rows.empty());
    QCOMPARE(fake.dialogs.ErrorReports(),
             std::vector<std::string>{fakes::FakeServices::Report("No display", kLocation, 112)});
  }

  void rowThatFailsIsReportedAndTheRestAreAdded() {
    fakes::FakeServices fake;
    RefusingList list;
    list.refused = "/srv/b.txt";
    platform::Services services = fake.services;
    platform::Services withList = fakes::With(services, services.files, services.renamer, list);
    fake.dialogs.openResults.push_back(Nul("/srv|a.txt|b.txt|c.txt"));
    filelist::AddFilesCommand(withList);
    QCOMPARE(list.rows, (std::vector<std::string>{"/srv/a.txt", "/srv/c.txt"}));
    QCOMPARE(fake.dialogs.ErrorReports(), std::vector<std::string>{fakes::FakeServices::Report(
                                              "Out of memory", kLocation, 140)});
  }
};

QTEST_GUILESS_MAIN(TestAddFilesCommand)
#include "test_add_files_command.moc"
