// "Add All Files In Folder" from the main window's button, offscreen, over a
// real temporary folder: the rows reach the list, and the window shows the
// wait pointer while the scan yields and the default one after it.
#include <QTemporaryDir>
#include <QTest>

#include "app/form1.h"
#include "fakes/fake_dialogs.h"
#include "fakes/fake_event_loop.h"
#include "fakes/fake_settings_store.h"

using namespace tessaline;

class TestAddAllOnWindow : public QObject {
  Q_OBJECT

  QTemporaryDir m_programFolder;
  QTemporaryDir m_tree;

 private slots:
  void initTestCase() {
    QVERIFY(m_programFolder.isValid() && m_tree.isValid());
    QVERIFY(QDir(m_tree.path()).mkpath(QStringLiteral("sub")));
    for (const char* name : {"a.txt", "sub/b.txt", "sub/c.doc"}) {
      QFile file(m_tree.filePath(QString::fromUtf8(name)));
      QVERIFY(file.open(QIODevice::WriteOnly));
    }
  }

  void buttonScansWithTheWaitPointerAndRestoresTheDefault() {
    fakes::FakeSettingsStore settings;
    fakes::FakeDialogs dialogs;
    fakes::FakeEventLoop eventLoop;
    app::Form1Options options;
    options.settings = &settings;
    options.dialogs = &dialogs;
    options.eventLoop = &eventLoop;
    options.programFolder = QFile::encodeName(m_programFolder.path()).toStdString();
    app::Form1 form(options);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    const std::string tree = QFile::encodeName(m_tree.path()).toStdString();
    dialogs.inputResults.push_back("txt");
    dialogs.browseResults.push_back(tree);
    std::vector<Qt::CursorShape> shapes;
    std::vector<int> pointers;
    eventLoop.onYield = [&](std::size_t) {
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
    QCOMPARE(dialogs.prompts.at(0).title, std::string("Tessaline"));
    QCOMPARE(settings.values.at("LastFolder"), tree);
    QVERIFY(dialogs.messages.empty());
  }
};

QTEST_MAIN(TestAddAllOnWindow)
#include "test_add_all_on_window.moc"
