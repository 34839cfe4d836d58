#include <QApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSysInfo>
#include <QTest>
#include <QUrl>

#include "platform/qt/file_list_view.h"

using namespace tessaline;
using namespace Qt::StringLiterals;
using platform::qt::FileListView;

namespace {

QByteArray Bytes(const std::string& text) {
  return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

QByteArrayList PathsOf(const QMimeData& data) {
  QByteArrayList paths;
  for (const std::string& path : FileListView::DroppedFilePaths(&data)) paths << Bytes(path);
  return paths;
}

// What a file manager offers: an uri-list, one URL a line, CR LF between.
std::unique_ptr<QMimeData> UriList(const QByteArray& lines) {
  auto data = std::make_unique<QMimeData>();
  data->setData(QStringLiteral("text/uri-list"), lines);
  return data;
}

// The events a drag brings, in the order the platform sends them.
struct DragResult {
  bool enterAccepted = false;
  bool moveAccepted = false;
  Qt::DropAction moveAction = Qt::IgnoreAction;
};

DragResult DragOver(QWidget* target, const QMimeData* data, Qt::DropActions actions,
                    Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  DragResult result;
  const QPoint point(10, 10);
  QDragEnterEvent enter(point, actions, data, Qt::LeftButton, modifiers);
  QApplication::sendEvent(target, &enter);
  result.enterAccepted = enter.isAccepted();
  QDragMoveEvent move(point + QPoint(3, 4), actions, data, Qt::LeftButton, modifiers);
  QApplication::sendEvent(target, &move);
  result.moveAccepted = move.isAccepted();
  result.moveAction = move.dropAction();
  return result;
}

// The buttons that the pointer moves over a widget carry.
class MoveButtons : public QObject {
 public:
  std::vector<Qt::MouseButtons> seen;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::MouseMove)
      seen.push_back(static_cast<QMouseEvent*>(event)->buttons());
    return false;
  }
};

}  // namespace

class TestFileListViewEvents : public QObject {
  Q_OBJECT

  // Everything the view tells its owner, in order.
  QStringList m_heard;
  std::vector<std::vector<std::string>> m_drops;

  std::unique_ptr<FileListView> MakeView(int rows) {
    auto view = std::make_unique<FileListView>();
    view->resize(300, 200);
    view->Model().SetHeader(QStringLiteral("File(s)"));
    for (int i = 1; i <= rows; ++i) view->AddRow("/data/" + std::to_string(i) + ".txt");
    FileListView* seen = view.get();
    platform::qt::FileListHooks hooks;
    hooks.mouseDown = [this] { m_heard << QStringLiteral("down"); };
    hooks.itemClick = [this, seen] {
      m_heard << QStringLiteral("click %1").arg(seen->SelectedRow());
    };
    hooks.mouseMove = [this](int, int) { m_heard << QStringLiteral("move"); };
    hooks.mouseUp = [this] { m_heard << QStringLiteral("up"); };
    hooks.keyDown = [this](int key) { m_heard << QStringLiteral("key %1").arg(key); };
    hooks.doubleClick = [this] { m_heard << QStringLiteral("double-click"); };
    hooks.drop = [this](const std::vector<std::string>& paths) { m_drops.push_back(paths); };
    view->SetHooks(std::move(hooks));
    view->show();
    if (!QTest::qWaitForWindowExposed(view.get())) return nullptr;
    if (!QTest::qWaitFor([&] { return view->Model().rowCount() == rows; })) return nullptr;
    return view;
  }

  static QPoint RowPoint(FileListView& view, int row) {
    return view.visualRect(view.Model().index(row - 1, 0)).center();
  }

 private slots:
  void init() {
    m_heard.clear();
    m_drops.clear();
  }

