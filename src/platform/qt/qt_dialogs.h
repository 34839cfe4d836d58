#pragma once

#include <QPointer>
#include <QWidget>

#include "platform/dialogs.h"

namespace tessaline::platform::qt {

// Qt's standard dialogs, each modal over the owner window.
class QtDialogs : public Dialogs {
 public:
  explicit QtDialogs(QWidget* owner = nullptr) : m_owner(owner) {}
  void SetOwner(QWidget* owner) { m_owner = owner; }

  MessageAnswer ShowMessage(const std::string& text, const std::string& title,
                            MessageButtons buttons, MessageIcon icon) override;
  std::string ShowOpen(const OpenFileDialogSettings& settings) override;
  std::string BrowseForFolder(const std::string& prompt, const std::string& startFolder) override;
  std::string InputBox(const std::string& prompt, const std::string& title,
                       const std::string& defaultText) override;

  // Message texts keep the bare carriage returns of their makers; on screen
  // each line break, however written, is one line break.
  static QString DisplayText(const std::string& text);

  // The parts of the file-open dialog that need no dialog on screen.
  static QStringList NameFilters(const std::string& filter);
  static std::string OpenResult(const QStringList& files);
  static std::size_t CharacterCount(const std::string& text);

 private:
  QPointer<QWidget> m_owner;
};

}  // namespace tessaline::platform::qt
