// An IBIS file translated to its SPICE models without the dialog (see the header).
#include "translate/ibis_spice_translation.h"

#include "core/paths.h"
#include "translate/ibis/ibis_check_log.h"
#include "translate/ibis/ibis_root.h"
#include "translate/ibis_spice_model.h"
#include "translate/ibis_spice_prepare.h"

namespace qv::ibis {

MessageId TranslateIbisFile(const std::string& ibisPath, std::string& outputPath, int golden, bool batchMode) {
  std::string log;
  if (LoadIbisCheckLog(ibisPath, log) != kMsgOk) {
    IBIS_FreeCurrent();
    return kMsgAlreadyReported;
  }
  IBIS* root = IBIS_GetCurrent();
  MessageId result = kMsgOk;
  if (root) {
    PrepareIbisModels(*root);
    NormalizeModelTables(*root);
    const std::vector<CMPNT*> components = ComponentsInFileOrder(*root);
    CMPNT* component = components.empty() ? nullptr : components.front();
    std::vector<IbisPinRow> rows;
    if (component) rows = AllPinRows(*root, *component);
    if (outputPath.empty()) {
      outputPath = ibisPath;
      ForceExtension(outputPath, "lib");
    }
    IbisSpiceWriter writer(*root, component, std::move(rows));
    writer.goldenMode = golden;
    writer.batchMode = batchMode;
    result = writer.WriteIbisSpiceModels(outputPath);
  }
  IBIS_FreeCurrent();
  return result;
}

}  // namespace qv::ibis
