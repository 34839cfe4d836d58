#pragma once

#include <cstddef>
#include <string>

namespace tessaline::platform {

enum class MessageButtons { Ok, YesNo };
enum class MessageIcon { None, Exclamation };
enum class MessageAnswer { Ok, Yes, No };

// What the file-open dialog is told before it is shown, in the order the
// command sets it.
struct OpenFileDialogSettings {
  std::string fileName;
  std::string title;
  std::string filter;  // "description|pattern"
  std::size_t maxFileSize = 0;
};

// Modal dialogs over the main window.
class Dialogs {
 public:
  virtual ~Dialogs() = default;

  virtual MessageAnswer ShowMessage(const std::string& text, const std::string& title,
                                    MessageButtons buttons, MessageIcon icon) = 0;

  // The file-open dialog. Gives the empty text on cancel, the full path for
  // one chosen file, and for several the folder followed by the bare names,
  // each part separated from the next by one NUL character. Fails with
  // kErrDialogBufferTooSmall when that result would not fit in maxFileSize.
  virtual std::string ShowOpen(const OpenFileDialogSettings& settings) = 0;

  // The folder chooser: opens on `startFolder` when it exists, lets only
  // folders be confirmed, and gives an absolute path (empty on cancel).
  virtual std::string BrowseForFolder(const std::string& prompt,
                                      const std::string& startFolder) = 0;

  // A one-line prompt; gives the text in its box on OK, the empty text on
  // Cancel.
  virtual std::string InputBox(const std::string& prompt, const std::string& title,
                               const std::string& defaultText) = 0;
};

}  // namespace tessaline::platform
