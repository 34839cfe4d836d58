#include "platform/qt/qt_settings_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>
#include <cerrno>
#include <cstring>
#include <thread>

#include "platform/failure.h"
#include "platform/qt/ini_text.h"

namespace tessaline::platform::qt {

namespace {

constexpr char kCannotBeRead[] = " cannot be read";
constexpr char kCannotBeWritten[] = " cannot be written";
constexpr char kNotAFile[] = "Not a regular file";

int NumberOf(int error) {
  return error == EACCES || error == EPERM ? kErrPermissionDenied : kErrOther;
}

// "<cause>: the settings file <path> cannot be read/written", so that the
// report says first what went wrong and then what it stopped.
Failure SettingsFailure(int number, const std::string& cause, const QString& filePath,
                        const char* what) {
  return Failure(number, cause + ": the settings file " + filePath.toStdString() + what);
}

Failure ErrnoFailure(int error, const QString& filePath, const char* what) {
  return SettingsFailure(NumberOf(error), std::strerror(error), filePath, what);
}

// A device's failure: Qt words it with the system's own text for the error.
Failure DeviceFailure(const QFileDevice& device, const QString& filePath) {
  const std::string cause = device.errorString().toStdString();
  const int number = cause == std::strerror(EACCES) ? kErrPermissionDenied : kErrOther;
  return SettingsFailure(number, cause, filePath, kCannotBeWritten);
}

// The file's bytes, or nothing when there is no file. Plain system calls, so
// that the failure keeps its real cause and reading needs no write access
// anywhere.
std::optional<QByteArray> FileBytes(const QString& filePath, const char* what) {
  const QByteArray path = QFile::encodeName(filePath);
  // Without O_NONBLOCK, opening a named pipe waits for a writer that may
  // never come, and the window would never open.
  const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    if (error == ENOENT || error == ENOTDIR) return std::nullopt;
    throw ErrnoFailure(error, filePath, what);
  }
  struct stat status {};
  if (::fstat(fd, &status) != 0 || S_ISDIR(status.st_mode)) {
    const int error = S_ISDIR(status.st_mode) ? EISDIR : errno;
    ::close(fd);
    throw ErrnoFailure(error, filePath, what);
  }
  // A pipe, a device or a socket in the file's place is no settings file:
  // reading it could wait, or never end.
  if (!S_ISREG(status.st_mode)) {
    ::close(fd);
    throw SettingsFailure(kErrOther, kNotAFile, filePath, what);
  }
  QByteArray bytes;
  char buffer[8192];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      ::close(fd);
      throw ErrnoFailure(error, filePath, what);
    }
    bytes.append(buffer, got);
  }
  ::close(fd);
  return bytes;
}

// Why a lock file cannot be made (a read-only folder, a full disk): QLockFile
// only says that it cannot. Made the same way, exclusively, and removed at
// once; 0 when it can be made after all, or is there already.
int LockCreationError(const QString& lockPath) {
  const QByteArray path = QFile::encodeName(lockPath);
  const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return errno == EEXIST ? 0 : errno;
  const char content[] = "0\n";
  const int error = ::write(fd, content, sizeof content - 1) < 0 ? errno : 0;
  ::close(fd);
  ::unlink(path.constData());
  return error;
}

// A lock path that holds something QLockFile never makes there (a folder, a
// link) is never released by anyone: waiting for it is of no use.
bool IsLockFileOrNothing(const QString& lockPath) {
  struct stat status {};
  if (::lstat(QFile::encodeName(lockPath).constData(), &status) != 0) return errno == ENOENT;
  return S_ISREG(status.st_mode);
}

Failure LockNotTaken(const QString& lockPath, const QString& filePath) {
  return SettingsFailure(kErrOther, "The lock file " + lockPath.toStdString() + " cannot be taken",
                         filePath, kCannotBeWritten);
}

// True when the lock is taken, false while another writer holds it; a lock
// that cannot be had at all fails at once, saying why.
bool TryLock(QLockFile& lock, const QString& lockPath, const QString& filePath) {
  if (lock.tryLock(0)) return true;
  if (lock.error() != QLockFile::LockFailedError) {
    const int error = LockCreationError(lockPath);
    if (error != 0) throw ErrnoFailure(error, filePath, kCannotBeWritten);
    throw LockNotTaken(lockPath, filePath);
  }
  if (!IsLockFileOrNothing(lockPath)) throw LockNotTaken(lockPath, filePath);
  return false;
}

void Sleep(std::chrono::milliseconds duration) { std::this_thread::sleep_for(duration); }

