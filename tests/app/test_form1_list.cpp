/*
 * Exercises the file list of the main window through the events a user produces: file and folder
 * drops, row drags that reorder paths, and Delete or double-click removal. Each test builds a
 * fresh window from the shared window fixture, and the fixture's fake shell supplies the screen
 * position of the pointer. Every test also gets a fresh temporary folder whose file names are
 * handled as raw bytes. Rows are numbered from 1, while the Qt model underneath is indexed from 0,
 * so helpers convert between the two. Most tests end by checking that no dialog message was shown.
 */
#include <QApplication>
#include <QDir>
#include <QImageWriter>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "app/application.h"
#include "app/form1.h"
#include "support/test_files.h"
#include "support/window_fixture.h"

using namespace tessaline;
using testsupport::FileDrag;
using testsupport::PathBytes;
using Rows = std::vector<std::string>;

// Registers the row list and the list of row numbers as metatypes, so that QTest data columns can
// carry them.
Q_DECLARE_METATYPE(Rows)
Q_DECLARE_METATYPE(std::vector<int>)

namespace {

// Between the two screen heights where a row drag scrolls the list.
constexpr int kQuietScreenY = 330;

// Enter, move and drop, as the platform delivers them to the widget under
// the pointer. Answers whether the drop was taken.
bool Drop(QWidget* target, const QMimeData* data) {
  // A single point inside the viewport serves enter, move and drop alike, so all three land on the
  // same spot.
  const QPoint point(20, 20);
  QDragEnterEvent enter(point, Qt::CopyAction | Qt::LinkAction, data, Qt::LeftButton,
                        Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  QDragMoveEvent move(point, Qt::CopyAction | Qt::LinkAction, data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &move);
  // A refused move ends the gesture with no drop, as the platform would end it, so the caller sees
  // false.
  if (!move.isAccepted()) return false;
  QDropEvent drop(QPointF(point), Qt::CopyAction | Qt::LinkAction, data, Qt::LeftButton,
                  Qt::NoModifier);
  QApplication::sendEvent(target, &drop);
  return drop.isAccepted();
}

}  // namespace

class TestForm1List : public QObject {
  Q_OBJECT

  testsupport::WindowFixture m_fixture;
  // Created again in each init and dropped in each cleanup, so no test sees another test's files.
  std::unique_ptr<QTemporaryDir> m_data;

  std::unique_ptr<app::Form1> MakeForm() {
    auto form = std::make_unique<app::Form1>(m_fixture.Options({.shell = true}));
    form->show();
    // A null result makes each caller's QVERIFY(form) fail instead of testing a window that never
    // appeared.
    if (!QTest::qWaitForWindowExposed(form.get())) return nullptr;
    return form;
  }

  // A small drag cursor of the test's own drawing.
  void WriteDragIcon() {
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // Draws one opaque black line along row 16, from x 4 through 27, on an otherwise transparent
    // image.
    for (int i = 4; i < 28; ++i) image.setPixel(i, 16, qRgba(0, 0, 0, 255));
    // Written as drag.ico into the fixture's program folder; without this file a row drag keeps
    // the arrow pointer, as the missing-cursor test shows.
    QImageWriter writer(m_fixture.ProgramFile(QStringLiteral("drag.ico")), "ico");
    QVERIFY(writer.write(image));
  }

  // Built from bytes: a name need not be UTF-8.
  std::string DataPath(const char* relative) const {
    return PathBytes(m_data->path()) + "/" + relative;
  }

  static void MakeFile(const std::string& path) {
    // Parent folders are made first, so nested names such as tree/sub/deeper/c.txt can be created
    // in a single call.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream file(path, std::ios::binary);
    file << "x";
    QVERIFY(file.good());
  }

  static Rows RowsOf(platform::qt::FileListView& list) {
    Rows rows;
    // RowCount and RowText count from 1, so the loop runs from 1 through RowCount inclusive.
    for (std::size_t i = 1; i <= list.RowCount(); ++i) rows.push_back(list.RowText(i));
    return rows;
  }

  static void Fill(platform::qt::FileListView& list, const Rows& rows) {
    for (const std::string& row : rows) list.AddRow(row);
    // QTRY_COMPARE keeps handling events until the model holds every added row, so rows that
    // arrive after AddRow returns are still counted.
    QTRY_COMPARE(list.Model().rowCount(), static_cast<int>(rows.size()));
  }

