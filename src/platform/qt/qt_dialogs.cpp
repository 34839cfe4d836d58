#include "platform/qt/qt_dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>

#include "platform/failure.h"

namespace tessaline::platform::qt {

QString QtDialogs::DisplayText(const std::string& text) {
  QString shown = QString::fromStdString(text);
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return shown;
}

MessageAnswer QtDialogs::ShowMessage(const std::string& text, const std::string& title,
                                     MessageButtons buttons, MessageIcon icon) {
  QMessageBox box(icon == MessageIcon::Exclamation ? QMessageBox::Warning : QMessageBox::NoIcon,
                  QString::fromStdString(title), DisplayText(text),
                  buttons == MessageButtons::YesNo ? QMessageBox::Yes | QMessageBox::No
                                                   : QMessageBox::Ok,
                  m_owner);
  box.setWindowModality(Qt::WindowModal);
  const int answer = box.exec();
  if (buttons == MessageButtons::Ok) return MessageAnswer::Ok;
  return answer == QMessageBox::Yes ? MessageAnswer::Yes : MessageAnswer::No;
}

std::string QtDialogs::ShowOpen(const OpenFileDialogSettings& settings) {
  QFileDialog dialog(m_owner, QString::fromStdString(settings.title));
  dialog.setFileMode(QFileDialog::ExistingFiles);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  const std::string::size_type bar = settings.filter.find('|');
  const QString description = QString::fromStdString(settings.filter.substr(0, bar));
  // "*.*" on this platform would leave out names without a dot; the filter
  // means every file, so it becomes "*" while keeping its caption.
  dialog.setNameFilter(description.section(QLatin1Char('('), 0, 0).trimmed() +
                       QStringLiteral(" (*)"));
  if (!settings.fileName.empty()) dialog.selectFile(QString::fromStdString(settings.fileName));
  if (dialog.exec() != QDialog::Accepted) return {};
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty()) return {};
  if (chosen.size() == 1) return QFile::encodeName(chosen.front()).toStdString();

  const QString folder = QFileInfo(chosen.front()).absolutePath();
  std::string result = QFile::encodeName(folder).toStdString();
  for (const QString& file : chosen) {
    const QFileInfo info(file);
    result += '\0';
    // A name from another folder (typed with its path) keeps that path, so
    // joining it to the folder still leads to the file.
    result += QFile::encodeName(info.absolutePath() == folder ? info.fileName()
                                                              : info.absoluteFilePath())
                  .toStdString();
  }
  // The result, with its closing NUL, has to fit the size the caller allows.
  if (result.size() + 1 > settings.maxFileSize) {
    throw Failure(kErrDialogBufferTooSmall, "The file name buffer is too small");
  }
  return result;
}

std::string QtDialogs::BrowseForFolder(const std::string& prompt, const std::string& startFolder) {
  // A path, so decoded the way the chosen one is encoded below.
  const QString start = QFile::decodeName(startFolder.c_str());
  const QString chosen = QFileDialog::getExistingDirectory(
      m_owner, QString::fromStdString(prompt),
      !start.isEmpty() && QFileInfo(start).isDir() ? start : QString(),
      QFileDialog::ShowDirsOnly);
  if (chosen.isEmpty()) return {};
  return QFile::encodeName(QDir::cleanPath(QFileInfo(chosen).absoluteFilePath())).toStdString();
}

std::string QtDialogs::InputBox(const std::string& prompt, const std::string& title,
                                const std::string& defaultText) {
  bool accepted = false;
  const QString text = QInputDialog::getText(m_owner, QString::fromStdString(title),
                                             DisplayText(prompt), QLineEdit::Normal,
                                             QString::fromStdString(defaultText), &accepted);
  return accepted ? text.toStdString() : std::string();
}

}  // namespace tessaline::platform::qt
