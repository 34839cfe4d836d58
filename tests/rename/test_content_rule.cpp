// The content rule on real files made from the bytes that mark each kind,
// each under a right name, a wrong name and no extension, as the shared MIME
// database installed on the system reads them.
#include <QTemporaryDir>
#include <QTest>
#include <string>

#include "fakes/fake_file_system.h"
#include "platform/posix/posix_file_content.h"
#include "rename/content_rule.h"
#include "rename/new_name.h"
#include "support/content_samples.h"
#include "support/test_files.h"

using namespace tessaline;
using rename::ContentFit;
using testsupport::Sample;

// Registering ContentFit and Sample lets QTest::addColumn and QFETCH carry them as cells of the
// data table. Without the registration those columns would not compile.
Q_DECLARE_METATYPE(ContentFit)
Q_DECLARE_METATYPE(Sample)

class TestContentRule : public QObject {
  Q_OBJECT

  QTemporaryDir m_files;

 private slots:
  // What becomes of each file: the content's type, and the name the file
  // would get ("" when it keeps its own).
  void eachKindUnderEachName_data() {
    QTest::addColumn<Sample>("sample");
    QTest::addColumn<QString>("name");
    QTest::addColumn<ContentFit>("fit");
    QTest::addColumn<QString>("type");
    // newName is the bare file name the rule would give, with no folder. It is checked only on
    // Differs rows and is left "" elsewhere.
    QTest::addColumn<QString>("newName");
    // Each text cell is turned into a QString here, because QTest checks every cell's type against
    // its column's type. A raw const char* cell in a QString column would fail that check.
    const auto row = [](const char* tag, Sample sample, const char* name, ContentFit fit,
                        const char* type, const char* newName) {
      QTest::newRow(tag) << sample << QString::fromUtf8(name) << fit << QString::fromUtf8(type)
                         << QString::fromUtf8(newName);
    };
    const ContentFit fits = ContentFit::Fits;
    const ContentFit differs = ContentFit::Differs;
    row("jpeg/right", Sample::Jpeg, "photo.jpg", fits, "image/jpeg", "");
    // A fitting name need not use the type's first extension or its letter case: "PHOTO.JPEG" is
    // expected to fit image/jpeg just as "photo.jpg" does.
    row("jpeg/right in capitals", Sample::Jpeg, "PHOTO.JPEG", fits, "image/jpeg", "");
    // The new name keeps the stem and swaps the extension for the type's own: "photo.txt" with
    // image/jpeg gives "photo.jpg".
    row("jpeg/wrong", Sample::Jpeg, "photo.txt", differs, "image/jpeg", "photo.jpg");
    // With no dot in the name, the type's extension is added rather than swapped: "photo" becomes
    // "photo.jpg".
    row("jpeg/no extension", Sample::Jpeg, "photo", differs, "image/jpeg", "photo.jpg");
    row("png/right", Sample::Png, "chart.png", fits, "image/png", "");
    row("png/wrong", Sample::Png, "chart.jpg", differs, "image/png", "chart.png");
    row("png/no extension", Sample::Png, "chart", differs, "image/png", "chart.png");
    row("gif/right", Sample::Gif, "wave.gif", fits, "image/gif", "");
    row("gif/wrong", Sample::Gif, "wave.html", differs, "image/gif", "wave.gif");
    row("gif/no extension", Sample::Gif, "wave", differs, "image/gif", "wave.gif");
    row("pdf/right", Sample::Pdf, "invoice.pdf", fits, "application/pdf", "");
    row("pdf/wrong", Sample::Pdf, "invoice.html", differs, "application/pdf", "invoice.pdf");
    row("pdf/no extension", Sample::Pdf, "invoice", differs, "application/pdf", "invoice.pdf");
    row("zip/right", Sample::Zip, "bundle.zip", fits, "application/zip", "");
    row("zip/wrong", Sample::Zip, "bundle.bin", differs, "application/zip", "bundle.zip");
    row("zip/no extension", Sample::Zip, "bundle", differs, "application/zip", "bundle.zip");
    // The database knows an Office document by its name only: its content
    // reads as the zip it is, which the document's type inherits.
    row("ooxml/right", Sample::WordDocument, "report.docx", fits, "application/zip", "");
    row("ooxml/wrong", Sample::WordDocument, "report.txt", differs, "application/zip",
        "report.zip");
    row("ooxml/no extension", Sample::WordDocument, "report", differs, "application/zip",
        "report.zip");
    row("mp3/right", Sample::Mp3, "song.mp3", fits, "audio/mpeg", "");
    row("mp3/wrong", Sample::Mp3, "song.jpg", differs, "audio/mpeg", "song.mp3");
    row("mp3/no extension", Sample::Mp3, "song", differs, "audio/mpeg", "song.mp3");
    row("mp4/right", Sample::Mp4, "clip.mp4", fits, "video/mp4", "");
    row("mp4/wrong", Sample::Mp4, "clip.txt", differs, "video/mp4", "clip.mp4");
    row("mp4/no extension", Sample::Mp4, "clip", differs, "video/mp4", "clip.mp4");
    // A script is plain text too.
    row("script/right", Sample::ShellScript, "build.sh", fits, "application/x-shellscript", "");
    row("script/as plain text", Sample::ShellScript, "build.txt", fits, "application/x-shellscript",
        "");
    row("script/wrong", Sample::ShellScript, "build.jpg", differs, "application/x-shellscript",
        "build.sh");
    row("script/no extension", Sample::ShellScript, "build", differs, "application/x-shellscript",
        "build.sh");
    // Tables and notes read as plain text, which their own types inherit.
    row("csv/right", Sample::Csv, "table.csv", fits, "text/plain", "");
    // The new name follows the content's type, not the file's own kind: text/plain gives "txt", so
    // "table.jpg" becomes "table.txt" and not "table.csv".
    row("csv/wrong", Sample::Csv, "table.jpg", differs, "text/plain", "table.txt");
    row("csv/no extension", Sample::Csv, "table", differs, "text/plain", "table.txt");
    row("markdown/right", Sample::Markdown, "notes.md", fits, "text/plain", "");
    row("markdown/wrong", Sample::Markdown, "notes.pdf", differs, "text/plain", "notes.txt");
    row("markdown/no extension", Sample::Markdown, "notes", differs, "text/plain", "notes.txt");
    row("text/right", Sample::PlainText, "letter.txt", fits, "text/plain", "");
    row("text/wrong", Sample::PlainText, "letter.png", differs, "text/plain", "letter.txt");
    row("text/no extension", Sample::PlainText, "letter", differs, "text/plain", "letter.txt");
    // "README" has no extension, yet it is expected to fit, so the rule's check of a name goes
    // beyond the extension alone.
    row("text/a name of its kind", Sample::PlainText, "README", fits, "text/plain", "");
    // A dotfile's name is all extension: the rule would leave ".txt".
    row("text/dotfile", Sample::PlainText, ".signature", ContentFit::AllExtension, "text/plain",
        "");
    // An empty file gets Empty under any name, with no type and no new name.
    row("empty/right", Sample::Empty, "empty.txt", ContentFit::Empty, "", "");
    row("empty/wrong", Sample::Empty, "empty.jpg", ContentFit::Empty, "", "");
    row("empty/no extension", Sample::Empty, "empty", ContentFit::Empty, "", "");
    // Bytes the database gives no type get Unrecognised and no type, even under a name such as
    // "noise.jpg".
    row("noise/right", Sample::Noise, "noise.bin", ContentFit::Unrecognised, "", "");
    row("noise/wrong", Sample::Noise, "noise.jpg", ContentFit::Unrecognised, "", "");
    row("noise/no extension", Sample::Noise, "noise", ContentFit::Unrecognised, "", "");
  }
  // Each row writes its sample under its own name and looks at it on the real disk. The row then
  // checks the fit and the type's name and description, the kept reason where one applies, and the
  // new name where the content differs.
  void eachKindUnderEachName() {
    QFETCH(Sample, sample);
    QFETCH(QString, name);
    QFETCH(ContentFit, fit);
    QFETCH(QString, type);
    QFETCH(QString, newName);
    // The temporary folder lives as long as the test object and is shared by every row.
    const QString file = m_files.filePath(name);
    QVERIFY(testsupport::WriteFile(file, testsupport::SampleBytes(sample)));
    // The rule takes the path as a std::string, so the Qt path is converted to those bytes first.
    const std::string path = testsupport::PathBytes(file);

    platform::posix::PosixFileContent disk;
    rename::ContentRule rule;
    std::string failure;
    // Look fills `failure` only when the file cannot be read. None of these rows expects that, so
    // it must stay empty.
    const rename::ContentVerdict verdict = rule.Look(disk, path, failure);
    QCOMPARE(verdict.fit, fit);
    QVERIFY(failure.empty());
    // kNoContentType marks a verdict without a type, as for the Empty and Unrecognised rows. Their
    // type column is "".
    const bool typed = verdict.type != rename::kNoContentType;
    // QString() and an empty QString compare equal, so an untyped verdict matches a "" cell.
    QCOMPARE(typed ? QString::fromStdString(rule.Type(verdict.type).name) : QString(), type);
    if (typed) QVERIFY(!rule.Type(verdict.type).description.empty());
    // A file kept for a reason says why.
    if (fit != ContentFit::Fits && fit != ContentFit::Differs) {
      QVERIFY(!rename::KeptReason(fit).empty());
    }
    if (fit == ContentFit::Differs) {
      // The whole path goes through ReplaceExtension and only its last part is compared. For
      // example, ".../chart.jpg" with "png" gives "chart.png", whatever the temporary folder is
      // called.
      const std::string target = rename::ReplaceExtension(path, rule.Type(verdict.type).extension);
      QCOMPARE(QString::fromStdString(rename::GetFileName(target)), newName);
    }
    // Removing each row's file keeps the shared folder to one file at a time.
    QFile::remove(file);
  }

