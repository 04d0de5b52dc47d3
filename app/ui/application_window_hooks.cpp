/*
 * Ties the hook tables of the filter, circuit, plot and solver code to functions that open or use
 * windows, so that code can call them through pointers. A single installer sets the hooks or takes
 * them out again, depending on its flag. Registration only hands that installer to the window
 * services and registers the plot and derived windows beside it.
 */
#include "app/ui/application_window_hooks.h"

#include <string>

#include "app/preferences.h"
#include "app/startup_log.h"
#include "app/ui/analysis_modes.h"
#include "app/ui/file_commands.h"
#include "app/ui/show_all_paths_dialog.h"
#include "app/ui/attribute_plot_window.h"
#include "app/ui/circuit_sheet_pages.h"
#include "app/ui/derived_font_page.h"
#include "app/ui/document_views.h"
#include "app/ui/led_color_dialog.h"
#include "app/ui/part_definition.h"
#include "app/ui/plot_color_defaults_access.h"
#include "app/ui/value_label_dragging.h"
#include "circuit/cir_doc.h"
#include "circuit/protected_circuit_file.h"
#include "filter/filter_documents.h"
#include "editor/ui/schematic_view.h"
#include "platform/doc_frames.h"
#include "platform/floating_point_flags.h"
#include "platform/main_frame.h"
#include "platform/small_dialogs.h"
#include "platform/startup_log_window.h"
#include "platform/window_layer.h"
#include "perf/ui/derived_window_commands.h"
#include "plot/plot_window_hooks.h"
#include "plot/ui/analysis_window.h"
#include "solver/solver_hooks.h"

namespace qv {
namespace {

// Returns false and leaves the caller's string untouched unless the prompt ends with 1, so a
// cancelled prompt can be told from an empty password.
bool AskCircuitPassword(std::string& password) {
  TextPromptRequest request;
  request.templateId = kPasswordTemplate;
  request.textLimit = static_cast<int>(kProtectedPasswordMax) + 1;
  request.caption = "Password";
  request.flags = kPromptCaption | kPromptFocusText;
  if (request.Run() != 1) return false;
  password = request.text;
  return true;
}

// The filter designer's circuits open in schematic windows of their own. Both calls come
// in the middle of a design, whose fault check must not see flags the window code raised.
CCirDoc* NewFilterSchematicWindow(const std::string& path) {
  // The guard has to be a named local: it then lives until the return value has been worked out,
  // and so covers the whole creation of the window.
  const KeepFloatingPointFlags keep;
  // The cast yields null when no document was made or it is not a CCirDoc, so the caller has to
  // allow for null.
  return dynamic_cast<CCirDoc*>(CreateDocumentOfKind(kWindowSchematic, path));
}
void CloseFilterDocumentWindow(CCTDoc* document) {
  const KeepFloatingPointFlags keep;
  CloseDocument(static_cast<CDoc*>(document));
}

// Runs in both directions: with false, the pointers set here go back to null and the other
// installers are passed the same flag. A hook added here needs its removal too, or its table would
// go on pointing at window code after the services are gone.
void InstallApplicationWindowHooks(bool install) {
  FilterDocumentHookTable().newSchematic = install ? NewFilterSchematicWindow : nullptr;
  FilterDocumentHookTable().close = install ? CloseFilterDocumentWindow : nullptr;
  SetVerboseLogViewer(install ? ShowStartupLogLine : nullptr);
  SetCircuitPasswordPrompt(install ? AskCircuitPassword : nullptr);
  InstallSchematicWindowLink(install);
  InstallAnalysisModeHooks(install);
  InstallShowAllPathsHooks(install);
  InstallPartDefinitionHooks(install);
  InstallAttributePlotWindow(install);
  InstallLedColorDialog(install);
  InstallValueLabelDragging(install);
  InstallFilePromptHooks(install);
  InstallDerivedFontPage(install);
  InstallCircuitSheetPages(install);
  InstallAnalysisWindowToolBars(install);
  InstallPlotColorDefaultsAccess(install);
  SetPlotDefaultsKeeper(install ? KeepPublishedPlotDefaults : nullptr);
  // The iteration count shows in the status bar only while the bar is shown.
  Hooks().statusBarVisible = install ? +[] { return StatusBarVisible() != 0; } : nullptr;
}

}  // namespace

// No hook of InstallApplicationWindowHooks is set at this point; that happens when the installer
// is called with true.
void RegisterApplicationWindowHooks() {
  AddWindowServiceInstaller(InstallApplicationWindowHooks);
  RegisterPlotWindowHooks();
  RegisterDerivedWindows();
}

}  // namespace qv
