/*
 * Tests the main window, Form1: its designed layout, the stored new extension, Clear List, the
 * pointer, loading the hand cursor, start-up error reports, keys, focus marking, accessible names
 * and closing. Before each test, init resets the shared fixture, and each test builds a fresh
 * window from the fixture's options. The fixture's fake settings and dialogs record every write,
 * message and error report, and the tests check those records instead of real files or real
 * message boxes. A custom main configures the QApplication before any test runs.
 */
#include <QAccessible>
#include <QApplication>
#include <QBuffer>
#include <QHeaderView>
#include <QImageWriter>
#include <QMouseEvent>
#include <QScreen>
#include <QStyle>
#include <QTest>

#include "app/application.h"
#include "app/form1.h"
#include "app/layout.h"
#include "support/test_files.h"
#include "support/window_fixture.h"

using namespace tessaline;

namespace {

// A small cursor file of our own: an .ico written by Qt, turned into a .cur
// by its type field, with the hot spot at (3, 2).
QByteArray CursorFileBytes() {
  // The image is 32 by 32 pixels. The loop draws twenty black pixels from (3, 2) down to (12, 21),
  // two rows per column, so the first pixel drawn sits exactly on the hot spot.
  QImage image(32, 32, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  for (int i = 0; i < 20; ++i) image.setPixel(3 + i / 2, 2 + i, qRgba(0, 0, 0, 255));
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "ico");
  writer.write(image);
  QByteArray bytes = buffer.data();
  // In the ICO header, the 16-bit type at offset 2 is 1 for an icon and 2 for a cursor, so setting
  // it to 2 makes the file a .cur.
  bytes[2] = 2;
  // In a cursor's directory entry, the planes field at offsets 10 and 11 holds the hot spot's x
  // instead. It is little-endian, so the bytes 3 and 0 give x = 3.
  bytes[10] = 3;
  bytes[11] = 0;
  // The bit-count field at offsets 12 and 13 holds the hot spot's y instead, so 2 and 0 give y =
  // 2. The hand-pointer test expects the cursor's hot spot at QPoint(3, 2).
  bytes[12] = 2;
  bytes[13] = 0;
  return bytes;
}

}  // namespace

class TestForm1 : public QObject {
  Q_OBJECT

  testsupport::WindowFixture m_fixture;

  // Each call builds a separate window on the same fixture, so the settings one window writes are
  // what the next window reads.
  std::unique_ptr<app::Form1> MakeForm() {
    return std::make_unique<app::Form1>(m_fixture.Options());
  }