  static QPoint RowPoint(platform::qt::FileListView& list, int row) {
    // Row numbers start at 1 and model rows at 0; row 2, for example, is model index 1.
    return list.visualRect(list.Model().index(row - 1, 0)).center();
  }

 private slots:
  void init() {
    m_data = std::make_unique<QTemporaryDir>();
    QVERIFY(m_fixture.Reset() && m_data->isValid());
    // Places the fake screen pointer between the two scroll heights, so row drags in other tests
    // never scroll the list; the scrolling test moves it on purpose.
    m_fixture.shell.cursor = {400, kQuietScreenY};
  }

  // QTemporaryDir reads names as text and cannot remove one that is not
  // UTF-8; the bytes-based removal can.
  void cleanup() {
    std::error_code ignored;
    std::filesystem::remove_all(PathBytes(m_data->path()), ignored);
    // The folder is already gone by this point, and turning auto-removal off stops the
    // QTemporaryDir destructor from trying to remove it again.
    m_data->setAutoRemove(false);
    m_data.reset();
  }

  void theListTakesDropsAndTheWindowDoesNot() {
    auto form = MakeForm();
    QVERIFY(form);
    // Only the list's viewport takes drops, not the window, and the list does not start Qt drags
    // of its own rows.
    QVERIFY(!form->acceptDrops());
    QVERIFY(form->ListView1()->viewport()->acceptDrops());
    QVERIFY(!form->ListView1()->dragEnabled());
  }

  void droppedFilesAreAddedInOrderExactlyAsDropped() {
    auto form = MakeForm();
    QVERIFY(form);
    const std::string b = DataPath("b.txt");
    const std::string a = DataPath("~a.txt");
    const std::string hidden = DataPath(".hidden");
    const std::string notUtf8 = DataPath("caf\xE9.txt");
    for (const std::string& path : {b, a, hidden, notUtf8}) MakeFile(path);
    // The same file as b, but written with a doubled slash; it still becomes a row of its own,
    // spelled exactly as dropped.
    const std::string doubled = PathBytes(m_data->path()) + "//b.txt";

    auto drag = FileDrag({b, a, hidden, notUtf8, doubled});
    QVERIFY(Drop(form->ListView1()->viewport(), drag.get()));
    QTRY_COMPARE(form->ListView1()->RowCount(), std::size_t{5});
    // The tilde name, the dot name and the non-UTF-8 name are all kept, since dropped files are
    // not filtered.
    QCOMPARE(RowsOf(*form->ListView1()), (Rows{b, a, hidden, notUtf8, doubled}));
    QVERIFY(m_fixture.dialogs.messages.empty());
  }

  void droppedFolderAddsItsTreeThroughTheAdmissionRule() {
    auto form = MakeForm();
    QVERIFY(form);
    // One admitted file per folder: the order within a folder is the
    // file system's own.
    for (const char* file : {"tree/a.txt", "tree/~a.txt.lock", "tree/.hidden", "tree/sub/b.txt",
                             "tree/sub/deeper/.also-hidden", "tree/sub/deeper/c.txt"}) {
      MakeFile(DataPath(file));
    }
    auto drag = FileDrag({DataPath("tree")});
    QVERIFY(Drop(form->ListView1()->viewport(), drag.get()));
    QTRY_COMPARE(form->ListView1()->RowCount(), std::size_t{3});
    // Dot files and the ~a.txt.lock file are left out. A folder's own file comes before the files
    // of its subfolders.
    QCOMPARE(RowsOf(*form->ListView1()), (Rows{DataPath("tree/a.txt"), DataPath("tree/sub/b.txt"),
                                               DataPath("tree/sub/deeper/c.txt")}));
    QVERIFY(m_fixture.dialogs.messages.empty());
  }

  void droppedFoldersCountAnEmptyOneAndAVanishedPath() {
    auto form = MakeForm();
    QVERIFY(form);
    for (const char* file : {"one/x.txt", "one/s/y.txt", "two/z.txt", "loose.txt"}) {
      MakeFile(DataPath(file));
    }
    // A folder that holds only an empty folder adds no rows.
    QVERIFY(QDir().mkpath(m_data->filePath(QStringLiteral("empty/also-empty"))));
    // gone.txt and gone-folder are never created. They are skipped without a message, and the
    // remaining items keep their drop order.
    auto drag = FileDrag({DataPath("one"), DataPath("gone.txt"), DataPath("empty"),
                          DataPath("loose.txt"), DataPath("gone-folder"), DataPath("two")});
    QVERIFY(Drop(form->ListView1()->viewport(), drag.get()));
    QTRY_COMPARE(form->ListView1()->RowCount(), std::size_t{4});
    QCOMPARE(RowsOf(*form->ListView1()), (Rows{DataPath("one/x.txt"), DataPath("one/s/y.txt"),
                                               DataPath("loose.txt"), DataPath("two/z.txt")}));
    QVERIFY(m_fixture.dialogs.messages.empty());
  }