  void droppedFilePaths_data() {
    QTest::addColumn<QByteArray>("uriList");
    QTest::addColumn<QByteArrayList>("expected");

    QTest::newRow("files/two-in-order")
        << QByteArray("file:///home/ana/b.txt\r\nfile:///home/ana/a.txt\r\n")
        << QByteArrayList{"/home/ana/b.txt", "/home/ana/a.txt"};
    QTest::newRow("files/localhost")
        << QByteArray("file://localhost/srv/x.doc\r\n") << QByteArrayList{"/srv/x.doc"};
    const QByteArray thisMachine = QSysInfo::machineHostName().toUtf8();
    QTest::newRow("files/this-machine's-name") << "file://" + thisMachine + "/srv/x.doc\r\n"
                                               << QByteArrayList{"/srv/x.doc"};
    QTest::newRow("files/this-machine's-name-in-capitals")
        << "file://" + thisMachine.toUpper() + "/srv/x.doc\r\n"
        << QByteArrayList{"/srv/x.doc"};
    QTest::newRow("files/localhost-in-capitals")
        << QByteArray("file://LOCALHOST/srv/x.doc\r\n") << QByteArrayList{"/srv/x.doc"};
    QTest::newRow("files/scheme-in-capitals")
        << QByteArray("FILE:///srv/x.doc\r\n") << QByteArrayList{"/srv/x.doc"};
    QTest::newRow("files/without-final-line-break")
        << QByteArray("file:///a.txt") << QByteArrayList{"/a.txt"};
    QTest::newRow("files/folder-with-trailing-separator")
        << QByteArray("file:///home/ana/photos/\r\n") << QByteArrayList{"/home/ana/photos/"};
    QTest::newRow("encoded/space-percent-hash")
        << QByteArray("file:///tmp/a%20b%25c%23d.txt\r\n") << QByteArrayList{"/tmp/a b%c#d.txt"};
    QTest::newRow("encoded/utf8-name")
        << QByteArray("file:///tmp/K%C3%B6ln.txt\r\n") << QByteArrayList{"/tmp/K\xC3\xB6ln.txt"};
    QTest::newRow("encoded/not-utf8-kept-as-bytes")
        << QByteArray("file:///tmp/caf%E9/r%E9sum%E9.txt\r\n")
        << QByteArrayList{"/tmp/caf\xE9/r\xE9sum\xE9.txt"};
    QTest::newRow("encoded/doubled-separator-kept")
        << QByteArray("file:///tmp//a.txt\r\n") << QByteArrayList{"/tmp//a.txt"};
    QTest::newRow("mixed/other-urls-left-out")
        << QByteArray("https://example.org/a.txt\r\nfile:///b.txt\r\nsmb://host/c.txt\r\n")
        << QByteArrayList{"/b.txt"};
    QTest::newRow("mixed/comment-line-skipped")
        << QByteArray("# from a file manager\r\nfile:///b.txt\r\n") << QByteArrayList{"/b.txt"};
    QTest::newRow("refused/other-host")
        << QByteArray("file://elsewhere/x.txt\r\n") << QByteArrayList{};
    QTest::newRow("refused/this-machine's-name-as-a-domain's-start")
        << "file://" + thisMachine + ".elsewhere.example/x.txt\r\n"
        << QByteArrayList{};
    QTest::newRow("refused/web-link") << QByteArray("https://example.org/\r\n") << QByteArrayList{};
    QTest::newRow("refused/nul-in-name")
        << QByteArray("file:///tmp/a%00b.txt\r\n") << QByteArrayList{};
    QTest::newRow("refused/empty") << QByteArray() << QByteArrayList{};
  }
  void droppedFilePaths() {
    QFETCH(QByteArray, uriList);
    QFETCH(QByteArrayList, expected);
    QCOMPARE(PathsOf(*UriList(uriList)), expected);
  }

