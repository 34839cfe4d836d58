// The start of real files: what is read, and what is never opened for
// reading (a link, a pipe, a folder, a device).
#include <sys/stat.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <QTest>
#include <string>

#include "platform/failure.h"
#include "platform/file_content.h"
#include "platform/posix/posix_file_content.h"

using namespace tessaline;
using Kind = platform::FileStart::Kind;

// Registering Kind lets it serve as a data column type and be read back with QFETCH.
Q_DECLARE_METATYPE(Kind)

class TestPosixFileContent : public QObject {
  Q_OBJECT

  QTemporaryDir m_temp;
  // One reader serves every test function, and it reads the files that initTestCase makes in
  // m_temp.
  platform::posix::PosixFileContent m_content;

  std::string At(const char* name) const {
    return m_temp.filePath(QString::fromUtf8(name)).toStdString();
  }

  // A failed QVERIFY or QCOMPARE here returns only from this helper, so the calling test goes on
  // after the failure is recorded.
  void Write(const char* name, const std::string& bytes) {
    FILE* file = std::fopen(At(name).c_str(), "wb");
    QVERIFY(file);
    // An empty string writes zero bytes, which leaves "empty" as a file of length zero.
    QCOMPARE(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
    std::fclose(file);
  }

 private slots:
  void initTestCase() {
    QVERIFY(m_temp.isValid());
    // Six bytes, fewer than the 4096 each row asks for, so the whole file comes back.
    Write("short.bin", "\x89PNG\r\n");
    // 10003 bytes in all: 10000 'a' then "end", so a 4096-byte read sees only 'a'.
    Write("long.txt", std::string(10000, 'a') + "end");
    Write("empty", "");
    Write("target.txt", "held by the target");
    // A relative target resolves against the link's own folder, so link.txt leads to target.txt
    // here.
    QCOMPARE(::symlink("target.txt", At("link.txt").c_str()), 0);
    QCOMPARE(::symlink("nowhere", At("dangling").c_str()), 0);
    // Nothing ever writes to this pipe.
    QCOMPARE(::mkfifo(At("pipe").c_str(), 0600), 0);
    QCOMPARE(::mkdir(At("folder").c_str(), 0700), 0);
  }

  void readsOnlyTheStartOfARegularFile_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<std::size_t>("asked");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("file/shorter than asked")
        << "short.bin" << std::size_t(4096) << Kind::File << QByteArray("\x89PNG\r\n");
    QTest::newRow("file/longer than asked")
        << "long.txt" << std::size_t(4096) << Kind::File << QByteArray(4096, 'a');
    QTest::newRow("file/empty") << "empty" << std::size_t(4096) << Kind::File << QByteArray();
    // A link is reported as such with no bytes, whether its target exists or not.
    QTest::newRow("link/to a file")
        << "link.txt" << std::size_t(4096) << Kind::Link << QByteArray();
    QTest::newRow("link/to nothing")
        << "dangling" << std::size_t(4096) << Kind::Link << QByteArray();
    // Opening a pipe for reading would wait for a writer for ever.
    QTest::newRow("other/a pipe") << "pipe" << std::size_t(4096) << Kind::Other << QByteArray();
    QTest::newRow("other/a folder") << "folder" << std::size_t(4096) << Kind::Other << QByteArray();
    // A path starting with '/' is used as it stands rather than joined to the temporary folder.
    QTest::newRow("other/a device")
        << "/dev/zero" << std::size_t(4096) << Kind::Other << QByteArray();
  }
  void readsOnlyTheStartOfARegularFile() {
    QFETCH(QString, name);
    QFETCH(std::size_t, asked);
    QFETCH(Kind, kind);
    QFETCH(QByteArray, bytes);
    const std::string path =
        name.startsWith(QLatin1Char('/')) ? name.toStdString() : At(name.toUtf8().constData());
    std::string buffer(asked, '\0');
    const platform::FileStart start = m_content.ReadStart(path, buffer.data(), asked);
    QCOMPARE(start.kind, kind);
    // Only the first start.size bytes count; the rest of the zero-filled buffer is ignored.
    QCOMPARE(QByteArray(buffer.data(), qsizetype(start.size)), bytes);
  }

  void aFileThatCannotBeOpenedFails_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("number");
    QTest::newRow("missing/no such file") << "gone.txt" << platform::kErrPathNotFound;
    // A path that treats a regular file as a folder must fail with the same number as a missing
    // path.
    QTest::newRow("missing/a file taken for a folder")
        << "short.bin/x" << platform::kErrPathNotFound;
    QTest::newRow("denied/not readable") << "secret.txt" << platform::kErrPermissionDenied;
  }
  void aFileThatCannotBeOpenedFails() {
    QFETCH(QString, name);
    QFETCH(int, number);
    if (name == QStringLiteral("secret.txt")) {
      // The root user's reads ignore permission bits, so the open would succeed.
      if (::geteuid() == 0) QSKIP("permissions deny nothing to root");
      Write("secret.txt", "private");
      // Mode 0200 leaves the owner write access and no read access.
      QCOMPARE(::chmod(At("secret.txt").c_str(), 0200), 0);
    }
    char buffer[16];
    try {
      m_content.ReadStart(At(name.toUtf8().constData()), buffer, sizeof buffer);
      // This line is reached only when ReadStart returns instead of throwing.
      QFAIL("read a file that cannot be opened");
    } catch (const platform::Failure& failure) {
      QCOMPARE(failure.Number(), number);
      QVERIFY(!failure.Description().empty());
    }
  }
};

QTEST_GUILESS_MAIN(TestPosixFileContent)
#include "test_posix_file_content.moc"
