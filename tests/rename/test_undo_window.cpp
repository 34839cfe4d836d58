/*
 * Checks the main window's Undo Last Run over real files in one temporary folder. It is reached by
 * Ctrl+Z on the list, Ctrl+Z on a button, the list's context menu, or a direct call. RunOnce
 * writes three files, gives them the csv extension through PushButton2_Click and clears the
 * recorded messages, so each test sees only what the undo says. The fixture's fake dialogs record
 * every message and hand out queued answers, and init resets the fixture and empties the folder
 * before each test. Other tests show that undo does nothing while the window is busy, and that a
 * run without a journal warns once before renaming.
 */
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app/form1.h"
#include "support/test_files.h"
#include "support/window_fixture.h"

using namespace tessaline;
using testsupport::ReadAll;
using testsupport::WriteFile;

namespace {
// The question names the run by when it was made, then where.
bool IsQuestionForTwoIn(const std::string& text, const std::string& folder) {
  // Only the fixed start and end are compared, leaving the part that names when the run was made
  // unchecked. The folder must match the path bytes exactly, and the count is two because c.csv
  // already had the new extension.
  return text.starts_with("Undo the run of ") &&
         text.ends_with(" in " + folder + ": 2 files go back?");
}
}  // namespace

// "Undo Last Run" in the main window, over files in a temporary folder.
class TestUndoWindow : public QObject {
  Q_OBJECT

  testsupport::WindowFixture m_fixture;
  // One folder serves every test; init removes its files, so a test never sees another's.
  QTemporaryDir m_files;

  // The window is shown and activated so that the qWaitForWindowActive checks and the simulated
  // key presses reach it.
  std::unique_ptr<app::Form1> MakeForm(testsupport::Plug plug = {}) {
    auto form = std::make_unique<app::Form1>(m_fixture.Options(plug));
    form->show();
    form->activateWindow();
    return form;
  }

  // List rows take paths as byte strings, so names go through PathBytes.
  std::string PathOf(const char* name) const {
    return testsupport::PathBytes(m_files.filePath(QString::fromUtf8(name)));
  }

  // Files only, sorted by name, so comparisons do not depend on listing order and ignore any
  // folder.
  QStringList FileNames() const { return QDir(m_files.path()).entryList(QDir::Files, QDir::Name); }

  std::vector<std::string> Messages() const {
    std::vector<std::string> texts;
    for (const auto& message : m_fixture.dialogs.messages) texts.push_back(message.text);
    return texts;
  }

  // Counting the files here tells whether something recorded itself as a run.
  QStringList Journals() const {
    return QDir(QString::fromStdString(m_fixture.JournalFolder())).entryList(QDir::Files);
  }

  // A run of a.txt, b.txt and c.csv to "csv", then a clean slate of messages.
  std::unique_ptr<app::Form1> RunOnce() {
    // Each file holds its own name as content, so a.txt reading "a.txt" later proves the right
    // file came back. A failed write returns null, which callers check with QVERIFY(form).
    for (const char* name : {"a.txt", "b.txt", "c.csv"}) {
      if (!WriteFile(m_files.filePath(QString::fromUtf8(name)), name)) return nullptr;
    }
    auto form = MakeForm();
    for (const char* name : {"a.txt", "b.txt", "c.csv"}) form->ListView1()->AddRow(PathOf(name));
    form->Text1()->SetText("csv");
    // With a, b and c listed and csv as the new extension, the run leaves a.csv, b.csv and c.csv,
    // two of them renamed.
    form->PushButton2_Click();
    // Clearing here leaves the run's own "Done." out of what the tests count.
    m_fixture.dialogs.messages.clear();
    return form;
  }

 private slots:
  // QTest calls init before every test function; a failed Reset fails that test.
  void init() {
    QVERIFY(m_fixture.Reset());
    for (const QString& name : FileNames()) QFile::remove(m_files.filePath(name));
  }

