#pragma once

#include <cstddef>
#include <string_view>

#include "platform/controls.h"
#include "platform/services.h"

// The list's own pointer and key handlers: Delete and double-click remove the
// selected row, and a row dragged with a button held moves its path up or
// down one exchange at a time. None of them reports anything.
namespace tessaline::filelist {

// The drag cursor beside the program.
inline constexpr std::string_view kDragPointerFile = "/drag.ico";

// Fixed rows of the screen (logical pixels from its top): a drag whose
// pointer is above the first or below the second scrolls the list by a row.
inline constexpr int kScrollUpAboveY = 305;
inline constexpr int kScrollDownBelowY = 364;

// Gives the dragged path (at `dragItem`) the place of the row at `hoverItem`
// and that row's path the dragged one's place, selects the row at
// `hoverItem` and answers it: the dragged path's new row.
std::size_t SwapRowTexts(platform::FileListControl& list, std::size_t dragItem,
                         std::size_t hoverItem);

class ListHandlers {
 public:
  explicit ListHandlers(platform::Services& services) : m_services(services) {}

  // A button went down anywhere over the list's rows area.
  void MouseDown();
  // A row was clicked; the view has already selected it.
  void ItemClick();
  // The pointer moved over the list; x and y count from the top left of the
  // rows area.
  void MouseMove(int x, int y);
  void MouseUp();
  void KeyDown(int keyCode);
  void DoubleClick();

  bool DragActive() const { return m_dragActive; }
  // Row positions, 0 for none.
  std::size_t DragItem() const { return m_dragItem; }
  std::size_t HoverItem() const { return m_hoverItem; }

 private:
  void RemoveSelectedRowKeepingDragItem();
  void ScrollPast(std::size_t hoverItem);

  platform::Services& m_services;
  bool m_dragActive = false;
  std::size_t m_dragItem = 0;
  std::size_t m_hoverItem = 0;
};

}  // namespace tessaline::filelist
