#pragma once

#include <QCursor>
#include <QTableView>

#include "platform/controls.h"
#include "platform/qt/file_list_model.h"

namespace tessaline::platform::qt {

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

 private:
  void ShowOwnPointer();

  FileListModel m_model;
  QCursor m_ownPointer{Qt::ArrowCursor};
  int m_windowPointer = kPointerDefault;
};

}  // namespace tessaline::platform::qt
