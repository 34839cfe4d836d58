#include "platform/qt/file_list_view.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFile>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QUrl>
#include <optional>

#include "platform/qt/file_url.h"
#include "platform/qt/picture_file.h"

namespace tessaline::platform::qt {

namespace {

// The list only reads the names, so the source is told its files were
// copied (or linked), never moved: a source that believes them moved may
// delete them. A drag that may only move is refused.
std::optional<Qt::DropAction> ActionTaken(const QDropEvent& event) {
  const Qt::DropAction proposed = event.proposedAction();
  const Qt::DropActions possible = event.possibleActions();
  if (proposed != Qt::MoveAction && (possible & proposed)) return proposed;
  if (possible & Qt::CopyAction) return Qt::CopyAction;
  if (possible & Qt::LinkAction) return Qt::LinkAction;
  return std::nullopt;
}

// Takes the drag when it holds file names and may be taken without a move.
bool Take(QDropEvent& event, bool holdsFiles) {
  const std::optional<Qt::DropAction> action = holdsFiles ? ActionTaken(event) : std::nullopt;
  if (!action) {
    event.ignore();
    return false;
  }
  event.setDropAction(*action);
  event.accept();
  return true;
}

}  // namespace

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
  // A long path loses its middle folders rather than its file name.
  setTextElideMode(Qt::ElideMiddle);
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
  horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setStretchLastSection(false);
  horizontalHeader()->setSectionsClickable(false);
  viewport()->setMouseTracking(true);
  // The row drag scrolls the list by its own rule; the view's scrolling
  // towards a pressed or drag-selected row would fight it.
  setAutoScroll(false);
  // Files are dropped on the rows area, which is what the pointer is over.
  setAcceptDrops(true);
  viewport()->setAcceptDrops(true);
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
  selectionModel()->setCurrentIndex(
      index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void FileListView::EnsureVisible(std::size_t position) {
  if (position == 0 || position > m_model.Count()) return;
  if (position > m_model.Published()) m_model.Publish();
  scrollTo(m_model.index(static_cast<int>(position - 1), 0), QAbstractItemView::EnsureVisible);
}

// A point outside the rows area is on no row, even where a row would lie if
// the list were taller: a drag past the list's edge must not reach rows that
// are out of sight.
std::size_t FileListView::HitTest(int x, int y) const {
  const QPoint point(x, y);
  if (!viewport()->rect().contains(point)) return 0;
  const QModelIndex index = indexAt(point);
  return index.isValid() ? static_cast<std::size_t>(index.row()) + 1 : 0;
}

void FileListView::SetPointerArrow() {
  m_ownPointer = QCursor(Qt::ArrowCursor);
  ShowOwnPointer();
}

// Every row click asks for the same picture: it is read from disk once, and a
// file that could not be read is tried again on the next click.
void FileListView::SetPointerPicture(const std::string& iconFile) {
  if (!m_picture || iconFile != m_pictureFile) {
    std::optional<QCursor> cursor = LoadCursorPicture(QFile::decodeName(iconFile.c_str()));
    if (!cursor) return;
    m_picture = std::move(cursor);
    m_pictureFile = iconFile;
  }
  m_ownPointer = *m_picture;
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

std::vector<std::string> FileListView::DroppedFilePaths(const QMimeData* data) {
  std::vector<std::string> paths;
  if (!data || !data->hasUrls()) return paths;
  for (const QUrl& url : data->urls()) {
    if (std::optional<std::string> path = LocalFilePath(url)) paths.push_back(std::move(*path));
  }
  return paths;
}

void FileListView::mousePressEvent(QMouseEvent* event) {
  if (m_hooks.mouseDown) m_hooks.mouseDown();
  // The view selects the pressed row first, so the click sees it selected.
  QTableView::mousePressEvent(event);
  if (event->button() == Qt::LeftButton && indexAt(event->position().toPoint()).isValid() &&
      m_hooks.itemClick) {
    m_hooks.itemClick();
  }
}

void FileListView::mouseMoveEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  if (m_hooks.mouseMove) m_hooks.mouseMove(point.x(), point.y());
  // With a button held the row drag owns the pointer: the view's own
  // drag-selection would move the selection along with it.
  if (event->buttons() == Qt::NoButton) QTableView::mouseMoveEvent(event);
}

void FileListView::mouseReleaseEvent(QMouseEvent* event) {
  QTableView::mouseReleaseEvent(event);
  if (m_hooks.mouseUp) m_hooks.mouseUp();
}

void FileListView::mouseDoubleClickEvent(QMouseEvent* event) {
  QTableView::mouseDoubleClickEvent(event);
  if (event->button() == Qt::LeftButton && m_hooks.doubleClick) m_hooks.doubleClick();
}

void FileListView::keyPressEvent(QKeyEvent* event) {
  const QPersistentModelIndex before = currentIndex();
  if (m_hooks.keyDown) m_hooks.keyDown(event->key() == Qt::Key_Delete ? kKeyDelete : kKeyNone);
  QTableView::keyPressEvent(event);
  // With automatic scrolling off (the row drag scrolls by its own rule) the
  // view would leave a row the keys moved to out of sight, and the next
  // Delete would remove a row the user cannot see. Only the rows scroll: the
  // user may have moved the list sideways to read long names.
  const QModelIndex current = currentIndex();
  if (current.isValid() && current != before) {
    const int across = horizontalScrollBar()->value();
    scrollTo(current, QAbstractItemView::EnsureVisible);
    horizontalScrollBar()->setValue(across);
  }
}

// A table takes Home and End along the current row, which in a list of one
// column goes nowhere; a list's Home and End go to its first and last row.
QModelIndex FileListView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
  if (action == MoveHome || action == MoveEnd) modifiers |= Qt::ControlModifier;
  return QTableView::moveCursor(action, modifiers);
}

// The style marks a focused text box by its frame but not a focused list;
// an empty list would show no sign of the focus at all.
bool FileListView::event(QEvent* event) {
  const bool handled = QTableView::event(event);
  if (event->type() == QEvent::Paint && hasFocus()) {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Active, QPalette::Highlight));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
  }
  return handled;
}

// Whether a drag holds file names cannot change while it lasts, and asking a
// drag from another program for its data is a round trip to that program:
// the answer at the entry serves every move.
void FileListView::dragEnterEvent(QDragEnterEvent* event) {
  m_dragHoldsFiles = !DroppedFilePaths(event->mimeData()).empty();
  Take(*event, m_dragHoldsFiles);
}

void FileListView::dragMoveEvent(QDragMoveEvent* event) { Take(*event, m_dragHoldsFiles); }

void FileListView::dropEvent(QDropEvent* event) {
  m_dragHoldsFiles = false;
  std::vector<std::string> paths = DroppedFilePaths(event->mimeData());
  if (!Take(*event, !paths.empty())) return;
  // The drag ends when this returns. Walking a dropped folder yields as it
  // goes and may take long; inside the drop it would keep the file manager's
  // drag hanging, and a second drop could arrive while the first has not
  // ended.
  QMetaObject::invokeMethod(
      this,
      [this, paths = std::move(paths)] {
        if (m_hooks.drop) m_hooks.drop(paths);
      },
      Qt::QueuedConnection);
}

}  // namespace tessaline::platform::qt