  void undoFromTheKeyboardAndTheListMenu_data() {
    QTest::addColumn<QString>("way");
    QTest::newRow("keyboard/ctrl-z-on-the-list") << QStringLiteral("key-list");
    QTest::newRow("keyboard/ctrl-z-on-a-button") << QStringLiteral("key-button");
    QTest::newRow("menu/undo-last-run") << QStringLiteral("menu");
  }
  void undoFromTheKeyboardAndTheListMenu() {
    QFETCH(QString, way);
    auto form = RunOnce();
    QVERIFY(form);
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    QCOMPARE(FileNames(), (QStringList{QStringLiteral("a.csv"), QStringLiteral("b.csv"),
                                       QStringLiteral("c.csv")}));
    // The single queued answer says Yes to the undo question.
    m_fixture.dialogs.messageAnswers = {platform::MessageAnswer::Yes};

    if (way == QStringLiteral("menu")) {
      QStringList entries;
      // The zero-delay timer fires once the context menu is open and waiting for input. It records
      // the entries, then Down and Return choose the first one, Undo Last Run…. With no popup open
      // it returns, and the empty entry list fails the comparison below.
      QTimer::singleShot(0, this, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        for (const QAction* action : menu->actions()) entries << action->text();
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
      });
      QWidget* viewport = form->ListView1()->viewport();
      QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 20),
                              viewport->mapToGlobal(QPoint(20, 20)));
      // The comparison after sendEvent relies on the menu having been shown, answered and closed
      // within this call.
      QApplication::sendEvent(viewport, &event);
      QCOMPARE(entries,
               (QStringList{QStringLiteral("Undo Last Run…"), QStringLiteral("Preview New Names…"),
                            QStringLiteral("Fix Extensions From Content…")}));
    } else {
      // The shortcut has to work both with the list focused and with a button focused; the cast
      // gives both branches of the conditional one type.
      QWidget* target = way == QStringLiteral("key-list") ? static_cast<QWidget*>(form->ListView1())
                                                          : form->PushButton1();
      target->setFocus();
      QTest::keyClick(target, Qt::Key_Z, Qt::ControlModifier);
    }

    // The undo shows exactly two messages: the Yes/No question, then "Done." once the files are
    // back.
    const std::vector<std::string> messages = Messages();
    QCOMPARE(messages.size(), std::size_t{2});
    QVERIFY2(IsQuestionForTwoIn(messages[0], testsupport::PathBytes(m_files.path())),
             messages[0].c_str());
    QCOMPARE(messages[1], std::string("Done."));
    QCOMPARE(m_fixture.dialogs.messages.front().title, std::string("Tessaline"));
    QCOMPARE(m_fixture.dialogs.messages.front().buttons, platform::MessageButtons::YesNo);
    QCOMPARE(FileNames(), (QStringList{QStringLiteral("a.txt"), QStringLiteral("b.txt"),
                                       QStringLiteral("c.csv")}));
    // The content check shows a.txt is the original file renamed back, not a new one.
    QCOMPARE(ReadAll(m_files.filePath(QStringLiteral("a.txt"))), QByteArray("a.txt"));
    // After the undo the progress bar shows its resting text and the pointer is back to default.
    QCOMPARE(form->ProgressBar1()->Text(), std::string("Progress Bar"));
    QCOMPARE(form->Pointer().Get(), platform::kPointerDefault);
    // The undo was no run of its own.
    QCOMPARE(Journals().size(), 1);

    // A second undo finds nothing, so one undo uses up the last run.
    m_fixture.dialogs.messages.clear();
    form->UndoLastRun();
    QCOMPARE(Messages(), std::vector<std::string>{"There is no run to undo."});
    QCOMPARE(m_fixture.dialogs.messages.front().title, std::string("Tessaline"));
  }

  // Ctrl+Z in the text box goes to the box's own typing undo. The typed x is taken back, no
  // question appears and the renamed files stay as they are.
  void ctrlZInTheTextBoxUndoesTyping() {
    auto form = RunOnce();
    QVERIFY(form);
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    form->Text1()->setFocus();
    QTest::keyClicks(form->Text1(), QStringLiteral("x"));
    QCOMPARE(form->Text1()->Text(), std::string("csvx"));
    QTest::keyClick(form->Text1(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(form->Text1()->Text(), std::string("csv"));
    QVERIFY(m_fixture.dialogs.messages.empty());
    QVERIFY(QFile::exists(m_files.filePath(QStringLiteral("a.csv"))));
  }

  // The wait pointer marks the window busy; undo then returns without a message and without
  // touching the files.
  void nothingWhileBusy() {
    auto form = RunOnce();
    QVERIFY(form);
    form->Pointer().Set(platform::kPointerWait);
    form->UndoLastRun();
    QVERIFY(m_fixture.dialogs.messages.empty());
    QVERIFY(QFile::exists(m_files.filePath(QStringLiteral("a.csv"))));
  }

  void nothingDuringARun() {
    for (const char* name : {"a.txt", "b.txt"}) {
      QVERIFY(WriteFile(m_files.filePath(QString::fromUtf8(name)), name));
    }
    // The event loop plug makes the run yield, and onYield calls undo from inside the run.
    auto form = MakeForm({.eventLoop = true});
    for (const char* name : {"a.txt", "b.txt"}) form->ListView1()->AddRow(PathOf(name));
    form->Text1()->SetText("csv");
    // The first row's yield comes before the window turns busy.
    m_fixture.eventLoop.onYield = [&](std::size_t) { form->UndoLastRun(); };
    form->PushButton2_Click();
    // Only the run's "Done." appears, so the undo asked nothing, and both files keep their new
    // names.
    QCOMPARE(Messages(), std::vector<std::string>{"Done."});
    QCOMPARE(FileNames(), (QStringList{QStringLiteral("a.csv"), QStringLiteral("b.csv")}));
  }

  // A state folder that cannot be made: a file stands where its parent
  // would be. The run says so once, before its first rename, and renames
  // every file.
  void runWithoutAJournalSaysSoOnce() {
    // A plain file at this path makes the journal folder beneath it impossible to create, giving
    // the "Not a directory" text below.
    QVERIFY(WriteFile(m_files.filePath(QStringLiteral("not-a-folder")), "x"));
    for (const char* name : {"a.txt", "b.txt"}) {
      QVERIFY(WriteFile(m_files.filePath(QString::fromUtf8(name)), name));
    }
    const std::string journalFolder = PathOf("not-a-folder") + "/tessaline-works";
    app::Form1 form(m_fixture.Options({.journalFolder = journalFolder}));
    for (const char* name : {"a.txt", "b.txt"}) form.ListView1()->AddRow(PathOf(name));
    form.Text1()->SetText("csv");
    // Starts true so that the check fails if the hook never saw a first message.
    bool renamedBeforeTold = true;
    // The hook runs as each message is recorded. At the first one it notes whether a.txt has
    // already become a.csv, which must not yet be so.
    m_fixture.dialogs.onMessage = [&](const fakes::FakeDialogs::Message&) {
      if (m_fixture.dialogs.messages.size() == 1) {
        renamedBeforeTold = QFile::exists(m_files.filePath(QStringLiteral("a.csv")));
      }
    };
    form.PushButton2_Click();

    const std::vector<std::string> messages = Messages();
    QCOMPARE(messages.size(), std::size_t{2});
    QCOMPARE(messages.front(),
             "Tessaline Works could not keep a record of this run in " + journalFolder + " (" +
                 journalFolder +
                 ": Not a directory), so the run cannot be undone afterwards. The files are "
                 "renamed all the same.");
    QCOMPARE(m_fixture.dialogs.messages.front().title, std::string("Tessaline"));
    // The warning goes out with no icon, titled like the other messages.
    QCOMPARE(m_fixture.dialogs.messages.front().icon, platform::MessageIcon::None);
    QVERIFY(!renamedBeforeTold);
    QCOMPARE(messages.back(), std::string("Done."));
    // The blocking file is left in place among the renamed ones.
    QCOMPARE(FileNames(), (QStringList{QStringLiteral("a.csv"), QStringLiteral("b.csv"),
                                       QStringLiteral("not-a-folder")}));
  }
};

// QTEST_MAIN builds a QApplication, which the shown window and its widgets need.
QTEST_MAIN(TestUndoWindow)
#include "test_undo_window.moc"
