#pragma once

#include <cstddef>
#include <string>

namespace tessaline::platform {

// Values of the main window's pointer, and of the list's own pointer.
inline constexpr int kPointerDefault = 0;
inline constexpr int kPointerArrow = 1;
inline constexpr int kPointerWait = 11;
inline constexpr int kPointerCustom = 99;

// Key codes the list's key handler is given, numbered as the platform's
// virtual keys are; a key without a code here comes as kKeyNone.
inline constexpr int kKeyNone = 0;
inline constexpr int kKeyDelete = 46;

// The file list control. Rows are numbered from 1; position 0 means "no row".
// A row's only datum is its text, the full path of one file.
class FileListControl {
 public:
  virtual ~FileListControl() = default;

  virtual void AddRow(const std::string& text) = 0;
  virtual std::size_t RowCount() const = 0;
  // A copy: callers often yield before they use it, and a yield may change
  // the list.
  virtual std::string RowText(std::size_t position) const = 0;
  virtual void SetRowText(std::size_t position, const std::string& text) = 0;
  virtual void RemoveRow(std::size_t position) = 0;
  virtual void Clear() = 0;

  virtual std::size_t SelectedRow() const = 0;
  virtual void SelectRow(std::size_t position) = 0;
  virtual void EnsureVisible(std::size_t position) = 0;
  // The row under a point given in the list's own coordinates (pixels from
  // the top left of its row area), or 0.
  virtual std::size_t HitTest(int x, int y) const = 0;

  // The list's own pointer, shown while the window's pointer is the default.
  virtual void SetPointerArrow() = 0;
  // Shows the picture in `iconFile`; a file that cannot be read keeps the
  // current pointer.
  virtual void SetPointerPicture(const std::string& iconFile) = 0;
};

// A progress bar with a text drawn on it. The value runs from 0 to 100.
class ProgressBar {
 public:
  virtual ~ProgressBar() = default;
  virtual void SetValue(double value) = 0;
  virtual void SetText(const std::string& text) = 0;
  virtual double Value() const = 0;
  virtual std::string Text() const = 0;
};

// A single-line text box. Setting its text raises its change event, exactly
// as typing does.
class TextBox {
 public:
  virtual ~TextBox() = default;
  virtual std::string Text() const = 0;
  virtual void SetText(const std::string& text) = 0;
};

// The main window's pointer: kPointerDefault, kPointerWait or kPointerCustom.
class WindowPointer {
 public:
  virtual ~WindowPointer() = default;
  virtual int Get() const = 0;
  virtual void Set(int value) = 0;
};

}  // namespace tessaline::platform