  void urlsSetInTheProgramAreReadToo() {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/one two.txt")),
                  QUrl(QStringLiteral("https://example.org/")),
                  QUrl::fromEncoded("file:///tmp/%FF.bin")});
    QCOMPARE(PathsOf(data), (QByteArrayList{"/tmp/one two.txt", "/tmp/\xFF.bin"}));
  }

  void dragOverIsRefusedWithoutFileNames_data() {
    QTest::addColumn<bool>("withText");
    QTest::addColumn<QByteArray>("uriList");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("refused/plain-text") << true << QByteArray() << false;
    QTest::newRow("refused/web-link") << true << QByteArray("https://example.org/\r\n") << false;
    QTest::newRow("accepted/file") << false << QByteArray("file:///tmp/a.txt\r\n") << true;
    QTest::newRow("accepted/file-among-links")
        << true << QByteArray("https://example.org/\r\nfile:///tmp/a.txt\r\n") << true;
  }
  void dragOverIsRefusedWithoutFileNames() {
    QFETCH(bool, withText);
    QFETCH(QByteArray, uriList);
    QFETCH(bool, accepted);

    auto view = MakeView(2);
    QVERIFY(view);
    QVERIFY(view->acceptDrops());
    QVERIFY(view->viewport()->acceptDrops());
    auto data = std::make_unique<QMimeData>();
    if (withText) data->setText(QStringLiteral("https://example.org/ some words"));
    if (!uriList.isEmpty()) data->setData(QStringLiteral("text/uri-list"), uriList);

    const DragResult result =
        DragOver(view->viewport(), data.get(), Qt::CopyAction | Qt::MoveAction);
    QCOMPARE(result.enterAccepted, accepted);
    QCOMPARE(result.moveAccepted, accepted);
    // An accepted drag keeps the effect its source proposed.
    if (accepted) QCOMPARE(result.moveAction, Qt::CopyAction);

    QDropEvent drop(QPointF(12, 12), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &drop);
    QCOMPARE(drop.isAccepted(), accepted);
    QCoreApplication::processEvents();
    QCOMPARE(m_drops.size(), std::size_t{accepted ? 1u : 0u});
    QCOMPARE(view->RowCount(), std::size_t{2});
  }

  // A source told that its files were moved may delete them.
  void dropNeverTellsTheSourceItsFilesMoved_data() {
    QTest::addColumn<int>("actions");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("proposed");
    QTest::addColumn<int>("taken");

    const int copyOrMove = Qt::CopyAction | Qt::MoveAction;
    QTest::newRow("copy/kept") << copyOrMove << int(Qt::NoModifier) << int(Qt::CopyAction)
                               << int(Qt::CopyAction);
    QTest::newRow("move/taken-as-copy")
        << copyOrMove << int(Qt::ShiftModifier) << int(Qt::MoveAction) << int(Qt::CopyAction);
    QTest::newRow("move/taken-as-link")
        << int(Qt::MoveAction | Qt::LinkAction) << int(Qt::ShiftModifier) << int(Qt::MoveAction)
        << int(Qt::LinkAction);
    QTest::newRow("link/kept") << int(Qt::LinkAction) << int(Qt::NoModifier) << int(Qt::LinkAction)
                               << int(Qt::LinkAction);
    QTest::newRow("move-only/refused") << int(Qt::MoveAction) << int(Qt::NoModifier)
                                       << int(Qt::MoveAction) << int(Qt::IgnoreAction);
  }
  void dropNeverTellsTheSourceItsFilesMoved() {
    QFETCH(int, actions);
    QFETCH(int, modifiers);
    QFETCH(int, proposed);
    QFETCH(int, taken);

    auto view = MakeView(0);
    QVERIFY(view);
    auto data = UriList("file:///tmp/a.txt\r\n");
    const auto possible = Qt::DropActions(actions);
    const auto held = Qt::KeyboardModifiers(modifiers);
    const DragResult over = DragOver(view->viewport(), data.get(), possible, held);
    QCOMPARE(over.moveAccepted, taken != Qt::IgnoreAction);
    if (over.moveAccepted) QCOMPARE(int(over.moveAction), taken);

    QDropEvent drop(QPointF(12, 12), possible, data.get(), Qt::LeftButton, held);
    QCOMPARE(int(drop.proposedAction()), proposed);
    QApplication::sendEvent(view->viewport(), &drop);
    QCOMPARE(drop.isAccepted(), taken != Qt::IgnoreAction);
    if (drop.isAccepted()) QCOMPARE(int(drop.dropAction()), taken);
    QCoreApplication::processEvents();
    QCOMPARE(m_drops.size(), std::size_t{drop.isAccepted() ? 1u : 0u});
  }

  void dropIsHandedOnAfterTheDragEnds() {
    auto view = MakeView(0);
    QVERIFY(view);
    auto data = UriList("file:///tmp/b.txt\r\nfile:///tmp/a.txt\r\n");
    DragOver(view->viewport(), data.get(), Qt::CopyAction);
    QDropEvent drop(QPointF(12, 12), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &drop);
    QVERIFY(drop.isAccepted());
    // The drag source may free its data once the drop returns.
    data.reset();
    QVERIFY(m_drops.empty());
    QTRY_COMPARE(m_drops.size(), std::size_t{1});
    QCOMPARE(m_drops[0], (std::vector<std::string>{"/tmp/b.txt", "/tmp/a.txt"}));
  }

  void pressSelectsTheRowBeforeTheClickIsHeard() {
    auto view = MakeView(5);
    QVERIFY(view);
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, RowPoint(*view, 3));
    QCOMPARE(m_heard, (QStringList{u"down"_s, u"click 3"_s}));
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, RowPoint(*view, 3));
    QCOMPARE(m_heard.last(), QStringLiteral("up"));

    m_heard.clear();
    const QPoint belowRows(20, view->viewport()->height() - 3);
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, belowRows);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, belowRows);
    QCOMPARE(m_heard, (QStringList{u"down"_s, u"up"_s}));

    m_heard.clear();
    QTest::mousePress(view->viewport(), Qt::RightButton, {}, RowPoint(*view, 2));
    QTest::mouseRelease(view->viewport(), Qt::RightButton, {}, RowPoint(*view, 2));
    QCOMPARE(m_heard, (QStringList{u"down"_s, u"up"_s}));
  }

  // Dragging with the button held is the row drag's alone: the view neither
  // moves its selection along nor scrolls nor starts a drag of its own.
  void heldButtonMovesLeaveTheSelectionAlone() {
    auto view = MakeView(30);
    QVERIFY(view);
    QVERIFY(!view->dragEnabled());
    QVERIFY(!view->hasAutoScroll());
    MoveButtons buttons;
    view->viewport()->installEventFilter(&buttons);
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, RowPoint(*view, 2));
    const int scrolledTo = view->verticalScrollBar()->value();
    for (int row : {3, 4, 5}) QTest::mouseMove(view->viewport(), RowPoint(*view, row));
    QTest::mouseMove(view->viewport(), QPoint(20, view->viewport()->height() - 1));
    QCOMPARE(view->SelectedRow(), std::size_t{2});
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, RowPoint(*view, 5));
    QCOMPARE(view->SelectedRow(), std::size_t{2});
    QCOMPARE(view->verticalScrollBar()->value(), scrolledTo);
    QCOMPARE(m_heard.count(QStringLiteral("move")), 4);
    QCOMPARE(buttons.seen, std::vector<Qt::MouseButtons>(4, Qt::LeftButton));
  }

  void noRowLiesOutsideTheRowsArea() {
    auto view = MakeView(30);
    QVERIFY(view);
    const int below = view->viewport()->height() + view->rowHeight(0);
    QVERIFY(view->indexAt(QPoint(5, below)).isValid());  // a row out of sight lies there
    QCOMPARE(view->HitTest(5, below), std::size_t{0});
    QCOMPARE(view->HitTest(view->viewport()->width() + 2, 5), std::size_t{0});
    view->EnsureVisible(30);
    QVERIFY(view->indexAt(QPoint(5, -3)).isValid());
    QCOMPARE(view->HitTest(5, -3), std::size_t{0});
    QVERIFY(view->HitTest(5, 3) > 1);
  }

  // Home and End go to the first and the last row, with or without Ctrl,
  // select it and bring it into sight.
  void homeAndEndGoToTheFirstAndTheLastRow_data() {
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::newRow("keys/plain") << Qt::KeyboardModifiers();
    QTest::newRow("keys/ctrl") << Qt::KeyboardModifiers(Qt::ControlModifier);
  }
  void homeAndEndGoToTheFirstAndTheLastRow() {
    QFETCH(Qt::KeyboardModifiers, modifiers);
    auto view = MakeView(40);
    QVERIFY(view);
    view->setFocus();
    view->SelectRow(20);
    const auto inSight = [&](int row) {
      return view->viewport()->rect().contains(view->visualRect(view->Model().index(row - 1, 0)));
    };
    QVERIFY(!inSight(40));

    QTest::keyClick(view.get(), Qt::Key_End, modifiers);
    QCOMPARE(view->SelectedRow(), std::size_t{40});
    QVERIFY(inSight(40));
    QVERIFY(!inSight(1));

    QTest::keyClick(view.get(), Qt::Key_Home, modifiers);
    QCOMPARE(view->SelectedRow(), std::size_t{1});
    QVERIFY(inSight(1));
  }

  void deleteAndDoubleClickAreHeard() {
    auto view = MakeView(3);
    QVERIFY(view);
    view->setFocus();
    QTest::keyClick(view.get(), Qt::Key_Delete);
    QTest::keyClick(view.get(), Qt::Key_Period);  // the same number as Delete's code
    QTest::keyClick(view.get(), Qt::Key_Backspace);
    QCOMPARE(m_heard, (QStringList{u"key 46"_s, u"key 0"_s, u"key 0"_s}));

    m_heard.clear();
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, RowPoint(*view, 2));
    QVERIFY(m_heard.contains(QStringLiteral("double-click")));
    QCOMPARE(m_heard.count(QStringLiteral("double-click")), 1);
  }
};

QTEST_MAIN(TestFileListViewEvents)
#include "test_file_list_view_events.moc"
