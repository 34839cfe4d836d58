#include "filelist/list_handlers.h"

#include <string>

#include "filelist/file_list.h"

namespace tessaline::filelist {

std::size_t SwapRowTexts(platform::FileListControl& list, std::size_t dragItem,
                         std::size_t hoverItem) {
  const std::string dragged = list.RowText(dragItem);
  list.SetRowText(dragItem, list.RowText(hoverItem));
  list.SetRowText(hoverItem, dragged);
  list.SelectRow(hoverItem);
  return hoverItem;
}

void ListHandlers::MouseDown() { m_dragActive = true; }

void ListHandlers::ItemClick() {
  m_services.list.SetPointerPicture(m_services.programFolder + std::string(kDragPointerFile));
  m_dragItem = m_services.list.SelectedRow();
}

void ListHandlers::MouseMove(int x, int y) {
  if (!IsBusy(m_services.pointer)) m_services.pointer.Set(platform::kPointerDefault);
  if (!m_dragActive) return;

  platform::FileListControl& list = m_services.list;
  m_hoverItem = list.HitTest(x, y);
  const std::size_t count = list.RowCount();
  if (m_hoverItem != 0 && m_dragItem != 0 && m_dragItem <= count &&
      list.RowText(m_dragItem) != list.RowText(m_hoverItem)) {
    m_dragItem = SwapRowTexts(list, m_dragItem, m_hoverItem);
    ScrollPast(m_hoverItem);
  }
  m_hoverItem = 0;
}

// By the pointer's place on the screen, not in the list: a pointer dragged
// past the list's top or bottom edge keeps the neighbouring row coming into
// sight.
void ListHandlers::ScrollPast(std::size_t hoverItem) {
  const int screenY = m_services.shell.CursorPosition().y;
  if (screenY < kScrollUpAboveY) {
    if (hoverItem > 1) m_services.list.EnsureVisible(hoverItem - 1);
  } else if (screenY > kScrollDownBelowY) {
    if (m_services.list.RowCount() >= hoverItem + 1) m_services.list.EnsureVisible(hoverItem + 1);
  }
}

// Forgetting the dragged row here means a later press outside any row,
// followed by a move, cannot exchange rows on the strength of an old click.
void ListHandlers::MouseUp() {
  m_dragActive = false;
  m_services.list.SetPointerArrow();
  m_dragItem = 0;
}

void ListHandlers::KeyDown(int keyCode) {
  if (keyCode == platform::kKeyDelete) RemoveSelectedRowKeepingDragItem();
}

void ListHandlers::DoubleClick() { RemoveSelectedRowKeepingDragItem(); }

// The dragged row is a row, not a position: when a row above it goes, it
// moves up with its path, and when it goes itself there is nothing left to
// drag.
void ListHandlers::RemoveSelectedRowKeepingDragItem() {
  platform::FileListControl& list = m_services.list;
  const std::size_t selected = list.SelectedRow();
  const std::size_t before = list.RowCount();
  RemoveSelectedRow(list, m_services.pointer);
  if (list.RowCount() == before || m_dragItem == 0) return;
  if (selected == m_dragItem) {
    m_dragItem = 0;
  } else if (selected < m_dragItem) {
    --m_dragItem;
  }
}

}  // namespace tessaline::filelist
