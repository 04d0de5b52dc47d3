#include "tests/platform/x_event_sync.h"

#include <QAbstractEventDispatcher>
#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QCursor>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#ifdef QV_HAVE_XCB
#include <xcb/xcb.h>
#endif

namespace qv::test {

#ifdef QV_HAVE_XCB
namespace {

// Watches the events Qt takes from the server for the markers this file sends.
class MarkerFilter final : public QAbstractNativeEventFilter {
 public:
  xcb_atom_t marker = XCB_ATOM_NONE;
  std::uint32_t lastSeen = 0;
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE) return false;
    const auto* client = static_cast<const xcb_client_message_event_t*>(message);
    if (client->type != marker) return false;
    lastSeen = client->data.data32[0];
    return true;
  }
};

struct SyncState {
  MarkerFilter filter;
  std::unique_ptr<QWidget> target;  // a window never shown: the markers' address
  std::uint32_t sent = 0;
};

SyncState* State(xcb_connection_t* connection) {
  static std::unique_ptr<SyncState> state;
  if (!state) {
    state = std::make_unique<SyncState>();
    const char* name = "_QV_TEST_EVENT_SYNC";
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    state->filter.marker = atom ? atom->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(atom);
    state->target = std::make_unique<QWidget>();
    state->target->setAttribute(Qt::WA_DontShowOnScreen);
    (void)state->target->winId();
    QCoreApplication::instance()->installNativeEventFilter(&state->filter);
    // The application may end before the tests' statics: the filter leaves with it.
    QObject::connect(QCoreApplication::instance(), &QObject::destroyed, [] { state.reset(); });
  }
  return state.get();
}

}  // namespace
#endif

void SyncWithXServer() {
  QCoreApplication::processEvents();
#ifdef QV_HAVE_XCB
  auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
  if (!connection) return;
  SyncState* state = State(connection);
  if (state->filter.marker == XCB_ATOM_NONE) return;
  xcb_client_message_event_t event{};
  event.response_type = XCB_CLIENT_MESSAGE;
  event.format = 32;
  event.window = static_cast<xcb_window_t>(state->target->winId());
  event.type = state->filter.marker;
  event.data.data32[0] = ++state->sent;
  // An empty event mask sends the event to the window's own client: this program.
  xcb_send_event(connection, 0, event.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
  xcb_flush(connection);
  // The guard only ends a wait that would hang a broken display.
  const QDeadlineTimer guard(60000);
  while (state->filter.lastSeen != state->sent && !guard.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
  // What the events set off for later in this thread (posted events) is handled too.
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
#endif
}

namespace {

#ifdef QV_HAVE_XCB
// Where the server has the window's top left on the screen; false when it cannot say.
bool ServerPosition(xcb_connection_t* connection, QWidget* window, QPoint& at) {
  const xcb_window_t native = static_cast<xcb_window_t>(window->winId());
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  xcb_translate_coordinates_reply_t* reply =
      xcb_translate_coordinates_reply(connection, xcb_translate_coordinates(connection, native, root, 0, 0), nullptr);
  if (!reply) return false;
  at = QPoint(reply->dst_x, reply->dst_y);
  std::free(reply);
  return true;
}

// The window among the root's children (a window manager's frame, or the window itself
// without one) that holds native.
xcb_window_t TopLevelOf(xcb_connection_t* connection, xcb_window_t native) {
  for (;;) {
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, native), nullptr);
    if (!tree) return XCB_WINDOW_NONE;
    const bool atRoot = tree->parent == tree->root;
    const xcb_window_t parent = tree->parent;
    std::free(tree);
    if (atRoot || parent == XCB_WINDOW_NONE) return native;
    native = parent;
  }
}

// The highest mapped child of the root that is a window of its own (a program's window,
// or a window manager's frame around one): the root lists its children bottom to top.
// Override-redirect windows (tool tips, the window manager's own helpers) are left out.
xcb_window_t TopmostShown(xcb_connection_t* connection) {
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr);
  if (!tree) return XCB_WINDOW_NONE;
  const xcb_window_t* children = xcb_query_tree_children(tree);
  xcb_window_t top = XCB_WINDOW_NONE;
  for (int i = xcb_query_tree_children_length(tree) - 1; i >= 0 && top == XCB_WINDOW_NONE; --i) {
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, children[i]), nullptr);
    if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE && !attributes->override_redirect)
      top = children[i];
    std::free(attributes);
  }
  std::free(tree);
  return top;
}
#endif

}  // namespace

bool WaitUntilOnTop(QWidget* widget) {
  if (!widget) return false;
  QWidget* window = widget->window();
#ifdef QV_HAVE_XCB
  auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
  if (connection) {
    const QDeadlineTimer guard(60000);
    while (!guard.hasExpired()) {
      SyncWithXServer();
      if (window->isVisible() && window->windowHandle() && window->windowHandle()->isExposed() &&
          TopmostShown(connection) == TopLevelOf(connection, static_cast<xcb_window_t>(window->winId())))
        return true;
      QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    }
    return false;
  }
#endif
  return window->isVisible();
}

bool WaitUntilPlaced(QWidget* widget) {
#ifdef QV_HAVE_XCB
  auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
  if (!connection || !widget) return true;
  QWidget* window = widget->window();
  const QDeadlineTimer guard(60000);
  while (!guard.hasExpired()) {
    SyncWithXServer();
    QPoint server;
    if (window->isVisible() && window->windowHandle() && window->windowHandle()->isExposed() &&
        ServerPosition(connection, window, server) && server == window->mapToGlobal(QPoint(0, 0)))
      return true;
    // The window manager's answer (a configure event) is on its way.
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
  }
  return false;
#else
  (void)widget;
  return true;
#endif
}

QPoint PlacedGlobalPoint(QWidget* widget, QPoint local) {
  WaitUntilPlaced(widget);
  return widget->mapToGlobal(local);
}

bool PointerIsAt(QPoint global) { return QCursor::pos() == global; }

}  // namespace qv::test
