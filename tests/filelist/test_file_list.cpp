#include <QTest>

#include "fakes/fake_services.h"
#include "filelist/clear_list_command.h"
#include "filelist/collapse_backslashes.h"
#include "filelist/file_list.h"
#include "filelist/new_extension.h"

using namespace tessaline;

class TestFileList : public QObject {
  Q_OBJECT

 private slots:
  void collapseBackslashes_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain/unchanged") << "/home/ana/a.txt"
                                     << "/home/ana/a.txt";
    QTest::newRow("doubled/inside") << "/home/ana//a.txt"
                                    << "/home/ana/a.txt";
    QTest::newRow("run/three-leaves-two") << "/home///a.txt"
                                          << "/home//a.txt";
    QTest::newRow("run/four-leaves-two") << "/home////a.txt"
                                         << "/home//a.txt";
    QTest::newRow("root/seeded-twice") << "//a.txt"
                                       << "/a.txt";
    QTest::newRow("leading/long-run") << "////srv//share/x.doc"
                                      << "/srv/share/x.doc";
    QTest::newRow("leading/only-separators") << "////"
                                             << "/";
    QTest::newRow("relative/doubled") << "a//b"
                                      << "a/b";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("trailing/doubled") << "/tmp//"
                                      << "/tmp/";
  }
  void collapseBackslashes() {
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(QString::fromStdString(filelist::CollapseBackslashes(path.toStdString())), expected);
  }

  void listContainsPathIsExactAndCaseSensitive() {
    fakes::FakeFileList list;
    filelist::AddFileRow(list, "/a/B.txt");
    filelist::AddFileRow(list, "/a/B.txt");
    QVERIFY(filelist::ListContainsPath(list, "/a/B.txt"));
    QVERIFY(!filelist::ListContainsPath(list, "/a/b.txt"));
    QVERIFY(!filelist::ListContainsPath(list, "/a/B.txt "));
    QCOMPARE(list.rows.size(), std::size_t{2});
  }

  void removeSelectedRow() {
    fakes::FakeFileList list;
    fakes::FakeWindowPointer pointer;
    filelist::RemoveSelectedRow(list, pointer);  // empty list: nothing happens

    list.rows = {"/1", "/2", "/3"};
    filelist::RemoveSelectedRow(list, pointer);  // nothing selected
    QCOMPARE(list.rows.size(), std::size_t{3});

    list.selected = 2;
    pointer.value = platform::kPointerWait;
    filelist::RemoveSelectedRow(list, pointer);  // busy
    QCOMPARE(list.rows.size(), std::size_t{3});

    pointer.value = platform::kPointerCustom;
    filelist::RemoveSelectedRow(list, pointer);
    QCOMPARE(list.rows, (std::vector<std::string>{"/1", "/3"}));
  }

  void clearListEmptiesUnlessBusy() {
    fakes::FakeServices fake;
    fake.list.rows = {"/1", "/2"};
    fake.pointer.value = platform::kPointerWait;
    filelist::ClearFileList(fake.services);
    QCOMPARE(fake.list.rows.size(), std::size_t{2});

    fake.pointer.value = platform::kPointerDefault;
    filelist::ClearFileList(fake.services);
    QVERIFY(fake.list.rows.empty());
    filelist::ClearFileList(fake.services);  // empty list: still nothing shown
    QVERIFY(fake.dialogs.messages.empty());
    QCOMPARE(fake.newExtension.text, std::string());
  }

  void newExtensionIsStoredAtEveryChange() {
    fakes::FakeSettingsStore settings;
    for (const char* text : {"c", "cs", "csv", " csv "})
      filelist::StoreNewExtension(settings, text);
    const std::vector<std::pair<std::string, std::string>> expected{{"New Extension", "c"},
                                                                    {"New Extension", "cs"},
                                                                    {"New Extension", "csv"},
                                                                    {"New Extension", " csv "}};
    QCOMPARE(settings.writes, expected);
  }
};

QTEST_GUILESS_MAIN(TestFileList)
#include "test_file_list.moc"
