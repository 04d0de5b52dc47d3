#include "platform/window_layer.h"

#include "platform/modal_focus.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/display_environment.h"
#include "core/document_list.h"
#include "core/message_hooks.h"
#include "platform/doc_frames.h"
#include "platform/font_conversions.h"
#include "platform/main_frame.h"
#include "platform/qt_ui_services.h"
#include "platform/small_dialogs.h"
#include "platform/startup_log_window.h"

namespace qv {
namespace {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

QtUiServices& Services() {
  static QtUiServices services;
  return services;
}

UiServices* g_previousUi = nullptr;

std::vector<WindowServiceInstaller>& Installers() {
  static std::vector<WindowServiceInstaller> installers;
  return installers;
}
bool g_installed = false;

}  // namespace

void AddWindowServiceInstaller(WindowServiceInstaller installer) {
  for (WindowServiceInstaller known : Installers())
    if (known == installer) return;
  Installers().push_back(installer);
  // The program starts the window session (which installs the services) before its
  // windows register their hooks: a late installer joins the installed services at once.
  if (g_installed) installer(true);
}

void InstallWindowServices() {
  if (g_installed) return;
  g_installed = true;
  g_previousUi = InstallUiServices(&Services());
  MessageContextHooks& hooks = MessageHooks();
  KeepFocusAcrossModalWindows(true);
  for (WindowServiceInstaller installer : Installers()) installer(true);
  hooks.activeWindow = [] { return static_cast<void*>(QApplication::activeWindow()); };
  hooks.mainWindow = [] { return static_cast<void*>(static_cast<QWidget*>(MainFrame())); };
  hooks.activateViewFrame = [](void* view) {
    if (CMDIView* v = FindView(view)) v->ActivateFrame();
  };
  hooks.viewFilePath = [](void* view) {
    CMDIView* v = FindView(view);
    return v && v->Document() ? DocumentWindowOf(*v->Document()).title : std::string();
  };
  hooks.frameFilePath = [](void* frame) {
    CMDIFrame* f = FindFrame(frame);
    return f && f->View() && f->View()->Document() ? DocumentWindowOf(*f->View()->Document()).title : std::string();
  };
}

void UninstallWindowServices() {
  if (!g_installed) return;
  g_installed = false;
  InstallUiServices(g_previousUi);
  KeepFocusAcrossModalWindows(false);
  for (WindowServiceInstaller installer : Installers()) installer(false);
  MessageContextHooks& hooks = MessageHooks();
  hooks.activeWindow = nullptr;
  hooks.mainWindow = nullptr;
  hooks.activateViewFrame = nullptr;
  hooks.viewFilePath = nullptr;
  hooks.frameFilePath = nullptr;
}

struct WindowSession::Parts {
  int argc = 1;
  char* argv[2] = {nullptr, nullptr};
  std::unique_ptr<QApplication> app;
};

WindowSession::WindowSession() : parts_(std::make_unique<Parts>()) {}

WindowSession::~WindowSession() {
  UninstallWindowServices();
  parts_->app.reset();
}

std::unique_ptr<WindowSession> WindowSession::StartIfDisplay(int& argc, char** argv, bool allowOffscreen) {
  if (!HasInteractiveDisplay() && !allowOffscreen) return nullptr;
  // A display that cannot be opened falls back to the offscreen platform instead of
  // ending the program (Qt ends it when no platform of its list opens); the program then
  // stays headless. A platform the user chose is tried first all the same.
  const std::string chosen = Environment("QT_QPA_PLATFORM");
  const std::string tried = !chosen.empty() ? chosen + ";offscreen"
                            : Environment("WAYLAND_DISPLAY").empty() ? "xcb;offscreen" : "wayland;xcb;offscreen";
  qputenv("QT_QPA_PLATFORM", QByteArray::fromStdString(tried));
  std::unique_ptr<WindowSession> session(new WindowSession);
  // Qt's complaint about the display it could not open is no message of the program.
  const QtMessageHandler previousHandler = qInstallMessageHandler(
      [](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtFatalMsg) std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
      });
  session->parts_->app = std::make_unique<QApplication>(argc, argv);
  qInstallMessageHandler(previousHandler);
  if (chosen.empty()) qunsetenv("QT_QPA_PLATFORM");
  else qputenv("QT_QPA_PLATFORM", QByteArray::fromStdString(chosen));
  const QString name = QGuiApplication::platformName();
  if ((name == "offscreen" || name == "minimal") && !allowOffscreen) return nullptr;
  QApplication::setApplicationName("Quasivolt");
  InitDefaultFontsFromScreen();
  InstallWindowServices();
  return session;
}

}  // namespace qv