std::unique_ptr<QFileDevice> AtomicReplacement(const QString& filePath) {
  return std::make_unique<QSaveFile>(filePath);
}

}  // namespace

QtSettingsStore::QtSettingsStore(const QString& filePath, const QString& section,
                                 ReplacementFactory replacement, Pause pause)
    : m_filePath(filePath),
      m_section(section),
      m_replacement(replacement ? std::move(replacement) : AtomicReplacement),
      m_pause(pause ? std::move(pause) : Sleep) {}

QString QtSettingsStore::DefaultFilePath() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/Quenlark.ini");
}

// A fresh QSettings for every call: it reads the file as it is now (another
// copy of the program may have written since). Nothing ever writes through
// QSettings to this file, so no failed change can linger in QSettings' cache
// and turn a later read into a failure.
std::optional<std::string> QtSettingsStore::Read(std::string_view key) {
  // Says why a file that is there cannot be read; QSettings only says that.
  if (!FileBytes(m_filePath, kCannotBeRead)) return std::nullopt;
  QSettings settings(m_filePath, QSettings::IniFormat);
  const QString fullKey = m_section + QLatin1Char('/') + QString::fromUtf8(key);
  const bool present = settings.contains(fullKey);
  if (settings.status() == QSettings::AccessError) {
    throw SettingsFailure(kErrPermissionDenied, std::strerror(EACCES), m_filePath, kCannotBeRead);
  }
  if (!present) return std::nullopt;
  const QVariant value = settings.value(fullKey);
  // A value another program stored as something other than text (a list, a
  // number) is not one of ours; it reads as absent, like any unreadable key.
  if (value.typeId() != QMetaType::QString && value.typeId() != QMetaType::QByteArray) {
    return std::nullopt;
  }
  return value.toString().toStdString();
}

void QtSettingsStore::Write(std::string_view key, std::string_view value) {
  // A folder that cannot be made shows up as the failure to lock below.
  QDir().mkpath(QFileInfo(m_filePath).absolutePath());

  // The lock QSettings itself uses, so that copies of the program (and other
  // programs that keep their settings in the file) never write it at once.
  const QString lockPath = m_filePath + QStringLiteral(".lock");
  QLockFile lock(lockPath);
  TakeLock(lock, lockPath);

  const QByteArray current = CurrentContent();
  Replace(IniTextWithValue(current, m_section, QString::fromUtf8(key), QString::fromUtf8(value)),
          current);
}

// Another copy of the program holds the lock only while it writes the file,
// a few milliseconds; short steps find it free soon after, even when it saves
// at every keystroke too.
void QtSettingsStore::TakeLock(QLockFile& lock, const QString& lockPath) const {
  std::chrono::milliseconds waited{0};
  while (!TryLock(lock, lockPath, m_filePath)) {
    if (waited >= kLockWait) throw LockNotTaken(lockPath, m_filePath);
    m_pause(kLockStep);
    waited += kLockStep;
  }
}

QByteArray QtSettingsStore::CurrentContent() const {
  return FileBytes(m_filePath, kCannotBeWritten).value_or(QByteArray());
}

// The file is replaced whole or not at all: a failure (a full disk, say)
// leaves the old file as it was.
void QtSettingsStore::Replace(const QByteArray& content, const QByteArray& previous) const {
  const QFileInfo before(m_filePath);
  std::unique_ptr<QFileDevice> device = m_replacement(m_filePath);
  if (!device->open(QIODevice::WriteOnly)) throw DeviceFailure(*device, m_filePath);
  auto* saveFile = qobject_cast<QSaveFile*>(device.get());
  if (device->write(content) != content.size() || !device->flush()) {
    const Failure failure = DeviceFailure(*device, m_filePath);
    if (saveFile) saveFile->cancelWriting();
    throw failure;
  }
  // QSettings knows a file it has read by its size and modification time to
  // the millisecond. A new file of the same size written within the same
  // millisecond would look unchanged to it, so it gets a later time.
  if (before.exists() && content.size() == previous.size()) {
    const QDateTime previousTime = before.lastModified();
    if (device->fileTime(QFileDevice::FileModificationTime).toMSecsSinceEpoch() <=
        previousTime.toMSecsSinceEpoch()) {
      device->setFileTime(previousTime.addMSecs(1), QFileDevice::FileModificationTime);
    }
  }
  if (saveFile) {
    if (!saveFile->commit()) throw DeviceFailure(*saveFile, m_filePath);
    return;
  }
  device->close();
  if (device->error() != QFileDevice::NoError) throw DeviceFailure(*device, m_filePath);
}

}  // namespace tessaline::platform::qt