  // What is not read is kept, with the reason; a file that cannot be read
  // is a failure with the system's words.
  void whatIsNotReadKeepsItsName_data() {
    // The kind is an int so that -1 can stand for a failed read instead of a file kind.
    QTest::addColumn<int>("kind");
    QTest::addColumn<ContentFit>("fit");
    QTest::addColumn<QString>("reason");
    QTest::newRow("not read/a link")
        << int(platform::FileStart::Kind::Link) << ContentFit::Link << "a symbolic link";
    QTest::newRow("not read/a pipe")
        << int(platform::FileStart::Kind::Other) << ContentFit::NotAFile << "not a regular file";
    // For this row the expected words are the platform failure's text, not a kept reason.
    QTest::newRow("failure/unreadable") << -1 << ContentFit::Unreadable << "Permission denied";
  }
  void whatIsNotReadKeepsItsName() {
    QFETCH(int, kind);
    QFETCH(ContentFit, fit);
    QFETCH(QString, reason);
    // The fake file system lets a link, a non-regular file or a refused read be set up without
    // touching the disk.
    fakes::FakeFileSystem files;
    if (kind < 0) {
      // Every row uses the same bytes, so only the kind or the failure differs between them.
      files.AddFileWithContent("/d/photo.txt", "\xFF\xD8\xFF\xE0");
      // FailOn makes reading the start of this path fail with the given Failure. Look is expected
      // to report Unreadable and pass the failure's text out through `failure`.
      files.FailOn(fakes::FakeFileSystem::Op::ReadStart, "/d/photo.txt",
                   platform::Failure(platform::kErrPermissionDenied, "Permission denied"));
    } else {
      // Giving a kind other than a regular file should make Look stop before typing the content,
      // so no type comes back.
      files.AddFileWithContent("/d/photo.txt", "\xFF\xD8\xFF\xE0",
                               static_cast<platform::FileStart::Kind>(kind));
    }
    rename::ContentRule rule;
    std::string failure;
    const rename::ContentVerdict verdict = rule.Look(files, "/d/photo.txt", failure);
    QCOMPARE(verdict.fit, fit);
    QCOMPARE(verdict.type, rename::kNoContentType);
    // Unreadable takes its words from `failure` and every other fit from KeptReason. For example,
    // Link gives "a symbolic link".
    const std::string words =
        fit == ContentFit::Unreadable ? failure : std::string(rename::KeptReason(fit));
    QCOMPARE(QString::fromStdString(words), reason);
  }

