#include "core/ui_services.h"

#include <cstdio>

namespace qv {
namespace {

HeadlessUi g_headlessUi;
UiServices* g_uiServices = &g_headlessUi;

}  // namespace

UiServices& Ui() { return *g_uiServices; }

UiServices* InstallUiServices(UiServices* services) {
  UiServices* previous = g_uiServices;
  g_uiServices = services ? services : &g_headlessUi;
  return previous;
}

int DefaultButtonForStyle(int style) {
  switch (style & 0x0F) {
    case 0: return kButtonOk;        // OK
    case 1: return kButtonOk;        // OK, Cancel
    case 2: return kButtonAbort;     // Abort, Retry, Ignore
    case 3: return kButtonYes;       // Yes, No, Cancel
    case 4: return kButtonYes;       // Yes, No
    case 5: return kButtonRetry;     // Retry, Cancel
    default: return kButtonOk;
  }
}

int HeadlessUi::ShowMessageBox(const MessageRecord& record) {
  std::fprintf(stderr, "%s: %s\n", record.caption.c_str(), record.text.c_str());
  for (int i = 0; i < record.rowCount && i < static_cast<int>(record.rows.size()); ++i)
    std::fprintf(stderr, "  %s\t%s\n", record.rows[i].label.c_str(),
                 record.rows[i].value.c_str());
  return DefaultButtonForStyle(record.style);
}

}  // namespace qv
