/*
 * Checks the naming helpers against table rows. ReplaceExtension swaps the text after the last dot
 * of the file name, or adds a dot and the text when the name has none. StaysInFolder tells whether
 * the result still names an entry in the path's own folder, and GetFileName takes what follows the
 * last slash. Every cell of the extension table goes through Text, so a NUL can be written into a
 * row.
 */
#include <QTest>

#include "rename/new_name.h"

using namespace tessaline;

namespace {

// Paths, new extensions and expected results all pass through here, so a NUL arrives as a single
// byte. For example, "c\\0sv" becomes the four bytes c, NUL, s, v.
std::string Text(const QString& text) {
  // "\\0" in a table cell stands for a NUL character.
  QByteArray bytes = text.toUtf8();
  // The replacement is built with an explicit length of one, because a plain "\0" literal would
  // read as an empty C string and the marker would simply be deleted.
  bytes.replace("\\0", QByteArray(1, '\0'));
  return bytes.toStdString();
}

}  // namespace

class TestNewName : public QObject {
  Q_OBJECT

 private slots:
  void replaceExtension_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("newExtension");
    QTest::addColumn<QString>("expected");  // the path itself: not renamed
    // Rows whose text holds a slash or a NUL make a target outside the file's folder, so
    // staysInFolder is false for them.
    QTest::addColumn<bool>("staysInFolder");

    QTest::newRow("plain/txt-to-csv") << "/data/report.txt"
                                      << "csv"
                                      << "/data/report.csv" << true;
    // Only the last dot counts: "archive.tar.gz" keeps ".tar" and becomes "archive.tar.zip".
    QTest::newRow("plain/last-dot-only") << "/data/archive.tar.gz"
                                         << "zip"
                                         << "/data/archive.tar.zip" << true;
    QTest::newRow("plain/trailing-dot") << "/data/notes."
                                        << "txt"
                                        << "/data/notes.txt" << true;
    // A dotfile's whole name after its dot is taken as the extension, so ".profile" becomes
    // ".txt".
    QTest::newRow("plain/dot-file") << "/data/.profile"
                                    << "txt"
                                    << "/data/.txt" << true;
    // The text is used as given, with no leading dot removed: ".csv" gives "a..csv".
    QTest::newRow("text/leading-dot-kept") << "/data/a.txt"
                                           << ".csv"
                                           << "/data/a..csv" << true;
    QTest::newRow("text/empty-leaves-the-dot") << "/data/a.txt"
                                               << ""
                                               << "/data/a." << true;
    QTest::newRow("text/spaces-kept") << "/data/a.txt"
                                      << " csv "
                                      << "/data/a. csv " << true;
    // The comparison is exact, so a change of letter case alone, "JPG" to "jpg", gives a new path.
    QTest::newRow("case/differs-is-renamed") << "/data/photo.JPG"
                                             << "jpg"
                                             << "/data/photo.jpg" << true;
    QTest::newRow("case/equal-is-skipped") << "/data/photo.jpg"
                                           << "jpg"
                                           << "/data/photo.jpg" << true;
    QTest::newRow("no-dot/gets-one") << "/data/README"
                                     << "txt"
                                     << "/data/README.txt" << true;
    // The dot in "v1.2" belongs to the folder, so README counts as having no extension and gets
    // ".txt".
    QTest::newRow("no-dot/dotted-folder-kept") << "/data/v1.2/README"
                                               << "txt"
                                               << "/data/v1.2/README.txt" << true;
    // Empty text on a name without a dot returns the path itself, whereas on "a.txt" it leaves
    // "a.".
    QTest::newRow("no-dot/empty-text-skipped") << "/data/v1.2/README"
                                               << ""
                                               << "/data/v1.2/README" << true;
    QTest::newRow("no-dot/bare-name") << "README"
                                      << "md"
                                      << "README.md" << true;
    QTest::newRow("folder/dotted-with-extension") << "/my.files/a.b.c"
                                                  << "d"
                                                  << "/my.files/a.b.d" << true;
    // A slash in the text puts the target inside "a.x", a folder below "/data", so the result no
    // longer stays in the folder.
    QTest::newRow("bad/slash-moves") << "/data/a.txt"
                                     << "x/y"
                                     << "/data/a.x/y" << false;
    QTest::newRow("bad/slash-alone") << "/data/a.txt"
                                     << "/"
                                     << "/data/a./" << false;
    QTest::newRow("bad/dot-dot-slash") << "/data/a.txt"
                                       << "/../b"
                                       << "/data/a./../b" << false;
    // After Text the target holds a NUL byte. StaysInFolder rejects it, since a C string would end
    // at that byte.
    QTest::newRow("bad/nul-cuts") << "/data/a.txt"
                                  << "c\\0sv"
                                  << "/data/a.c\\0sv" << false;
    QTest::newRow("bad/no-dot-with-slash") << "/data/README"
                                           << "a/b"
                                           << "/data/README.a/b" << false;
  }
  void replaceExtension() {
    QFETCH(QString, path);
    QFETCH(QString, newExtension);
    QFETCH(QString, expected);
    QFETCH(bool, staysInFolder);
    // Both sides are compared as std::string so that a NUL byte inside a path is compared too and
    // not cut off.
    const std::string target = rename::ReplaceExtension(Text(path), Text(newExtension));
    QCOMPARE(target, Text(expected));
    QCOMPARE(rename::StaysInFolder(Text(path), target), staysInFolder);
  }

  void getFileName_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("full-path") << "/data/report.txt"
                               << "report.txt";
    QTest::newRow("bare-name") << "report.txt"
                               << "report.txt";
    // A path ending in a separator has an empty file name.
    QTest::newRow("trailing-separator") << "/data/"
                                        << "";
    QTest::newRow("root-file") << "/a"
                               << "a";
    QTest::newRow("dotted-folder") << "/v1.2/README"
                                   << "README";
  }
  void getFileName() {
    QFETCH(QString, path);
    QFETCH(QString, expected);
    // This table has no "\\0" cells, so toStdString is enough and Text is not needed.
    QCOMPARE(rename::GetFileName(path.toStdString()), expected.toStdString());
  }
};

QTEST_GUILESS_MAIN(TestNewName)
#include "test_new_name.moc"
