// "Add All Files In Folder" from the main window's button, offscreen, over a
// real temporary folder: the rows reach the list, and the window shows the
// wait pointer while the scan yields and the default one after it.
#include <QTemporaryDir>
#include <QTest>

#include "app/form1.h"
#include "support/test_files.h"
#include "support/window_fixture.h"

using namespace tessaline;

class TestAddAllOnWindow : public QObject {
  Q_OBJECT

  testsupport::WindowFixture m_fixture;
  QTemporaryDir m_tree;

 private slots:
  void initTestCase() {
    QVERIFY(m_fixture.Reset() && m_tree.isValid());
    QVERIFY(QDir(m_tree.path()).mkpath(QStringLiteral("sub")));
    for (const char* name : {"a.txt", "sub/b.txt", "sub/c.doc"}) {
      QVERIFY(testsupport::WriteFile(m_tree.filePath(QString::fromUtf8(name))));
    }
  }

  void buttonScansWithTheWaitPointerAndRestoresTheDefault() {
    app::Form1 form(m_fixture.Options({.eventLoop = true}));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    const std::string tree = testsupport::PathBytes(m_tree.path());
    m_fixture.dialogs.inputResults.push_back("txt");
    m_fixture.dialogs.browseResults.push_back(tree);
    std::vector<Qt::CursorShape> shapes;
    std::vector<int> pointers;
    m_fixture.eventLoop.onYield = [&](std::size_t) {
      shapes.push_back(form.cursor().shape());
      pointers.push_back(form.Pointer().Get());
    };
    QTest::mouseClick(form.PushButton4(), Qt::LeftButton);

    QVERIFY(!shapes.empty());
    for (Qt::CursorShape shape : shapes) QCOMPARE(shape, Qt::WaitCursor);
    for (int pointer : pointers) QCOMPARE(pointer, platform::kPointerWait);
    QCOMPARE(form.Pointer().Get(), platform::kPointerDefault);
    QVERIFY(form.cursor().shape() != Qt::WaitCursor);
    QCOMPARE(form.ListView1()->RowCount(), std::size_t{2});
    QCOMPARE(form.ListView1()->RowText(1), tree + "/a.txt");
    QCOMPARE(form.ListView1()->RowText(2), tree + "/sub/b.txt");
    QCOMPARE(m_fixture.dialogs.prompts.at(0).title, std::string("Tessaline"));
    QCOMPARE(m_fixture.settings.values.at("LastFolder"), tree);
    QVERIFY(m_fixture.dialogs.messages.empty());
  }
};

QTEST_MAIN(TestAddAllOnWindow)
#include "test_add_all_on_window.moc"
