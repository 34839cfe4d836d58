#pragma once

#include <QAbstractNativeEventFilter>
#include <QWidget>
#include <cstdint>
#include <functional>

namespace tessaline::platform::qt {

// Hears the window manager ask to close one window, whatever else is on
// screen. Qt drops that request while a modal dialog blocks the window, so a
// window whose close button must always work (even while a report stands
// over it) cannot rely on its close event alone. The request is taken from
// X11 (also under XWayland); on Wayland, where no such request can be read,
// the program's dialogs do not block the window in Qt's way
// (ExecModalOver), so that its own close event still comes.
class WindowCloseRequest : public QAbstractNativeEventFilter {
 public:
  WindowCloseRequest(const QWidget& window, std::function<void()> onClose);
  ~WindowCloseRequest() override;
  WindowCloseRequest(const WindowCloseRequest&) = delete;
  WindowCloseRequest& operator=(const WindowCloseRequest&) = delete;

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

 private:
  bool KnowsAtoms();

  const QWidget& m_window;
  std::function<void()> m_onClose;
  std::uint32_t m_protocolsAtom = 0;
  std::uint32_t m_deleteWindowAtom = 0;
};

}  // namespace tessaline::platform::qt
