#include <QTest>

#include "fakes/fake_services.h"
#include "filelist/list_handlers.h"

using namespace tessaline;
using fakes::FakeFileList;
using Rows = std::vector<std::string>;

Q_DECLARE_METATYPE(Rows)
Q_DECLARE_METATYPE(std::vector<int>)
Q_DECLARE_METATYPE(std::vector<std::size_t>)

namespace {

// A point inside a row of the fake list; row 0 is a point below every row.
int RowY(std::size_t row) {
  return row == 0 ? 10000 : static_cast<int>(row - 1) * FakeFileList::kRowHeight + 5;
}

Rows Numbered(int count) {
  Rows rows;
  for (int i = 1; i <= count; ++i) rows.push_back("/data/" + std::to_string(i) + ".txt");
  return rows;
}

// A press on a row: the view selects it before the click is heard.
void PressRow(fakes::FakeServices& fake, filelist::ListHandlers& handlers, std::size_t row) {
  handlers.MouseDown();
  fake.list.selected = row;
  handlers.ItemClick();
}

// Between the two screen heights, where a drag never scrolls.
constexpr int kQuietScreenY = 330;

// What happened before a move that must not exchange rows.
enum class Before { ClickThenPressBelowRows, ClickWithoutButton, PressWithNoSelectedRow };

}  // namespace

class TestListHandlers : public QObject {
  Q_OBJECT

 private slots:
  void dragMovesThePathOneExchangeAtATime_data() {
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<int>("pressed");
    QTest::addColumn<std::vector<int>>("overRows");
    QTest::addColumn<Rows>("expected");
    QTest::addColumn<int>("selected");

    const Rows six = Numbered(6);
    const auto at = [&](std::initializer_list<int> order) {
      Rows rows;
      for (int i : order) rows.push_back(six[static_cast<std::size_t>(i - 1)]);
      return rows;
    };
    QTest::newRow("down/row2-over-3-and-4")
        << six << 2 << std::vector<int>{3, 4} << at({1, 3, 4, 2, 5, 6}) << 4;
    QTest::newRow("up/row5-over-4-3-2")
        << six << 5 << std::vector<int>{4, 3, 2} << at({1, 5, 2, 3, 4, 6}) << 2;
    QTest::newRow("jump/row1-to-row5")
        << six << 1 << std::vector<int>{5} << at({5, 2, 3, 4, 1, 6}) << 5;
    QTest::newRow("back/down-then-up-again") << six << 2 << std::vector<int>{3, 2} << six << 2;
    QTest::newRow("still/on-the-dragged-row") << six << 3 << std::vector<int>{3, 3} << six << 3;
    QTest::newRow("outside/below-every-row") << six << 3 << std::vector<int>{0} << six << 3;
    const Rows same{"/d/a.txt", "/d/b.txt", "/d/a.txt", "/d/c.txt"};
    QTest::newRow("same-path/never-exchanged") << same << 1 << std::vector<int>{3} << same << 1;
    QTest::newRow("same-path/passed-over-by-a-jump")
        << same << 1 << std::vector<int>{3, 4}
        << Rows{"/d/c.txt", "/d/b.txt", "/d/a.txt", "/d/a.txt"} << 4;
  }
  void dragMovesThePathOneExchangeAtATime() {
    QFETCH(Rows, rows);
    QFETCH(int, pressed);
    QFETCH(std::vector<int>, overRows);
    QFETCH(Rows, expected);
    QFETCH(int, selected);

    fakes::FakeServices fake;
    fake.list.rows = rows;
    fake.shell.cursor.y = kQuietScreenY;
    filelist::ListHandlers handlers(fake.services);
    PressRow(fake, handlers, static_cast<std::size_t>(pressed));
    for (int row : overRows) {
      handlers.MouseMove(7, RowY(static_cast<std::size_t>(row)));
      QCOMPARE(handlers.HoverItem(), std::size_t{0});
    }
    QCOMPARE(fake.list.rows, expected);
    QCOMPARE(fake.list.selected, static_cast<std::size_t>(selected));
    QCOMPARE(handlers.DragItem(), static_cast<std::size_t>(selected));
    QVERIFY(fake.list.madeVisible.empty());
  }

