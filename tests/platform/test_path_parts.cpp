/*
 * Checks the path helpers with Qt's data-driven tests: splitting a path into folder, name and last
 * name, trimming trailing separators, joining a folder and a name, and telling hidden names. Each
 * _data slot builds a table of rows, and QtTest runs the matching slot once per row, fetching that
 * row's columns and comparing each helper's result with them. The rows cover the edge cases: root,
 * doubled slashes, trailing separators, relative paths and empty paths.
 */
#include <QTest>
#include <string>

#include "platform/path_parts.h"

using namespace tessaline;

// Lets std::string serve as a QTest column type; without it the addColumn<std::string> and QFETCH
// calls below would not compile.
Q_DECLARE_METATYPE(std::string)

class TestPathParts : public QObject {
  Q_OBJECT

 private slots:
  void parts_data() {
    QTest::addColumn<std::string>("path");
    QTest::addColumn<std::string>("folder");
    QTest::addColumn<std::string>("name");
    QTest::addColumn<std::string>("lastName");
    QTest::newRow("absolute/file") << std::string("/home/ana/a.txt") << std::string("/home/ana")
                                   << std::string("a.txt") << std::string("a.txt");
    QTest::newRow("absolute/in-root") << std::string("/a.txt") << std::string("/")
                                      << std::string("a.txt") << std::string("a.txt");
    QTest::newRow("absolute/root")
        << std::string("/") << std::string("/") << std::string() << std::string();
    QTest::newRow("absolute/doubled-root")
        << std::string("//") << std::string("/") << std::string() << std::string();
    QTest::newRow("relative/bare-name")
        << std::string("a.txt") << std::string(".") << std::string("a.txt") << std::string("a.txt");
    QTest::newRow("relative/below") << std::string("sub/a.txt") << std::string("sub")
                                    << std::string("a.txt") << std::string("a.txt");
    // A trailing separator leaves NameOf empty, while LastName skips it and gives the folder's own
    // name, "ana"; FolderOf drops only that final separator.
    QTest::newRow("trailing/folder") << std::string("/home/ana/") << std::string("/home/ana")
                                     << std::string() << std::string("ana");
    // Only one separator is dropped from the folder, so "/home/ana//" gives "/home/ana/", not
    // "/home/ana".
    QTest::newRow("trailing/doubled") << std::string("/home/ana//") << std::string("/home/ana/")
                                      << std::string() << std::string("ana");
    QTest::newRow("dots/parent") << std::string("/home/..") << std::string("/home")
                                 << std::string("..") << std::string("..");
    // An empty path is treated like a bare name in the current folder, so its folder is ".".
    QTest::newRow("empty") << std::string() << std::string(".") << std::string() << std::string();
  }

  void parts() {
    QFETCH(std::string, path);
    QFETCH(std::string, folder);
    QFETCH(std::string, name);
    QFETCH(std::string, lastName);
    QCOMPARE(std::string(platform::FolderOf(path)), folder);
    QCOMPARE(std::string(platform::NameOf(path)), name);
    QCOMPARE(std::string(platform::LastName(path)), lastName);
  }

  void withoutTrailingSeparators_data() {
    QTest::addColumn<std::string>("path");
    QTest::addColumn<std::string>("expected");
    QTest::newRow("none") << std::string("/a/b") << std::string("/a/b");
    QTest::newRow("one") << std::string("/a/b/") << std::string("/a/b");
    QTest::newRow("many") << std::string("a///") << std::string("a");
    // The root is the one path whose separator is kept, so trimming "/" or "///" gives "/" rather
    // than an empty string.
    QTest::newRow("root-stays") << std::string("/") << std::string("/");
    QTest::newRow("doubled-root") << std::string("///") << std::string("/");
    QTest::newRow("empty") << std::string() << std::string();
  }

  void withoutTrailingSeparators() {
    QFETCH(std::string, path);
    QFETCH(std::string, expected);
    QCOMPARE(std::string(platform::WithoutTrailingSeparators(path)), expected);
  }

  void joinedPath_data() {
    QTest::addColumn<std::string>("folder");
    QTest::addColumn<std::string>("name");
    QTest::addColumn<std::string>("expected");
    QTest::newRow("folder") << std::string("/home/ana") << std::string("a.txt")
                            << std::string("/home/ana/a.txt");
    QTest::newRow("folder-with-separator")
        << std::string("/home/ana/") << std::string("a.txt") << std::string("/home/ana/a.txt");
    QTest::newRow("root") << std::string("/") << std::string("a.txt") << std::string("/a.txt");
    QTest::newRow("relative") << std::string("sub") << std::string("a") << std::string("sub/a");
    // Joining with an empty name still adds the separator, giving "/home/".
    QTest::newRow("no-name") << std::string("/home") << std::string() << std::string("/home/");
  }

  void joinedPath() {
    QFETCH(std::string, folder);
    QFETCH(std::string, name);
    QFETCH(std::string, expected);
    QCOMPARE(platform::JoinedPath(folder, name), expected);
    // EndWithSeparator changes folder in place; appending the name afterwards must give the same
    // result as JoinedPath, including for a folder that already ends in "/".
    platform::EndWithSeparator(folder);
    QCOMPARE(folder + name, expected);
  }

  void hiddenNames_data() {
    QTest::addColumn<std::string>("name");
    QTest::addColumn<bool>("hidden");
    QTest::newRow("dot-file") << std::string(".bashrc") << true;
    QTest::newRow("dot-dot-file") << std::string("..hidden") << true;
    QTest::newRow("plain") << std::string("a.txt") << false;
    // "." and ".." begin with a dot but are not hidden, while "..hidden" is.
    QTest::newRow("this-folder") << std::string(".") << false;
    QTest::newRow("parent-folder") << std::string("..") << false;
    QTest::newRow("empty") << std::string() << false;
  }

  void hiddenNames() {
    QFETCH(std::string, name);
    QFETCH(bool, hidden);
    QCOMPARE(platform::IsHiddenName(name), hidden);
  }
};

QTEST_GUILESS_MAIN(TestPathParts)
#include "test_path_parts.moc"
