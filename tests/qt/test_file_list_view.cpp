#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include "platform/qt/file_list_view.h"
#include "platform/qt/row_store.h"

using namespace tessaline;
using platform::qt::FileListView;
using platform::qt::RowStore;

class TestFileListView : public QObject {
  Q_OBJECT

 private slots:
  void rowStoreKeepsTextsThroughChanges() {
    RowStore store;
    const std::string longText(3 << 20, 'x');  // longer than a chunk
    store.Append("/a");
    store.Append("");
    store.Append(longText);
    store.Append("/d");
    store.Set(0, "/a-renamed");
    store.Swap(1, 3);
    store.Remove(2);
    QCOMPARE(store.Size(), std::size_t{3});
    QCOMPARE(store.At(0), std::string_view("/a-renamed"));
    QCOMPARE(store.At(1), std::string_view("/d"));
    QCOMPARE(store.At(2), std::string_view(""));
    // Enough replacements to force the store to pack itself.
    for (int i = 0; i < 200000; ++i) store.Set(1, "/replacement-" + std::to_string(i));
    QCOMPARE(store.At(0), std::string_view("/a-renamed"));
    QCOMPARE(store.At(1), std::string_view("/replacement-199999"));
    QVERIFY(store.CharBytes() <= std::size_t{4} << 20);
  }

  void viewHearsOfNewRowsInBatches() {
    FileListView view;
    QAbstractItemModelTester tester(&view.Model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy inserted(&view.Model(), &QAbstractItemModel::rowsInserted);
    for (int i = 0; i < 1000; ++i) view.AddRow("/f" + std::to_string(i));
    // The logic sees every row at once; the view hears of them in one batch.
    QCOMPARE(view.RowCount(), std::size_t{1000});
    QCOMPARE(view.RowText(1000), std::string("/f999"));
    QCOMPARE(view.Model().rowCount(), 0);
    QTRY_COMPARE(view.Model().rowCount(), 1000);
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(view.Model().index(999, 0).data().toString(), QStringLiteral("/f999"));
  }

  void rowOperationsKeepModelAndViewConsistent() {
    FileListView view;
    QAbstractItemModelTester tester(&view.Model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    for (const char* path : {"/1", "/2", "/3", "/4"}) view.AddRow(path);
    view.SelectRow(3);  // selecting a row the view has not heard of publishes first
    QCOMPARE(view.Model().rowCount(), 4);
    QCOMPARE(view.SelectedRow(), std::size_t{3});

    view.SetRowText(1, "/one");
    QCOMPARE(view.Model().index(0, 0).data().toString(), QStringLiteral("/one"));
    view.RemoveRow(2);
    QCOMPARE(view.RowText(2), std::string("/3"));
    QCOMPARE(view.Model().rowCount(), 3);
    view.AddRow("/5");
    view.RemoveRow(4);  // not yet shown: removed without the view noticing
    QCOMPARE(view.RowCount(), std::size_t{3});
    // The next row shown is the one added after it, and nothing in its place.
    view.AddRow("/6");
    QCOMPARE(view.Model().rowCount(), 3);
    QTRY_COMPARE(view.verticalHeader()->count(), 4);
    QCOMPARE(view.Model().rowCount(), 4);
    QCOMPARE(view.Model().index(3, 0).data().toString(), QStringLiteral("/6"));

    QCOMPARE(view.RowText(0), std::string());
    QCOMPARE(view.RowText(99), std::string());
    view.Clear();
    QCOMPARE(view.RowCount(), std::size_t{0});
    QCOMPARE(view.Model().rowCount(), 0);
    QCOMPARE(view.SelectedRow(), std::size_t{0});
  }

  void hitTestFindsTheRowUnderAPoint() {
    FileListView view;
    view.resize(400, 200);
    view.Model().SetHeader(QStringLiteral("File(s)"));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    for (int i = 1; i <= 20; ++i) view.AddRow("/" + std::to_string(i));
    QTRY_COMPARE(view.Model().rowCount(), 20);
    const int height = view.rowHeight(0);
    QCOMPARE(view.HitTest(5, height / 2), std::size_t{1});
    QCOMPARE(view.HitTest(5, height * 2 + height / 2), std::size_t{3});
    QCOMPARE(view.HitTest(5, -5), std::size_t{0});
    view.EnsureVisible(20);
    QCOMPARE(view.HitTest(5, view.visualRect(view.Model().index(19, 0)).center().y()),
             std::size_t{20});
  }

  // Two long paths that differ only in their file names must not look the
  // same: the text gives way in the middle, where the folders are.
  void longPathsKeepTheirFileNamesInSight() {
    FileListView view;
    view.resize(300, 120);
    view.Model().SetHeader(QStringLiteral("File(s)"));
    view.setColumnWidth(0, 280);
    const std::string folders = "/home/ana/" + std::string(40, 'd') + "/" + std::string(40, 'e');
    view.AddRow("/first.txt");  // the row that shows where the focus is
    view.AddRow(folders + "/alpha.txt");
    view.AddRow(folders + "/omega.txt");
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTRY_COMPARE(view.Model().rowCount(), 3);

    const QImage shown = view.viewport()->grab().toImage();
    const auto rightHalf = [&](int row) {
      const QRect cell = view.visualRect(view.Model().index(row, 0));
      return shown.copy(cell.adjusted(cell.width() / 2, 0, 0, 0));
    };
    const auto leftQuarter = [&](int row) {
      const QRect cell = view.visualRect(view.Model().index(row, 0));
      return shown.copy(cell.adjusted(0, 0, -cell.width() * 3 / 4, 0));
    };
    QVERIFY(rightHalf(1) != rightHalf(2));
    QCOMPARE(leftQuarter(1), leftQuarter(2));
  }

  void missingPointerPictureKeepsThePointer() {
    FileListView view;
    view.SetPointerPicture("/nonexistent/drag.ico");
    QCOMPARE(view.viewport()->cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(view.OwnPointer().shape(), Qt::ArrowCursor);
  }
};

QTEST_MAIN(TestFileListView)
#include "test_file_list_view.moc"
