#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>

#include "fakes/fake_services.h"
#include "filelist/add_files_command.h"
#include "platform/qt/qt_dialogs.h"
#include "support/test_files.h"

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

// What a user did in the file dialog, and what the test saw of it.
struct DialogVisit {
  QString title;
  bool modalOverOwner = false;
  QFileDialog::FileMode mode = QFileDialog::AnyFile;
  QString filterShown;
  QStringList listed;
};

// Runs `act` on the file dialog once it is on screen.
void WhenDialogShows(const std::function<void(QFileDialog&)>& act) {
  QTimer::singleShot(0, [act] {
    QFileDialog* dialog = nullptr;
    const bool shown = QTest::qWaitFor([&] {
      dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      return dialog != nullptr;
    });
    if (shown) act(*dialog);
  });
}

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
    platform::Services withList{services.settings,
                                services.files,
                                services.dialogs,
                                services.shell,
                                services.eventLoop,
                                services.errorReport,
                                list,
                                services.progressBar,
                                services.newExtension,
                                services.pointer,
                                services.programFolder,
                                services.applicationTitle};
    fake.dialogs.openResults.push_back(Nul("/srv|a.txt|b.txt|c.txt"));
    filelist::AddFilesCommand(withList);
    QCOMPARE(list.rows, (std::vector<std::string>{"/srv/a.txt", "/srv/c.txt"}));
    QCOMPARE(fake.dialogs.ErrorReports(), std::vector<std::string>{fakes::FakeServices::Report(
                                              "Out of memory", kLocation, 140)});
  }

  void nameFilters() {
    QCOMPARE(platform::qt::QtDialogs::NameFilters("All Files (*.*)|*.*"),
             QStringList{QStringLiteral("All Files (*.*) (*)")});
    QCOMPARE(platform::qt::QtDialogs::NameFilters("Text|*.txt;*.log|All|*.*"),
             (QStringList{QStringLiteral("Text (*.txt *.log)"), QStringLiteral("All (*)")}));
  }

  void openResult_data() {
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("none") << QStringList{} << QByteArray("");
    QTest::newRow("one") << QStringList{QStringLiteral("/srv/a b.txt")}
                         << QByteArray("/srv/a b.txt");
    QTest::newRow("several/one-folder")
        << QStringList{QStringLiteral("/srv/x/b.txt"), QStringLiteral("/srv/x/README")}
        << QByteArray("/srv/x|b.txt|README");
    QTest::newRow("several/root") << QStringList{QStringLiteral("/a.txt"), QStringLiteral("/b.txt")}
                                  << QByteArray("/|a.txt|b.txt");
    QTest::newRow("several/two-folders")
        << QStringList{QStringLiteral("/srv/x/a.txt"), QStringLiteral("/srv/y/b.txt")}
        << QByteArray("/srv|x/a.txt|y/b.txt");
    QTest::newRow("several/folder-name-prefix")
        << QStringList{QStringLiteral("/srv/ab/a.txt"), QStringLiteral("/srv/abc/b.txt")}
        << QByteArray("/srv|ab/a.txt|abc/b.txt");
    QTest::newRow("several/nothing-shared")
        << QStringList{QStringLiteral("/srv/a.txt"), QStringLiteral("/home/b.txt")}
        << QByteArray("/|srv/a.txt|home/b.txt");
  }
  void openResult() {
    QFETCH(QStringList, files);
    QFETCH(QByteArray, expected);
    QCOMPARE(platform::qt::QtDialogs::OpenResult(files), Nul(expected.constData()));
  }

  void characterCount() {
    QCOMPARE(platform::qt::QtDialogs::CharacterCount("a.txt"), std::size_t{5});
    QCOMPARE(platform::qt::QtDialogs::CharacterCount(std::string("caf\xc3\xa9\0x", 7)),
             std::size_t{6});
  }

  // Qt's own dialog on the offscreen screen, driven as a user would drive it.
  void realDialog() {
    QTemporaryDir folder;
    for (const char* name : {"README", "a.txt", "b c.txt"}) {
      QVERIFY(testsupport::WriteFile(folder.filePath(QString::fromUtf8(name))));
    }
    QWidget owner;
    owner.show();
    platform::qt::QtDialogs dialogs(&owner);
    platform::OpenFileDialogSettings settings;
    settings.title = "Add File(s) - Hold Ctrl to select multiple files";
    settings.filter = "All Files (*.*)|*.*";
    const std::string path = testsupport::PathBytes(folder.path());
    const std::string expected = path + std::string("\0README\0b c.txt", 15);
    settings.maxFileSize = expected.size();

    DialogVisit visit;
    const auto choose = [&](QFileDialog& dialog) {
      visit.title = dialog.windowTitle();
      visit.modalOverOwner = dialog.parentWidget() == &owner && dialog.isModal();
      visit.mode = dialog.fileMode();
      if (auto* combo = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))) {
        visit.filterShown = combo->currentText();
      }
      dialog.setDirectory(folder.path());
      if (auto* model = dialog.findChild<QFileSystemModel*>()) {
        const QModelIndex root = model->index(folder.path());
        const bool loaded = QTest::qWaitFor([&] { return model->rowCount(root) == 3; });
        for (int i = 0; loaded && i < model->rowCount(root); ++i) {
          const QModelIndex item = model->index(i, 0, root);
          if (model->flags(item) & Qt::ItemIsEnabled) visit.listed.append(item.data().toString());
        }
        visit.listed.sort();
      }
      if (auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
        name->setText(QStringLiteral("\"README\" \"b c.txt\""));
      }
      QMetaObject::invokeMethod(&dialog, "accept");
    };

    WhenDialogShows(choose);
    QCOMPARE(dialogs.ShowOpen(settings), expected);
    QCOMPARE(visit.title, QStringLiteral("Add File(s) - Hold Ctrl to select multiple files"));
    QVERIFY(visit.modalOverOwner);
    QCOMPARE(visit.mode, QFileDialog::ExistingFiles);
    QCOMPARE(visit.filterShown, QStringLiteral("All Files (*.*)"));
    QCOMPARE(visit.listed, (QStringList{QStringLiteral("README"), QStringLiteral("a.txt"),
                                        QStringLiteral("b c.txt")}));

    // One character more than the result may hold.
    settings.maxFileSize = expected.size() - 1;
    WhenDialogShows(choose);
    try {
      dialogs.ShowOpen(settings);
      QFAIL("a result over the limit was given");
    } catch (const platform::Failure& failure) {
      QCOMPARE(failure.Number(), platform::kErrDialogBufferTooSmall);
    }

    WhenDialogShows([](QFileDialog& dialog) { dialog.reject(); });
    QCOMPARE(dialogs.ShowOpen(settings), std::string());
  }

  // Many files chosen, then the user goes up a folder: the names of the
  // folder left behind leave the name box at once, and a file chosen in the
  // new folder is what the dialog gives.
  void goingToAnotherFolderAfterChoosingManyFiles() {
    constexpr int kChosen = 3000;
    QTemporaryDir folder;
    const QString many = folder.filePath(QStringLiteral("many"));
    for (int i = 0; i < kChosen; ++i) {
      QVERIFY(testsupport::WriteFile(many + QStringLiteral("/scan-%1.txt").arg(i)));
    }
    QVERIFY(testsupport::WriteFile(folder.filePath(QStringLiteral("above.txt"))));
    QWidget owner;
    owner.show();
    platform::qt::QtDialogs dialogs(&owner);
    platform::OpenFileDialogSettings settings;
    settings.filter = "All Files (*.*)|*.*";
    settings.maxFileSize = 30000;

    bool chosen = false;
    bool wentUp = false;
    WhenDialogShows([&](QFileDialog& dialog) {
      auto* model = dialog.findChild<QFileSystemModel*>();
      auto* files = dialog.findChild<QAbstractItemView*>(QStringLiteral("treeView"));
      auto* names = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      auto* up = dialog.findChild<QToolButton*>(QStringLiteral("toParentButton"));
      if (!model || !files || !names || !up) return dialog.reject();
      dialog.setDirectory(many);
      const QModelIndex root = model->index(many);
      if (!QTest::qWaitFor([&] { return model->rowCount(root) == kChosen; }, 60000)) {
        return dialog.reject();
      }
      // As a user does it: into the list of files, then every one of them.
      files->setFocus();
      files->selectAll();
      chosen = names->text().count(QLatin1Char('"')) > 2;
      QTest::mouseClick(up, Qt::LeftButton);
      wentUp = QTest::qWaitFor(
          [&] { return names->text().isEmpty() && dialog.directory() == QDir(folder.path()); },
          60000);
      // The dialog marks the folder it came up from; the user picks a file.
      files->clearSelection();
      names->setText(QStringLiteral("above.txt"));
      QMetaObject::invokeMethod(&dialog, "accept");
    });
    QCOMPARE(dialogs.ShowOpen(settings),
             testsupport::PathBytes(folder.filePath(QStringLiteral("above.txt"))));
    QVERIFY(chosen);
    QVERIFY(wentUp);
  }
};

QTEST_MAIN(TestAddFilesCommand)
#include "test_add_files_command.moc"
