// The folder chooser and the input box on the Qt side, driven on the
// offscreen platform: what they show, where they open, and what they give.
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

#include "platform/qt/qt_dialogs.h"
#include "support/modal_dialog.h"
#include "support/test_files.h"

using namespace tessaline;
using testsupport::PathBytes;

using testsupport::WhenModalShows;

class TestFolderDialogs : public QObject {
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
};

QTEST_MAIN(TestFolderDialogs)
#include "test_folder_dialogs.moc"