  void dragScrollsByThePointersScreenHeight_data() {
    QTest::addColumn<int>("screenY");
    QTest::addColumn<int>("pressed");
    QTest::addColumn<int>("over");
    QTest::addColumn<std::vector<std::size_t>>("madeVisible");

    using Visible = std::vector<std::size_t>;
    QTest::newRow("above/over-row1") << 304 << 2 << 1 << Visible{};
    QTest::newRow("above/over-row6") << 304 << 5 << 6 << Visible{5};
    QTest::newRow("above/screen-top") << 0 << 4 << 3 << Visible{2};
    QTest::newRow("band/at-305") << 305 << 2 << 3 << Visible{};
    QTest::newRow("band/at-364") << 364 << 2 << 3 << Visible{};
    QTest::newRow("below/at-365") << 365 << 2 << 3 << Visible{4};
    QTest::newRow("below/over-last-row") << 900 << 5 << 6 << Visible{};
    QTest::newRow("no-exchange/no-scroll") << 0 << 3 << 3 << Visible{};
  }
  void dragScrollsByThePointersScreenHeight() {
    QFETCH(int, screenY);
    QFETCH(int, pressed);
    QFETCH(int, over);
    QFETCH(std::vector<std::size_t>, madeVisible);

    fakes::FakeServices fake;
    fake.list.rows = Numbered(6);
    filelist::ListHandlers handlers(fake.services);
    PressRow(fake, handlers, static_cast<std::size_t>(pressed));
    // Far from the point in the list: only the screen position counts.
    fake.shell.cursor = {5000, screenY};
    handlers.MouseMove(7, RowY(static_cast<std::size_t>(over)));
    QCOMPARE(fake.list.madeVisible, madeVisible);
  }

  void clickShowsTheDragCursorAndReleaseTheArrow() {
    fakes::FakeServices fake;
    fake.list.rows = Numbered(3);
    filelist::ListHandlers handlers(fake.services);
    PressRow(fake, handlers, 2);
    QVERIFY(handlers.DragActive());
    QCOMPARE(handlers.DragItem(), std::size_t{2});
    QCOMPARE(fake.list.pointer, platform::kPointerCustom);
    QCOMPARE(fake.list.pointerPicture, std::string("/opt/tessaline/drag.ico"));

    handlers.MouseUp();
    QVERIFY(!handlers.DragActive());
    QCOMPARE(fake.list.pointer, platform::kPointerArrow);
    QCOMPARE(handlers.DragItem(), std::size_t{0});
  }

  // Each way a move can come without a row being dragged.
  void moveWithoutADraggedRowExchangesNothing_data() {
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("over");
    QTest::newRow("press/below-rows-after-an-earlier-click")
        << static_cast<int>(Before::ClickThenPressBelowRows) << 4;
    QTest::newRow("click/without-a-button-down")
        << static_cast<int>(Before::ClickWithoutButton) << 3;
    QTest::newRow("click/with-no-selected-row")
        << static_cast<int>(Before::PressWithNoSelectedRow) << 3;
  }
  void moveWithoutADraggedRowExchangesNothing() {
    QFETCH(int, before);
    QFETCH(int, over);

    fakes::FakeServices fake;
    fake.list.rows = Numbered(5);
    fake.shell.cursor.y = kQuietScreenY;
    filelist::ListHandlers handlers(fake.services);
    switch (static_cast<Before>(before)) {
      case Before::ClickThenPressBelowRows:
        PressRow(fake, handlers, 2);
        handlers.MouseUp();
        handlers.MouseDown();  // below the rows: no row is clicked
        break;
      case Before::ClickWithoutButton:
        fake.list.selected = 1;
        handlers.ItemClick();
        break;
      case Before::PressWithNoSelectedRow:
        handlers.MouseDown();
        handlers.ItemClick();
        QCOMPARE(handlers.DragItem(), std::size_t{0});
        break;
    }
    handlers.MouseMove(7, RowY(static_cast<std::size_t>(over)));
    QCOMPARE(fake.list.rows, Numbered(5));
  }