  void dropDuringABusyWindowStillAdds() {
    auto form = MakeForm();
    QVERIFY(form);
    MakeFile(DataPath("a.txt"));
    // The wait pointer marks the window as busy.
    form->Pointer().Set(platform::kPointerWait);
    auto drag = FileDrag({DataPath("a.txt")});
    QVERIFY(Drop(form->ListView1()->viewport(), drag.get()));
    QTRY_COMPARE(form->ListView1()->RowCount(), std::size_t{1});
    // Adding the dropped files leaves the busy pointer in place.
    QCOMPARE(form->Pointer().Get(), platform::kPointerWait);
  }

  void dataWithoutFileNamesIsRefused() {
    auto form = MakeForm();
    QVERIFY(form);
    QMimeData text;
    text.setText(QStringLiteral("/etc/hostname"));
    // Plain text that looks like a path is not a file name, so the drop is refused.
    QVERIFY(!Drop(form->ListView1()->viewport(), &text));
    QMimeData link;
    link.setUrls({QUrl(QStringLiteral("https://example.org/file.txt"))});
    // A web URL is not a local file, so this drop is refused as well.
    QVERIFY(!Drop(form->ListView1()->viewport(), &link));
    // Handles any queued events before counting, so rows that a late add would have produced are
    // not missed.
    QCoreApplication::processEvents();
    QCOMPARE(form->ListView1()->RowCount(), std::size_t{0});
  }

  void rowDragMovesThePath_data() {
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<int>("pressed");
    QTest::addColumn<std::vector<int>>("overRows");
    QTest::addColumn<Rows>("expected");
    QTest::addColumn<int>("selected");

    const Rows five{"/d/1", "/d/2", "/d/3", "/d/4", "/d/5"};
    // Each move exchanges the dragged path with the row under the pointer: over 3 gives 1,3,2,4,5,
    // then over 4 gives 1,3,4,2,5, and the selection follows the path to row 4.
    QTest::newRow("down/row2-over-3-and-4")
        << five << 2 << std::vector<int>{3, 4} << Rows{"/d/1", "/d/3", "/d/4", "/d/2", "/d/5"} << 4;
    // A move straight to row 5 swaps rows 1 and 5 and leaves the rows in between alone.
    QTest::newRow("jump/row1-to-row5")
        << five << 1 << std::vector<int>{5} << Rows{"/d/5", "/d/2", "/d/3", "/d/4", "/d/1"} << 5;
    const Rows same{"/d/a", "/d/b", "/d/a"};
    // Rows 1 and 3 hold equal paths, so nothing is exchanged and row 1 stays selected.
    QTest::newRow("same-path/never-exchanged") << same << 1 << std::vector<int>{3} << same << 1;
  }
  void rowDragMovesThePath() {
    QFETCH(Rows, rows);
    QFETCH(int, pressed);
    QFETCH(std::vector<int>, overRows);
    QFETCH(Rows, expected);
    QFETCH(int, selected);

    // The icon is written before the window is made, so this test's press should show the bitmap
    // cursor.
    WriteDragIcon();
    auto form = MakeForm();
    QVERIFY(form);
    platform::qt::FileListView& list = *form->ListView1();
    Fill(list, rows);
    QWidget* viewport = list.viewport();

    QTest::mousePress(viewport, Qt::LeftButton, {}, RowPoint(list, pressed));
    // The bitmap cursor from drag.ico appears as soon as the button is pressed on a row.
    QCOMPARE(viewport->cursor().shape(), Qt::BitmapCursor);
    for (int row : overRows) QTest::mouseMove(viewport, RowPoint(list, row));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, RowPoint(list, overRows.back()));

    QCOMPARE(RowsOf(list), expected);
    // The selection is checked twice: through SelectedRow, and through the model text at that row.
    QCOMPARE(list.SelectedRow(), static_cast<std::size_t>(selected));
    QCOMPARE(list.Model().index(selected - 1, 0).data().toString(),
             QString::fromStdString(expected[static_cast<std::size_t>(selected - 1)]));
    // Releasing the button restores the arrow pointer.
    QCOMPARE(viewport->cursor().shape(), Qt::ArrowCursor);
  }

