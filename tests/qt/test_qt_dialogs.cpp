// The file dialog, the folder chooser and the input box on the Qt side,
// driven on the offscreen platform: what they show, where they open, and
// what they give.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <functional>

#include "platform/failure.h"
#include "platform/qt/qt_dialogs.h"
#include "support/modal_dialog.h"
#include "support/test_files.h"

using namespace tessaline;
using testsupport::PathBytes;
using testsupport::WhenModalShows;

namespace {

std::string Nul(const char* text) {
  // "|" in a table cell stands for the NUL between the dialog's parts.
  std::string result(text);
  for (char& c : result) {
    if (c == '|') c = '\0';
  }
  return result;
}

// What a user did in the file dialog, and what the test saw of it.
struct DialogVisit {
  QString title;
  bool modalOverOwner = false;
  QFileDialog::FileMode mode = QFileDialog::AnyFile;
  QString filterShown;
  QStringList listed;
};

}  // namespace

class TestQtDialogs : public QObject {
  Q_OBJECT

  QTemporaryDir m_temp;
  QWidget m_owner;

 private slots:
  void initTestCase() {
    QVERIFY(m_temp.isValid());
    QVERIFY(QDir(m_temp.path()).mkpath(QStringLiteral("Projects/2024")));
    m_owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&m_owner));
  }

  void chooserOpensOnTheStartFolderAndGivesItBack() {
    platform::qt::QtDialogs dialogs(&m_owner);
    const QString start = m_temp.filePath(QStringLiteral("Projects"));
    struct Seen {
      bool shown = false;
      QString title;
      bool modal = false;
      QWidget* owner = nullptr;
      QFileDialog::FileMode mode = QFileDialog::AnyFile;
      bool dirsOnly = false;
      QString folder;
    } seen;
    WhenModalShows<QFileDialog>([&](QFileDialog& dialog) {
      seen = {true,
              dialog.windowTitle(),
              dialog.isModal(),
              dialog.parentWidget(),
              dialog.fileMode(),
              dialog.testOption(QFileDialog::ShowDirsOnly),
              dialog.directory().absolutePath()};
      static_cast<QDialog&>(dialog).accept();
    });
    QCOMPARE(dialogs.BrowseForFolder("Please select folder:", PathBytes(start) + "/"),
             PathBytes(start));
    QVERIFY(seen.shown);
    QCOMPARE(seen.title, QStringLiteral("Please select folder:"));
    QVERIFY(seen.modal);
    QCOMPARE(seen.owner, &m_owner);
    QCOMPARE(seen.mode, QFileDialog::Directory);
    QVERIFY(seen.dirsOnly);
    QCOMPARE(seen.folder, start);
  }

  void chooserGivesTheFolderPicked() {
    platform::qt::QtDialogs dialogs(&m_owner);
    const QString start = m_temp.filePath(QStringLiteral("Projects"));
    WhenModalShows<QFileDialog>([&](QFileDialog& dialog) {
      dialog.setDirectory(start + QStringLiteral("/2024"));
      static_cast<QDialog&>(dialog).accept();
    });
    QCOMPARE(dialogs.BrowseForFolder("Please select folder:", PathBytes(start)),
             PathBytes(start + QStringLiteral("/2024")));
  }

  void chooserGivesTheRootAsASingleSeparator() {
    platform::qt::QtDialogs dialogs(&m_owner);
    WhenModalShows<QFileDialog>(
        [](QFileDialog& dialog) { static_cast<QDialog&>(dialog).accept(); });
    QCOMPARE(dialogs.BrowseForFolder("Please select folder:", "/"), std::string("/"));
  }

  void chooserWithoutAUsableStartOpensOnItsOwnDefault_data() {
    QTest::addColumn<QString>("start");
    QTest::newRow("empty") << QString();
    QTest::newRow("missing") << QStringLiteral("/no/such/folder");
    QTest::newRow("file") << QStringLiteral("a-file.txt");
  }

  void chooserWithoutAUsableStartOpensOnItsOwnDefault() {
    QFETCH(QString, start);
    if (start.endsWith(QStringLiteral(".txt"))) {
      start = m_temp.filePath(start);
      QFile file(start);
      QVERIFY(file.open(QIODevice::WriteOnly));
    }
    platform::qt::QtDialogs dialogs(&m_owner);
    QString opened;
    WhenModalShows<QFileDialog>([&](QFileDialog& dialog) {
      opened = dialog.directory().absolutePath();
      dialog.reject();
    });
    QCOMPARE(dialogs.BrowseForFolder("Please select folder:", PathBytes(start)), std::string());
    QVERIFY(!opened.isEmpty());
    QVERIFY(opened != start);
    QVERIFY(QFileInfo(opened).isDir());
    QVERIFY(m_owner.isEnabled());
  }

  void chooserCancelGivesEmptyText() {
    platform::qt::QtDialogs dialogs(&m_owner);
    WhenModalShows<QFileDialog>([](QFileDialog& dialog) { dialog.reject(); });
    QCOMPARE(dialogs.BrowseForFolder("Please select folder:", PathBytes(m_temp.path())),
             std::string());
  }

  void inputBoxShowsPromptTitleAndSelectedText() {
    platform::qt::QtDialogs dialogs(&m_owner);
    struct Seen {
      bool shown = false;
      QString title;
      QString label;
      bool modal = false;
      QWidget* owner = nullptr;
      QString text;
      QString selected;
    } seen;
    WhenModalShows<QInputDialog>([&](QInputDialog& dialog) {
      auto* edit = dialog.findChild<QLineEdit*>();
      seen = {true,
              dialog.windowTitle(),
              dialog.labelText(),
              dialog.isModal(),
              dialog.parentWidget(),
              edit ? edit->text() : QString(),
              edit ? edit->selectedText() : QString()};
      if (!edit) return;
      QTest::keyClicks(edit, QStringLiteral("doc"));
      QTest::keyClick(edit, Qt::Key_Return);
    });
    QCOMPARE(
        dialogs.InputBox("Enter file extension to load:\r\r(* for all files)", "Tessaline", "txt"),
        std::string("doc"));
    QVERIFY(seen.shown);
    QCOMPARE(seen.title, QStringLiteral("Tessaline"));
    QCOMPARE(seen.label, QStringLiteral("Enter file extension to load:\n\n(* for all files)"));
    QVERIFY(seen.modal);
    QCOMPARE(seen.owner, &m_owner);
    QCOMPARE(seen.text, QStringLiteral("txt"));
    QCOMPARE(seen.selected, QStringLiteral("txt"));
  }

  void inputBoxAnswers_data() {
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("answer");
    QTest::newRow("ok/offered-text") << true << QString() << QStringLiteral("*");
    QTest::newRow("ok/unicode") << true << QStringLiteral("\u00e9t\u00e9")
                                << QStringLiteral("\u00e9t\u00e9");
    QTest::newRow("ok/emptied") << true << QStringLiteral("\b") << QString();
    QTest::newRow("cancel/offered-text") << false << QString() << QString();
    QTest::newRow("cancel/typed-text") << false << QStringLiteral("doc") << QString();
  }

  void inputBoxAnswers() {
    QFETCH(bool, ok);
    QFETCH(QString, typed);
    QFETCH(QString, answer);
    platform::qt::QtDialogs dialogs(&m_owner);
    WhenModalShows<QInputDialog>([&](QInputDialog& dialog) {
      auto* edit = dialog.findChild<QLineEdit*>();
      if (!edit) return;
      if (typed == QStringLiteral("\b")) {
        QTest::keyClick(edit, Qt::Key_Backspace);
      } else if (!typed.isEmpty()) {
        edit->insert(typed);
      }
      if (ok) {
        static_cast<QDialog&>(dialog).accept();
      } else {
        dialog.reject();
      }
    });
    QCOMPARE(dialogs.InputBox("Enter file extension to load:", "Tessaline", "*"),
             answer.toStdString());
  }

  void messageTextShowsEachCarriageReturnAsALineBreak() {
    QCOMPARE(platform::qt::QtDialogs::DisplayText("a\r\nb\r\rc"), QStringLiteral("a\nb\n\nc"));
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

    WhenModalShows<QFileDialog>(choose);
    QCOMPARE(dialogs.ShowOpen(settings), expected);
    QCOMPARE(visit.title, QStringLiteral("Add File(s) - Hold Ctrl to select multiple files"));
    QVERIFY(visit.modalOverOwner);
    QCOMPARE(visit.mode, QFileDialog::ExistingFiles);
    QCOMPARE(visit.filterShown, QStringLiteral("All Files (*.*)"));
    QCOMPARE(visit.listed, (QStringList{QStringLiteral("README"), QStringLiteral("a.txt"),
                                        QStringLiteral("b c.txt")}));

    // One character more than the result may hold.
    settings.maxFileSize = expected.size() - 1;
    WhenModalShows<QFileDialog>(choose);
    try {
      dialogs.ShowOpen(settings);
      QFAIL("a result over the limit was given");
    } catch (const platform::Failure& failure) {
      QCOMPARE(failure.Number(), platform::kErrDialogBufferTooSmall);
    }

    WhenModalShows<QFileDialog>([](QFileDialog& dialog) { dialog.reject(); });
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
    WhenModalShows<QFileDialog>([&](QFileDialog& dialog) {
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

QTEST_MAIN(TestQtDialogs)
#include "test_qt_dialogs.moc"
