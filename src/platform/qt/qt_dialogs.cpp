#include "platform/qt/qt_dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <algorithm>

#include "platform/failure.h"
#include "platform/qt/modal_over_owner.h"

namespace tessaline::platform::qt {

namespace {
constexpr int kMinimumMessageWidth = 260;
}  // namespace

QString QtDialogs::DisplayText(const std::string& text) {
  QString shown = QString::fromStdString(text);
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return shown;
}

MessageAnswer QtDialogs::ShowMessage(const std::string& text, const std::string& title,
                                     MessageButtons buttons, MessageIcon icon) {
  QMessageBox box(
      icon == MessageIcon::Exclamation ? QMessageBox::Warning : QMessageBox::NoIcon,
      QString::fromStdString(title), DisplayText(text),
      buttons == MessageButtons::YesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok,
      m_owner);
  box.setWindowModality(Qt::WindowModal);
  // A short message such as "Done." would give a box narrower than its own
  // title, and the title bar would cut the title off.
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
    grid->addItem(
        new QSpacerItem(kMinimumMessageWidth, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
        grid->rowCount(), 0, 1, grid->columnCount());
  }
  const int answer = ExecModalOver(box, m_owner);
  if (buttons == MessageButtons::Ok) return MessageAnswer::Ok;
  return answer == QMessageBox::Yes ? MessageAnswer::Yes : MessageAnswer::No;
}

std::string QtDialogs::ShowOpen(const OpenFileDialogSettings& settings) {
  QFileDialog dialog(m_owner, QString::fromStdString(settings.title));
  // Qt's own dialog, so that the filters mean the same on every desktop.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  dialog.setWindowModality(Qt::WindowModal);
  dialog.setFileMode(QFileDialog::ExistingFiles);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setNameFilters(NameFilters(settings.filter));
  if (!settings.fileName.empty()) dialog.selectFile(QFile::decodeName(settings.fileName.c_str()));
  // The name box holds the names of the files chosen in the folder on show.
  // In another folder those names mean nothing, yet the dialog goes on
  // matching each of them against that folder: with thousands chosen, going
  // to another folder stalls it.
  if (auto* names = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
    QObject::connect(&dialog, &QFileDialog::directoryEntered, names, &QLineEdit::clear);
  }
  if (ExecModalOver(dialog, m_owner) != QDialog::Accepted) return {};
  const std::string result = OpenResult(dialog.selectedFiles());
  if (CharacterCount(result) > settings.maxFileSize) {
    throw Failure(kErrDialogBufferTooSmall, "The file name buffer is too small");
  }
  return result;
}

// "caption|pattern|caption|pattern", patterns separated by ";". Qt reads a
// filter's patterns from its last pair of brackets and, with the details
// hidden, shows the text before them: "All Files (*.*) (*)" shows as
// "All Files (*.*)" and lists every file. "*.*" itself would leave out the
// names without a dot, which the caption promises too.
QStringList QtDialogs::NameFilters(const std::string& filter) {
  const QStringList parts = QString::fromStdString(filter).split(QLatin1Char('|'));
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (QString& pattern : patterns) {
      pattern = pattern.trimmed();
      if (pattern == QStringLiteral("*.*")) pattern = QStringLiteral("*");
    }
    filters.append(parts[i] + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                   QLatin1Char(')'));
  }
  if (filters.isEmpty()) filters.append(QStringLiteral("(*)"));
  return filters;
}

// One file: its path. Several: the folder they share, then each name from
// there, every part followed by a NUL but the last. Qt's dialog lets a typed
// name carry a path of its own, so the folder is the deepest one that holds
// them all, and such a name keeps the part of its path below it.
std::string QtDialogs::OpenResult(const QStringList& files) {
  if (files.isEmpty()) return {};
  if (files.size() == 1) return QFile::encodeName(files.front()).toStdString();

  QString folder = QFileInfo(files.front()).absolutePath();
  const auto holdsAll = [&] {
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    return std::all_of(files.begin(), files.end(), [&](const QString& file) {
      return QFileInfo(file).absoluteFilePath().startsWith(prefix);
    });
  };
  while (!holdsAll() && folder != QDir::rootPath()) folder = QFileInfo(folder).absolutePath();

  std::string result = QFile::encodeName(folder).toStdString();
  const qsizetype skip = folder.endsWith(QLatin1Char('/')) ? folder.size() : folder.size() + 1;
  for (const QString& file : files) {
    result += '\0';
    result += QFile::encodeName(QFileInfo(file).absoluteFilePath().mid(skip)).toStdString();
  }
  return result;
}

// Characters, not bytes: a UTF-8 continuation byte adds none.
std::size_t QtDialogs::CharacterCount(const std::string& text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

std::string QtDialogs::BrowseForFolder(const std::string& prompt, const std::string& startFolder) {
  // A path, so decoded the way the chosen one is encoded below.
  const QString start = QFile::decodeName(startFolder.c_str());
  const QString chosen = QFileDialog::getExistingDirectory(
      m_owner, QString::fromStdString(prompt),
      !start.isEmpty() && QFileInfo(start).isDir() ? start : QString(), QFileDialog::ShowDirsOnly);
  if (chosen.isEmpty()) return {};
  return QFile::encodeName(QDir::cleanPath(QFileInfo(chosen).absoluteFilePath())).toStdString();
}

std::string QtDialogs::InputBox(const std::string& prompt, const std::string& title,
                                const std::string& defaultText) {
  QInputDialog dialog(m_owner);
  dialog.setWindowTitle(QString::fromStdString(title));
  dialog.setLabelText(DisplayText(prompt));
  dialog.setTextEchoMode(QLineEdit::Normal);
  dialog.setTextValue(QString::fromStdString(defaultText));
  if (ExecModalOver(dialog, m_owner) != QDialog::Accepted) return {};
  return dialog.textValue().toStdString();
}

}  // namespace tessaline::platform::qt
