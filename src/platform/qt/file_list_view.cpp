#include "platform/qt/file_list_view.h"

#include <QFile>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPixmap>

#include "platform/qt/picture_file.h"

namespace tessaline::platform::qt {

FileListView::FileListView(QWidget* parent) : QTableView(parent) {
  setModel(&m_model);
  setShowGrid(false);
  setWordWrap(false);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setDragEnabled(false);
  setTabKeyNavigation(false);
  setCornerButtonEnabled(false);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
  horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setStretchLastSection(false);
  horizontalHeader()->setSectionsClickable(false);
  viewport()->setMouseTracking(true);
}

void FileListView::AddRow(const std::string& text) { m_model.Append(text); }

std::size_t FileListView::RowCount() const { return m_model.Count(); }

std::string FileListView::RowText(std::size_t position) const {
  if (position == 0 || position > m_model.Count()) return {};
  return std::string(m_model.Text(position - 1));
}

void FileListView::SetRowText(std::size_t position, const std::string& text) {
  if (position == 0 || position > m_model.Count()) return;
  m_model.SetText(position - 1, text);
}

void FileListView::RemoveRow(std::size_t position) {
  if (position == 0 || position > m_model.Count()) return;
  m_model.Remove(position - 1);
}

void FileListView::Clear() { m_model.Clear(); }

std::size_t FileListView::SelectedRow() const {
  const QModelIndexList rows = selectionModel()->selectedRows();
  if (rows.isEmpty()) return 0;
  return static_cast<std::size_t>(rows.front().row()) + 1;
}

void FileListView::SelectRow(std::size_t position) {
  if (position == 0 || position > m_model.Count()) return;
  if (position > m_model.Published()) m_model.Publish();
  const QModelIndex index = m_model.index(static_cast<int>(position - 1), 0);
  selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                               QItemSelectionModel::Rows);
}

void FileListView::EnsureVisible(std::size_t position) {
  if (position == 0 || position > m_model.Count()) return;
  if (position > m_model.Published()) m_model.Publish();
  scrollTo(m_model.index(static_cast<int>(position - 1), 0), QAbstractItemView::EnsureVisible);
}

std::size_t FileListView::HitTest(int x, int y) const {
  const QModelIndex index = indexAt(QPoint(x, y));
  return index.isValid() ? static_cast<std::size_t>(index.row()) + 1 : 0;
}

void FileListView::SetPointerArrow() {
  m_ownPointer = QCursor(Qt::ArrowCursor);
  ShowOwnPointer();
}

void FileListView::SetPointerPicture(const std::string& iconFile) {
  std::optional<QCursor> cursor = LoadCursorPicture(QFile::decodeName(iconFile.c_str()));
  if (!cursor) return;
  m_ownPointer = *cursor;
  ShowOwnPointer();
}

void FileListView::ApplyWindowPointer(int windowPointer, const QCursor& shape) {
  m_windowPointer = windowPointer;
  if (windowPointer == kPointerDefault) {
    ShowOwnPointer();
  } else {
    viewport()->setCursor(shape);
  }
}

void FileListView::ShowOwnPointer() {
  if (m_windowPointer == kPointerDefault) viewport()->setCursor(m_ownPointer);
}

}  // namespace tessaline::platform::qt
