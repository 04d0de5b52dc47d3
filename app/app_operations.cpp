/*
 * Forwards the key pump to the UI services and checks documents against the open list.
 */
#include "app/app_operations.h"

#include "core/document_list.h"
#include "core/ui_services.h"

namespace qv {

int PumpMessagesUntilKey() { return Ui().PumpMessagesUntilKey(); }

bool IsOpenDocument(const CDoc* document) { return document && g_documentList.Contains(document); }

}  // namespace qv