  void pressBelowTheRowsAfterAClickMovesNothing() {
    auto form = MakeForm();
    QVERIFY(form);
    platform::qt::FileListView& list = *form->ListView1();
    const Rows rows{"/d/1", "/d/2", "/d/3"};
    Fill(list, rows);
    QWidget* viewport = list.viewport();
    // Clicking row 1 selects it; the press that follows shows that this selection alone does not
    // start a drag.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, RowPoint(list, 1));
    // Four pixels above the bottom of the viewport, which lies below three short rows, so the
    // press hits no row.
    const QPoint belowRows(30, viewport->height() - 4);
    QTest::mousePress(viewport, Qt::LeftButton, {}, belowRows);
    QTest::mouseMove(viewport, RowPoint(list, 3));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, RowPoint(list, 3));
    QCOMPARE(RowsOf(list), rows);
  }

  void dragCursorMissingKeepsTheListsPointer() {
    auto form = MakeForm();  // no drag.ico beside the program
    QVERIFY(form);
    platform::qt::FileListView& list = *form->ListView1();
    Fill(list, {"/d/1", "/d/2"});
    QTest::mousePress(list.viewport(), Qt::LeftButton, {}, RowPoint(list, 1));
    // With no drag.ico the pointer stays an arrow, yet the drag below still swaps the two rows.
    QCOMPARE(list.viewport()->cursor().shape(), Qt::ArrowCursor);
    QTest::mouseMove(list.viewport(), RowPoint(list, 2));
    QTest::mouseRelease(list.viewport(), Qt::LeftButton, {}, RowPoint(list, 2));
    QCOMPARE(RowsOf(list), (Rows{"/d/2", "/d/1"}));
    QVERIFY(m_fixture.dialogs.messages.empty());
  }

  void dragScrollsByTheScreenHeightOfThePointer() {
    auto form = MakeForm();
    QVERIFY(form);
    platform::qt::FileListView& list = *form->ListView1();
    Rows rows;
    for (int i = 1; i <= 40; ++i) rows.push_back("/d/" + std::to_string(i));
    Fill(list, rows);
    QWidget* viewport = list.viewport();
    // HitTest(5, 1) gives the 1-based number of the row at the top of the viewport.
    const int firstShown = [&] { return static_cast<int>(list.HitTest(5, 1)); }();
    QCOMPARE(firstShown, 1);

    // Dragging the last row in sight down past the bottom brings the next
    // one into sight.
    int lastShown = 1;
    // Index lastShown is row lastShown+1. The loop stops at the first row whose bottom reaches the
    // viewport's bottom edge, so rows 1 through lastShown lie wholly in view.
    while (list.visualRect(list.Model().index(lastShown, 0)).bottom() < viewport->height()) {
      ++lastShown;
    }
    QVERIFY(lastShown > 2 && lastShown < 40);
    QTest::mousePress(viewport, Qt::LeftButton, {}, RowPoint(list, lastShown - 1));
    // A screen height of 600 is below the lower scroll height, so a drag there scrolls the list
    // down.
    m_fixture.shell.cursor.y = 600;
    QTest::mouseMove(viewport, RowPoint(list, lastShown));
    // The top row is no longer row 1 once the list has scrolled.
    QVERIFY(list.HitTest(5, 1) > 1);
    QVERIFY(
        !viewport->rect().intersected(list.visualRect(list.Model().index(lastShown, 0))).isEmpty());

    // And back up: with the pointer high on the screen the row above comes.
    m_fixture.shell.cursor.y = 10;
    const int top = static_cast<int>(list.HitTest(5, 1));
    QTest::mouseMove(viewport, RowPoint(list, top + 1));  // exchange with a row in sight
    QTest::mouseMove(viewport, RowPoint(list, top));
    // Moving onto the top row scrolls up by exactly one row.
    QCOMPARE(static_cast<int>(list.HitTest(5, 1)), top - 1);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, RowPoint(list, top));
  }

  void deleteAndDoubleClickRemoveTheSelectedRow_data() {
    QTest::addColumn<bool>("doubleClick");
    QTest::addColumn<bool>("busy");
    QTest::addColumn<Rows>("expected");
    const Rows rows{"/d/1", "/d/2", "/d/3"};
    QTest::newRow("delete/removes") << false << false << Rows{"/d/1", "/d/3"};
    // While the window is busy, the Delete key removes nothing.
    QTest::newRow("delete/busy") << false << true << rows;
    QTest::newRow("double-click/removes") << true << false << Rows{"/d/1", "/d/3"};
    // While the window is busy, a double-click removes nothing either.
    QTest::newRow("double-click/busy") << true << true << rows;
  }
  void deleteAndDoubleClickRemoveTheSelectedRow() {
    QFETCH(bool, doubleClick);
    QFETCH(bool, busy);
    QFETCH(Rows, expected);

    auto form = MakeForm();
    QVERIFY(form);
    platform::qt::FileListView& list = *form->ListView1();
    Fill(list, {"/d/1", "/d/2", "/d/3"});
    if (busy) form->Pointer().Set(platform::kPointerWait);
    if (doubleClick) {
      QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, RowPoint(list, 2));
    } else {
      QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, RowPoint(list, 2));
      QTest::keyClick(&list, Qt::Key_Delete);
    }
    QCOMPARE(RowsOf(list), expected);
    // The model's own count must agree with RowCount after the removal.
    QCOMPARE(list.Model().rowCount(), static_cast<int>(expected.size()));
    QVERIFY(m_fixture.dialogs.messages.empty());
  }

  // The row the keys move to comes into sight, so Delete removes a row the
  // user can see.
  void keysKeepTheCurrentRowInSight_data() {
    QTest::addColumn<std::vector<int>>("keys");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("expected");
    QTest::newRow("keys/ctrl-end")
        << std::vector<int>{Qt::Key_End} << int(Qt::ControlModifier) << 40;
    QTest::newRow("keys/down-past-the-view")
        << std::vector<int>(20, Qt::Key_Down) << int(Qt::NoModifier) << 21;
    QTest::newRow("keys/page-down-twice")
        << std::vector<int>{Qt::Key_PageDown, Qt::Key_PageDown} << int(Qt::NoModifier) << -1;
    QTest::newRow("keys/ctrl-end-then-home")
        << std::vector<int>{Qt::Key_End, Qt::Key_Home} << int(Qt::ControlModifier) << 1;
  }
  void keysKeepTheCurrentRowInSight() {
    QFETCH(std::vector<int>, keys);
    QFETCH(int, modifiers);
    QFETCH(int, expected);
    auto form = MakeForm();
    QVERIFY(form);
    platform::qt::FileListView& list = *form->ListView1();
    Rows rows;
    for (int i = 1; i <= 40; ++i) rows.push_back("/d/" + std::to_string(i));
    Fill(list, rows);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, RowPoint(list, 1));
    for (const int key : keys) {
      // The same modifiers go with every key in the list.
      QTest::keyClick(&list, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    }
    const int current = static_cast<int>(list.SelectedRow());
    if (expected > 0) QCOMPARE(current, expected);
    QVERIFY(current > 0);
    const QRect shown = list.visualRect(list.Model().index(current - 1, 0));
    QVERIFY2(list.viewport()->rect().contains(shown), qPrintable(QString::number(current)));

    QTest::keyClick(&list, Qt::Key_Delete);
    QCOMPARE(list.RowCount(), std::size_t{39});
    const Rows left = RowsOf(list);
    // Nothing has been reordered, so row n still holds /d/n, and its path must be the one that was
    // deleted.
    QVERIFY(std::find(left.begin(), left.end(), "/d/" + std::to_string(current)) == left.end());
  }

  void deleteOnAnEmptyListOrWithoutSelectionDoesNothing() {
    auto form = MakeForm();
    QVERIFY(form);
    platform::qt::FileListView& list = *form->ListView1();
    list.setFocus();
    QTest::keyClick(&list, Qt::Key_Delete);
    // A double-click on an empty list must not remove anything or show an error.
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, QPoint(30, 30));
    Fill(list, {"/d/1", "/d/2"});
    // The rows were added without any click, so nothing is selected and Delete has nothing to
    // remove.
    QTest::keyClick(&list, Qt::Key_Delete);
    QCOMPARE(RowsOf(list), (Rows{"/d/1", "/d/2"}));
    QVERIFY(m_fixture.dialogs.messages.empty());
  }
};

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  // The application is configured before the tests run, the same way the program configures
  // itself.
  tessaline::app::ConfigureApplication(application);
  TestForm1List test;
  return QTest::qExec(&test, argc, argv);
}
#include "test_form1_list.moc"
