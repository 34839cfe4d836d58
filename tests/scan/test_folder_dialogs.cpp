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
#include <QTimer>
#include <functional>

#include "platform/qt/qt_dialogs.h"
#include "support/test_files.h"

using namespace tessaline;
using testsupport::PathBytes;

namespace {

// Runs `act` on the dialog of type T once it is on screen, from inside its
// own event loop, as a user would.
template <class T>
void WhenShown(std::function<void(T&)> act) {
  auto* timer = new QTimer;
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, act] {
    auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible()) return;
    timer->stop();
    timer->deleteLater();
    act(*dialog);
  });
  timer->start();
}

}  // namespace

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
    bool seen = false;
    WhenShown<QFileDialog>([&](QFileDialog& dialog) {
      seen = true;
      QCOMPARE(dialog.windowTitle(), QStringLiteral("Please select folder:"));
      QVERIFY(dialog.isModal());
      QCOMPARE(dialog.parentWidget(), &m_owner);
      QCOMPARE(dialog.fileMode(), QFileDialog::Directory);
      QVERIFY(dialog.testOption(QFileDialog::ShowDirsOnly));
      QCOMPARE(dialog.directory().absolutePath(), start);
      static_cast<QDialog&>(dialog).accept();
    });
    QCOMPARE(dialogs.BrowseForFolder("Please select folder:", PathBytes(start) + "/"),
             PathBytes(start));
    QVERIFY(seen);
  }

  void chooserGivesTheFolderPicked() {
    platform::qt::QtDialogs dialogs(&m_owner);
    const QString start = m_temp.filePath(QStringLiteral("Projects"));
    WhenShown<QFileDialog>([&](QFileDialog& dialog) {
      dialog.setDirectory(start + QStringLiteral("/2024"));
      static_cast<QDialog&>(dialog).accept();
    });
    QCOMPARE(dialogs.BrowseForFolder("Please select folder:", PathBytes(start)),
             PathBytes(start + QStringLiteral("/2024")));
  }

  void chooserGivesTheRootAsASingleSeparator() {
    platform::qt::QtDialogs dialogs(&m_owner);
    WhenShown<QFileDialog>([](QFileDialog& dialog) { static_cast<QDialog&>(dialog).accept(); });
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
    WhenShown<QFileDialog>([&](QFileDialog& dialog) {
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
    WhenShown<QFileDialog>([](QFileDialog& dialog) { dialog.reject(); });
    QCOMPARE(dialogs.BrowseForFolder("Please select folder:", PathBytes(m_temp.path())),
             std::string());
  }

  void inputBoxShowsPromptTitleAndSelectedText() {
    platform::qt::QtDialogs dialogs(&m_owner);
    bool seen = false;
    WhenShown<QInputDialog>([&](QInputDialog& dialog) {
      seen = true;
      QCOMPARE(dialog.windowTitle(), QStringLiteral("Tessaline"));
      QCOMPARE(dialog.labelText(),
               QStringLiteral("Enter file extension to load:\n\n(* for all files)"));
      QVERIFY(dialog.isModal());
      QCOMPARE(dialog.parentWidget(), &m_owner);
      auto* edit = dialog.findChild<QLineEdit*>();
      QVERIFY(edit);
      QCOMPARE(edit->text(), QStringLiteral("txt"));
      QCOMPARE(edit->selectedText(), QStringLiteral("txt"));
      QTest::keyClicks(edit, QStringLiteral("doc"));
      QTest::keyClick(edit, Qt::Key_Return);
    });
    QCOMPARE(
        dialogs.InputBox("Enter file extension to load:\r\r(* for all files)", "Tessaline", "txt"),
        std::string("doc"));
    QVERIFY(seen);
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
    WhenShown<QInputDialog>([&](QInputDialog& dialog) {
      auto* edit = dialog.findChild<QLineEdit*>();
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
