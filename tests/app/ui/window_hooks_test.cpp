// The window layer, with the application's window hooks registered, installs the message
// hooks that only windows can answer, and takes them away again.
#include <gtest/gtest.h>

#include <string>

#include "app/hook_inventory.h"
#include "app/ui/analysis_window_links.h"
#include "app/ui/application_window_hooks.h"
#include "core/ui_services.h"
#include "platform/window_layer.h"

namespace qv {
namespace {

bool RowInstalled(const std::string& name) {
  for (const HookRow& row : EngineHooks())
    if (name == row.name) return row.installed();
  ADD_FAILURE() << name << " is no inventory row";
  return false;
}

TEST(WindowLayerHooks, TheWindowServicesInstallTheirInventoryRows) {
  ASSERT_FALSE(HooksInstalledByWindowLayer().empty());
  // Earlier tests of this program may have left the services installed: start without.
  UiServices* before = &Ui();
  UninstallWindowServices();
  UiServices* headless = &Ui();
  // Registered as the program's start registers them.
  RegisterApplicationWindowHooks();
  RegisterAnalysisWindowLinks();
  InstallWindowServices();
  EXPECT_NE(&Ui(), headless);
  for (const char* name : HooksInstalledByWindowLayer()) EXPECT_TRUE(RowInstalled(name)) << name;
  UninstallWindowServices();
  EXPECT_EQ(&Ui(), headless);
  for (const char* name : HooksInstalledByWindowLayer()) EXPECT_FALSE(RowInstalled(name)) << name;
  if (before != headless) InstallWindowServices();
}

bool g_lateInstallerInstalled = false;
void LateInstaller(bool install) { g_lateInstallerInstalled = install; }

// The program opens its window session (which installs the services) before the main
// window registers its windows' hooks: hooks registered then are installed at once.
TEST(WindowLayerHooks, AnInstallerAddedAfterTheServicesStartIsInstalledAtOnce) {
  InstallWindowServices();
  AddWindowServiceInstaller(LateInstaller);
  EXPECT_TRUE(g_lateInstallerInstalled);
  UninstallWindowServices();
  EXPECT_FALSE(g_lateInstallerInstalled);
  InstallWindowServices();
  EXPECT_TRUE(g_lateInstallerInstalled);
}

}  // namespace
}  // namespace qv
