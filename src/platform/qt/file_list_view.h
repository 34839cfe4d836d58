#pragma once

#include <QCursor>
#include <QMimeData>
#include <QTableView>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/controls.h"
#include "platform/qt/file_list_model.h"

namespace tessaline::platform::qt {

// What the list tells its owner of the pointer, the keys and drops. Mouse
// points count from the top left of the rows area. An unset hook is skipped.
struct FileListHooks {
  std::function<void()> mouseDown;
  std::function<void()> itemClick;
  std::function<void(int x, int y)> mouseMove;
  std::function<void()> mouseUp;
  // kKeyDelete, or kKeyNone for any other key.
  std::function<void(int keyCode)> keyDown;
  std::function<void()> doubleClick;
  std::function<void(const std::vector<std::string>& paths)> drop;
};

// The file list on screen: a one-column report view over FileListModel. A
// table view draws only the rows in sight and keeps no per-row layout, so a
// batch of new rows costs it next to nothing however long the list is.
class FileListView : public QTableView, public FileListControl {
  Q_OBJECT

 public:
  explicit FileListView(QWidget* parent = nullptr);

  FileListModel& Model() { return m_model; }

  void AddRow(const std::string& text) override;
  std::size_t RowCount() const override;
  std::string RowText(std::size_t position) const override;
  void SetRowText(std::size_t position, const std::string& text) override;
  void RemoveRow(std::size_t position) override;
  void Clear() override;
  std::size_t SelectedRow() const override;
  void SelectRow(std::size_t position) override;
  void EnsureVisible(std::size_t position) override;
  std::size_t HitTest(int x, int y) const override;
  void SetPointerArrow() override;
  void SetPointerPicture(const std::string& iconFile) override;

  // The pointer the list shows of its own, when the window's pointer leaves
  // the choice to each control.
  const QCursor& OwnPointer() const { return m_ownPointer; }
  // Called by the window's pointer whenever its value changes.
  void ApplyWindowPointer(int windowPointer, const QCursor& shape);

  void SetHooks(FileListHooks hooks) { m_hooks = std::move(hooks); }

  // The paths of the local files a drag carries (file: URLs of this
  // machine), in order, each as the bytes of its name; other URLs are left
  // out. Empty when the drag holds no file names.
  static std::vector<std::string> DroppedFilePaths(const QMimeData* data);

 protected:
  bool event(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void ShowOwnPointer();

  FileListModel m_model;
  QCursor m_ownPointer{Qt::ArrowCursor};
  std::optional<QCursor> m_picture;
  std::string m_pictureFile;
  int m_windowPointer = kPointerDefault;
  FileListHooks m_hooks;
  bool m_dragHoldsFiles = false;
};

}  // namespace tessaline::platform::qt
