// The window layer installs the message hooks that only windows can answer, and takes
// them away again.
#include <gtest/gtest.h>

#include <string>

#include "app/hook_inventory.h"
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
  UiServices* headless = &Ui();
  InstallWindowServices();
  EXPECT_NE(&Ui(), headless);
  for (const char* name : HooksInstalledByWindowLayer()) EXPECT_TRUE(RowInstalled(name)) << name;
  UninstallWindowServices();
  EXPECT_EQ(&Ui(), headless);
  for (const char* name : HooksInstalledByWindowLayer()) EXPECT_FALSE(RowInstalled(name)) << name;
}

}  // namespace
}  // namespace qv