  void theWarningNamesWhatTheFileHolds_data() {
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("warning");
    QTest::newRow("a/word") << "plain text document"
                            << "holds a plain text document";
    // Capitals alone do not call for "an": "JPEG image" keeps "a".
    QTest::newRow("a/capitals") << "JPEG image"
                                << "holds a JPEG image";
    QTest::newRow("an/word") << "Ogg audio"
                             << "holds an Ogg audio";
    // The article follows the sound, not the letter. "MP3" starts with a consonant letter but is
    // said with a vowel sound, so it is expected to get "an".
    QTest::newRow("an/capitals said with a vowel") << "MP3 audio"
                                                   << "holds an MP3 audio";
    QTest::newRow("an/capitals, first letter a vowel") << "SVG image"
                                                       << "holds an SVG image";
  }
  void theWarningNamesWhatTheFileHolds() {
    QFETCH(QString, description);
    QFETCH(QString, warning);
    // The fields are name, description and extension. Only the description changes between rows,
    // so the warning's changes come from it alone.
    const rename::ContentType type{"x/y", description.toStdString(), "y"};
    QCOMPARE(QString::fromStdString(rename::HoldsText(type)), warning);
  }
};

// QTEST_GUILESS_MAIN runs the tests without a GUI application, since only files and text are
// involved.
QTEST_GUILESS_MAIN(TestContentRule)
#include "test_content_rule.moc"