  // Sends a button-less move to local point (2, 2) straight to the widget, synchronously. The
  // window's pointer handling then reacts as if the mouse hovered there, without a real mouse.
  void MoveOver(QWidget* widget) {
    QMouseEvent move(QEvent::MouseMove, QPointF(2, 2), widget->mapToGlobal(QPointF(2, 2)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
  }

 private slots:
  // Resets the fixture before every test, so recorded messages, settings writes and the
  // end-process count start fresh. A failed reset fails the test.
  void init() { QVERIFY(m_fixture.Reset()); }

  void opensLaidOutAsDesigned() {
    auto form = MakeForm();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));

    QCOMPARE(form->windowTitle(), QStringLiteral("Tessaline Works"));
    QCOMPARE(form->Services().applicationTitle, std::string("Tessaline"));
    // The minimum size equals the maximum and there is no maximise button, so the window keeps
    // this one size.
    QCOMPARE(form->size(), QSize(536, 380));
    QCOMPARE(form->minimumSize(), form->maximumSize());
    QVERIFY(!(form->windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(form->windowFlags() & Qt::WindowMinimizeButtonHint);
    QCOMPARE(form->palette().color(QPalette::Window), QColor(Qt::white));
    QCOMPARE(form->Frame1()->palette().color(QPalette::Window), QColor(Qt::white));

    QCOMPARE(app::kListView1Rect, QRect(8, 8, 520, 169));
    QCOMPARE(app::kPushButton3Rect, QRect(8, 217, 256, 27));

    QCOMPARE(form->PushButton1()->text(), QStringLiteral("Add File(s)"));
    QCOMPARE(form->PushButton4()->text(), QStringLiteral("Add All Files In Folder"));
    QCOMPARE(form->PushButton3()->text(), QStringLiteral("Clear List"));
    QCOMPARE(form->PushButton5()->text(), QStringLiteral("Load Sample/Example Files"));
    QCOMPARE(form->PushButton2()->text(), QStringLiteral("Start Renaming"));
    QCOMPARE(form->Frame1()->title(),
             QStringLiteral("Change All File Extensions To This  Extension"));
    QCOMPARE(form->ProgressBar1()->text(), QStringLiteral("Progress Bar"));
    QCOMPARE(form->ProgressBar1()->value(), 0);
    QCOMPARE(form->ListView1()->toolTip(),
             QStringLiteral(
                 "Drag and drop files here. Double-click item to remove it. Move | line to right "
                 "and out of window to reveal full names."));

    QCOMPARE(form->PushButton2()->font().family(), QStringLiteral("Arial"));
    QCOMPARE(form->PushButton2()->font().pointSizeF(), 11.25);
    QVERIFY(form->PushButton2()->font().bold());
    QCOMPARE(form->ListView1()->font().pointSizeF(), 9.0);
    QVERIFY(form->ListView1()->font().bold());

    auto* list = form->ListView1();
    QCOMPARE(list->Model().columnCount(), 1);
    QCOMPARE(list->Model().headerData(0, Qt::Horizontal).toString(), QStringLiteral("File(s)"));
    QCOMPARE(list->columnWidth(0), app::Twips(7000));
    QCOMPARE(list->RowCount(), std::size_t{0});

    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(list));
    std::vector<QWidget*> tabOrder;
    // Walks the focus chain from the list and keeps only widgets that take Tab focus, stopping at
    // seven. Those seven must match the designed order.
    for (QWidget* w = list; tabOrder.size() < 7; w = w->nextInFocusChain()) {
      if (w->focusPolicy() & Qt::TabFocus) tabOrder.push_back(w);
    }
    const std::vector<QWidget*> expected{list,
                                         form->Text1(),
                                         form->PushButton1(),
                                         form->PushButton4(),
                                         form->PushButton2(),
                                         form->PushButton3(),
                                         form->PushButton5()};
    QCOMPARE(tabOrder, expected);
    QVERIFY(m_fixture.dialogs.messages.empty());
  }

  void newExtensionComesBackAndIsStoredAtEveryKeystroke() {
    auto first = MakeForm();
    QCOMPARE(first->Text1()->text(), QString());
    // Filling the box at start-up writes the (absent, so empty) value back.
    QCOMPARE(m_fixture.settings.values.at("New Extension"), std::string());

    // Clears the recorded writes so that only the keystrokes below are checked.
    m_fixture.settings.writes.clear();
    first->Text1()->setFocus();
    QTest::keyClicks(first->Text1(), QStringLiteral(" cs"));
    // One write per key: typing " cs" stores " ", then " c", then " cs", and the leading space is
    // kept as typed.
    const std::vector<std::pair<std::string, std::string>> typed{
        {"New Extension", " "}, {"New Extension", " c"}, {"New Extension", " cs"}};
    QCOMPARE(m_fixture.settings.writes, typed);
    // Destroys the first window before the second one reads the settings, so the restart sees the
    // last stored value.
    first.reset();

    auto restarted = MakeForm();
    QCOMPARE(restarted->Text1()->text(), QStringLiteral(" cs"));
  }

  void unsavableNewExtensionIsToldOnceAndTypingGoesOn() {
    auto form = MakeForm();
    m_fixture.settings.writeFailure =
        platform::Failure(platform::kErrPermissionDenied, "Permission denied");
    // All three keystrokes fail to save, yet only one message appears, and the box still shows
    // everything typed.
    QTest::keyClicks(form->Text1(), QStringLiteral("txt"));
    QCOMPARE(form->Text1()->text(), QStringLiteral("txt"));
    QCOMPARE(m_fixture.dialogs.messages.size(), std::size_t{1});
    QVERIFY(m_fixture.dialogs.messages[0].text.starts_with("Permission denied"));
  }

  void clearListEmptiesTheListUnlessBusy() {
    auto form = MakeForm();
    form->ListView1()->AddRow("/a.txt");
    form->ListView1()->AddRow("/b.txt");
    // While the pointer shows the wait state, Clear List ignores clicks. Going back to the default
    // state lets the same click clear both rows.
    form->Pointer().Set(platform::kPointerWait);
    QTest::mouseClick(form->PushButton3(), Qt::LeftButton);
    QCOMPARE(form->ListView1()->RowCount(), std::size_t{2});
    form->Pointer().Set(platform::kPointerDefault);
    QTest::mouseClick(form->PushButton3(), Qt::LeftButton);
    QCOMPARE(form->ListView1()->RowCount(), std::size_t{0});
    QVERIFY(m_fixture.dialogs.messages.empty());
  }

  void pointerFollowsTheButtonsUnlessWaiting() {
    auto form = MakeForm();  // no hand picture beside the program
    // With no cursor file beside the program, hovering a button still sets the custom state, but
    // the visible cursor stays an arrow.
    MoveOver(form->PushButton4());
    QCOMPARE(form->Pointer().Get(), platform::kPointerCustom);
    QCOMPARE(form->cursor().shape(), Qt::ArrowCursor);
    MoveOver(form->Frame1());
    QCOMPARE(form->Pointer().Get(), platform::kPointerDefault);
    // Moves over a button first so that the move to the next widget is a real change from the
    // custom state.
    MoveOver(form->PushButton1());
    MoveOver(form->ListView1()->viewport());
    QCOMPARE(form->Pointer().Get(), platform::kPointerDefault);
    MoveOver(form->PushButton1());
    MoveOver(form.get());
    QCOMPARE(form->Pointer().Get(), platform::kPointerDefault);

    // In the wait state, hovering any button, the frame, the window or the list keeps the wait
    // state. Every widget then shows the wait cursor until the state is reset, and the text box
    // gets its I-beam back.
    form->Pointer().Set(platform::kPointerWait);
    for (QWidget* over :
         {static_cast<QWidget*>(form->PushButton2()), static_cast<QWidget*>(form->Frame1()),
          static_cast<QWidget*>(form.get()), form->ListView1()->viewport()}) {
      MoveOver(over);
      QCOMPARE(form->Pointer().Get(), platform::kPointerWait);
    }
    QCOMPARE(form->cursor().shape(), Qt::WaitCursor);
    QCOMPARE(form->Text1()->cursor().shape(), Qt::WaitCursor);
    QCOMPARE(form->ListView1()->viewport()->cursor().shape(), Qt::WaitCursor);
    form->Pointer().Set(platform::kPointerDefault);
    QCOMPARE(form->Text1()->cursor().shape(), Qt::IBeamCursor);
  }

  void handPointerComesFromTheProgramFolder() {
    // The cursor file is written under the program folder before the window is built, because
    // start-up is when the window reads it.
    QVERIFY(testsupport::WriteFile(m_fixture.ProgramFile(QStringLiteral("HAND-M.CUR")),
                                   CursorFileBytes()));
    auto form = MakeForm();
    QVERIFY(m_fixture.dialogs.messages.empty());
    MoveOver(form->PushButton2());
    QCOMPARE(form->cursor().shape(), Qt::BitmapCursor);
    QCOMPARE(form->cursor().hotSpot(), QPoint(3, 2));
  }

  void unreadableHandPointerIsReportedAndStartUpGoesOn() {
    // Bytes that are not a picture produce exactly one error report, carrying the "Invalid
    // picture" text, the start-up location and 108. Start-up then goes on and still fills the list
    // header.
    QVERIFY(testsupport::WriteFile(m_fixture.ProgramFile(QStringLiteral("HAND-M.CUR")),
                                   "not a picture"));
    auto form = MakeForm();
    QCOMPARE(m_fixture.dialogs.ErrorReports(),
             (std::vector<std::string>{platform::ErrorReport::Text(
                 "Invalid picture", "in Brackwater2021/08/31.Form1.Form_Load ", 108,
                 "help@tessaline.example")}));
    QCOMPARE(form->ListView1()->Model().headerData(0, Qt::Horizontal).toString(),
             QStringLiteral("File(s)"));
  }

  // A report during start-up is placed over the window, so the window has
  // its place on the screen before start-up runs.
  void startUpReportsFindTheWindowCentred() {
    QVERIFY(testsupport::WriteFile(m_fixture.ProgramFile(QStringLiteral("HAND-M.CUR")),
                                   "not a picture"));
    std::vector<QRect> placesAtReports;
    // Records where each Form1 top-level window stands at the moment a message is shown, so the
    // check sees the window's place during start-up, not after it.
    m_fixture.dialogs.onMessage = [&](const fakes::FakeDialogs::Message&) {
      for (QWidget* window : QApplication::topLevelWidgets()) {
        if (qobject_cast<app::Form1*>(window)) placesAtReports.push_back(window->geometry());
      }
    };
    auto form = MakeForm();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The expected place is the 536 by 380 window centred in the primary screen's available area.
    // It must be that place both at the single report and afterwards.
    const QRect centred =
        QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, QSize(536, 380), screen);
    QCOMPARE(placesAtReports, std::vector<QRect>{centred});
    QCOMPARE(form->geometry(), centred);
  }

