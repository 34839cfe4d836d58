#include "platform/qt/window_close_request.h"

#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace tessaline::platform::qt {

namespace {

struct FreeReply {
  void operator()(void* reply) const { std::free(reply); }
};

}  // namespace

WindowCloseRequest::WindowCloseRequest(const QWidget& window, std::function<void()> onClose)
    : m_window(window), m_onClose(std::move(onClose)) {
  QCoreApplication::instance()->installNativeEventFilter(this);
}

WindowCloseRequest::~WindowCloseRequest() {
  if (QCoreApplication* application = QCoreApplication::instance()) {
    application->removeNativeEventFilter(this);
  }
}

// WM_PROTOCOLS and WM_DELETE_WINDOW have no fixed numbers; the server gives
// them once, on the first message that might be a close request.
bool WindowCloseRequest::KnowsAtoms() {
  if (m_protocolsAtom != 0 && m_deleteWindowAtom != 0) return true;
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (!x11 || !x11->connection()) return false;
  xcb_connection_t* connection = x11->connection();
  const auto ask = [connection](const char* name) {
    return xcb_intern_atom(connection, 1, static_cast<std::uint16_t>(std::strlen(name)), name);
  };
  const xcb_intern_atom_cookie_t protocols = ask("WM_PROTOCOLS");
  const xcb_intern_atom_cookie_t deleteWindow = ask("WM_DELETE_WINDOW");
  const std::unique_ptr<xcb_intern_atom_reply_t, FreeReply> protocolsReply(
      xcb_intern_atom_reply(connection, protocols, nullptr));
  const std::unique_ptr<xcb_intern_atom_reply_t, FreeReply> deleteWindowReply(
      xcb_intern_atom_reply(connection, deleteWindow, nullptr));
  if (!protocolsReply || !deleteWindowReply) return false;
  m_protocolsAtom = protocolsReply->atom;
  m_deleteWindowAtom = deleteWindowReply->atom;
  return m_protocolsAtom != 0 && m_deleteWindowAtom != 0;
}

bool WindowCloseRequest::nativeEventFilter(const QByteArray& eventType, void* message,
                                           qintptr* /*result*/) {
  if (eventType != "xcb_generic_event_t") return false;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  // The top bit tells whether another client sent the event, which a window
  // manager's request always is.
  if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE) return false;
  const auto* client = static_cast<const xcb_client_message_event_t*>(message);
  if (client->format != 32 || m_window.internalWinId() == 0 ||
      client->window != static_cast<xcb_window_t>(m_window.internalWinId())) {
    return false;
  }
  if (!KnowsAtoms()) return false;
  if (client->type != m_protocolsAtom || client->data.data32[0] != m_deleteWindowAtom) {
    return false;
  }
  m_onClose();
  return true;
}

}  // namespace tessaline::platform::qt
