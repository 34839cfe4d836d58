#pragma once

// Small file helpers for the tests and benchmarks that work on real files in
// temporary folders. Qt Core only, so a benchmark can use them too.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QString>
#include <memory>
#include <string>
#include <vector>

namespace tessaline::testsupport {

// A path as the program takes it: the bytes the file system sees.
inline std::string PathBytes(const QString& path) { return QFile::encodeName(path).toStdString(); }

// The whole file, or "<missing>" when it cannot be read.
inline QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Writes the file, and the folders above it if they are missing. Answers
// whether every byte was written.
inline bool WriteFile(const QString& path, const QByteArray& bytes = {}) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A drag from a file manager: an uri-list of percent-encoded file URLs, built
// from the paths' bytes (a name need not be UTF-8).
inline std::unique_ptr<QMimeData> FileDrag(const std::vector<std::string>& paths) {
  QByteArray list;
  for (const std::string& path : paths) {
    const QByteArray bytes(path.data(), static_cast<qsizetype>(path.size()));
    list += "file://" + bytes.toPercentEncoding("/") + "\r\n";
  }
  auto data = std::make_unique<QMimeData>();
  data->setData(QStringLiteral("text/uri-list"), list);
  return data;
}

}  // namespace tessaline::testsupport