  void unreadableSettingsAreReportedAtStartUp() {
    // A failing settings read is reported once for each of the three reads, with 110, 126 and 132
    // as the numbers. The window still opens with its title.
    m_fixture.settings.readFailure =
        platform::Failure(platform::kErrPermissionDenied, "Permission denied");
    auto form = MakeForm();
    const std::string location = "in Brackwater2021/08/31.Form1.Form_Load ";
    QCOMPARE(
        m_fixture.dialogs.ErrorReports(),
        (std::vector<std::string>{platform::ErrorReport::Text("Permission denied", location, 110,
                                                              "help@tessaline.example"),
                                  platform::ErrorReport::Text("Permission denied", location, 126,
                                                              "help@tessaline.example"),
                                  platform::ErrorReport::Text("Permission denied", location, 132,
                                                              "help@tessaline.example")}));
    QCOMPARE(form->windowTitle(), QStringLiteral("Tessaline Works"));
  }

  void keysPressTheFocusedButton_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("key/space") << int(Qt::Key_Space) << int(Qt::NoModifier);
    QTest::newRow("key/return") << int(Qt::Key_Return) << int(Qt::NoModifier);
    // Keypad Enter is sent with the keypad modifier, as a real keypad would send it. Each key
    // pressed on the focused Clear List button must clear the one row.
    QTest::newRow("key/keypad-enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
  }
  void keysPressTheFocusedButton() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    auto form = MakeForm();
    form->show();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    form->ListView1()->AddRow("/a.txt");
    form->PushButton3()->setFocus();
    QVERIFY(form->PushButton3()->hasFocus());
    QTest::keyClick(form->PushButton3(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(form->ListView1()->RowCount(), std::size_t{0});
  }

  // The list has the focus when the window opens, and shows it even while
  // it has no rows.
  void theFocusedListIsMarked() {
    auto form = MakeForm();
    form->show();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    auto* list = form->ListView1();
    QVERIFY(list->hasFocus());
    // Reads the list's left edge at mid-height from a rendered grab. With focus, that pixel must
    // differ from the unfocused one and equal the active highlight colour, even though the list
    // has no rows.
    const auto edge = [list] { return list->grab().toImage().pixelColor(0, list->height() / 2); };
    const QColor marked = edge();
    form->Text1()->setFocus();
    QVERIFY(!list->hasFocus());
    const QColor unmarked = edge();
    QVERIFY2(marked != unmarked, qPrintable(marked.name()));
    QCOMPARE(marked, list->palette().color(QPalette::Active, QPalette::Highlight));
  }

  void everyControlIsNamedForAssistiveTechnology() {
    auto form = MakeForm();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    const auto name = [](QObject* object) {
      return QAccessible::queryAccessibleInterface(object)->text(QAccessible::Name);
    };
    for (QPushButton* button : {form->PushButton1(), form->PushButton2(), form->PushButton3(),
                                form->PushButton4(), form->PushButton5()}) {
      QCOMPARE(name(button), button->text());
    }
    // The text box takes the frame's title as its name, including the double space.
    QCOMPARE(name(form->Text1()), QStringLiteral("Change All File Extensions To This  Extension"));

    form->ListView1()->AddRow("/home/ana/a.txt");
    // The row is published to the model before the accessible table is queried, and the test
    // expects one row and one column from it.
    form->ListView1()->Model().Publish();
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(form->ListView1());
    QCOMPARE(list->text(QAccessible::Name), QStringLiteral("File(s)"));
    QAccessibleTableInterface* table = list->tableInterface();
    QVERIFY(table);
    QCOMPARE(table->columnCount(), 1);
    QCOMPARE(table->rowCount(), 1);
    QCOMPARE(table->columnDescription(0), QStringLiteral("File(s)"));
    QCOMPARE(table->cellAt(0, 0)->text(QAccessible::Name), QStringLiteral("/home/ana/a.txt"));

    // The progress bar's accessible name follows the text set on it.
    form->ProgressBar1()->SetText("Processing: a.txt");
    QCOMPARE(name(form->ProgressBar1()), QStringLiteral("Processing: a.txt"));
  }

  void closingEndsTheProcess() {
    auto form = MakeForm();
    form->show();
    // Closing must go through the fixture's end-process hook exactly once.
    QVERIFY(form->close());
    QCOMPARE(m_fixture.endProcessCalls, 1);
  }
};

// A custom main replaces QTEST_MAIN so that ConfigureApplication sets up the application before
// any test creates a window.
int main(int argc, char** argv) {
  QApplication application(argc, argv);
  tessaline::app::ConfigureApplication(application);
  TestForm1 test;
  return QTest::qExec(&test, argc, argv);
}
#include "test_form1.moc"