  void moveResetsTheWindowPointerUnlessBusyAndDragsEvenWhenBusy() {
    fakes::FakeServices fake;
    fake.list.rows = Numbered(3);
    fake.shell.cursor.y = kQuietScreenY;
    filelist::ListHandlers handlers(fake.services);
    fake.pointer.value = platform::kPointerCustom;
    handlers.MouseMove(7, RowY(1));
    QCOMPARE(fake.pointer.value, platform::kPointerDefault);

    fake.pointer.value = platform::kPointerWait;
    fake.pointer.history.clear();
    PressRow(fake, handlers, 1);
    handlers.MouseMove(7, RowY(2));
    QVERIFY(fake.pointer.history.empty());
    QCOMPARE(fake.list.rows, (Rows{"/data/2.txt", "/data/1.txt", "/data/3.txt"}));
  }

  void deleteAndDoubleClickRemoveTheSelectedRow_data() {
    QTest::addColumn<bool>("doubleClick");
    QTest::addColumn<int>("keyCode");
    QTest::addColumn<int>("rowCount");
    QTest::addColumn<int>("selected");
    QTest::addColumn<bool>("busy");
    QTest::addColumn<Rows>("expected");

    const Rows without2{"/data/1.txt", "/data/3.txt"};
    QTest::newRow("delete/selected-row")
        << false << platform::kKeyDelete << 3 << 2 << false << without2;
    QTest::newRow("delete/busy") << false << platform::kKeyDelete << 3 << 2 << true << Numbered(3);
    QTest::newRow("delete/no-selection")
        << false << platform::kKeyDelete << 3 << 0 << false << Numbered(3);
    QTest::newRow("delete/empty-list")
        << false << platform::kKeyDelete << 0 << 0 << false << Rows{};
    QTest::newRow("other-key/nothing")
        << false << platform::kKeyNone << 3 << 2 << false << Numbered(3);
    QTest::newRow("double-click/selected-row") << true << 0 << 3 << 2 << false << without2;
    QTest::newRow("double-click/busy") << true << 0 << 3 << 2 << true << Numbered(3);
    QTest::newRow("double-click/empty-list") << true << 0 << 0 << 0 << false << Rows{};
  }
  void deleteAndDoubleClickRemoveTheSelectedRow() {
    QFETCH(bool, doubleClick);
    QFETCH(int, keyCode);
    QFETCH(int, rowCount);
    QFETCH(int, selected);
    QFETCH(bool, busy);
    QFETCH(Rows, expected);

    fakes::FakeServices fake;
    fake.list.rows = Numbered(rowCount);
    fake.list.selected = static_cast<std::size_t>(selected);
    if (busy) fake.pointer.value = platform::kPointerWait;
    filelist::ListHandlers handlers(fake.services);
    if (doubleClick) {
      handlers.DoubleClick();
    } else {
      handlers.KeyDown(keyCode);
    }
    QCOMPARE(fake.list.rows, expected);
    QVERIFY(fake.dialogs.messages.empty());
  }

  // Delete while a button is still held: the dragged path must stay the one
  // that moves.
  void removingARowDuringADragKeepsTheDraggedPath() {
    fakes::FakeServices fake;
    fake.list.rows = Numbered(5);
    fake.shell.cursor.y = kQuietScreenY;
    filelist::ListHandlers handlers(fake.services);
    PressRow(fake, handlers, 4);
    fake.list.selected = 2;
    handlers.KeyDown(platform::kKeyDelete);
    QCOMPARE(handlers.DragItem(), std::size_t{3});
    handlers.MouseMove(7, RowY(1));
    QCOMPARE(fake.list.rows, (Rows{"/data/4.txt", "/data/3.txt", "/data/1.txt", "/data/5.txt"}));

    fake.list.selected = 1;  // the dragged row itself goes
    handlers.DoubleClick();
    QCOMPARE(handlers.DragItem(), std::size_t{0});
    handlers.MouseMove(7, RowY(3));
    QCOMPARE(fake.list.rows, (Rows{"/data/3.txt", "/data/1.txt", "/data/5.txt"}));
  }
};

QTEST_GUILESS_MAIN(TestListHandlers)
#include "test_list_handlers.moc"
