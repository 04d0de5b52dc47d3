// An IBIS file translated to its SPICE models without the dialog (see the header).
#include "translate/ibis_spice_translation.h"

#include <fstream>
#include <sstream>

#include "core/paths.h"
#include "core/report_message.h"
#include "translate/ibis/ibis_log.h"
#include "translate/ibis/ibis_check_log.h"
#include "translate/ibis/ibis_root.h"
#include "translate/ibis_spice_model.h"
#include "translate/ibis_spice_prepare.h"

namespace qv::ibis {
namespace {

constexpr MessageId kMsgNotATranslation = 19636;
constexpr MessageId kMsgIbisCheckErrors = 19634;
constexpr MessageId kMsgNoIbisPins = 19635;

// Whether a file of this name may be replaced by a translation: none is there, or it is
// a model file this translation wrote (its test circuit's heading marks it).
bool MayReplace(const std::string& path) {
  std::ifstream in(NativePath(path), std::ios::binary);
  if (!in) return true;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str().find("*** TEST CIRCUIT FOR DRIVING THE BUFFER.") != std::string::npos;
}

}  // namespace

MessageId TranslateIbisFile(const std::string& ibisPath, std::string& outputPath, int golden, bool batchMode) {
  std::string log;
  if (LoadIbisCheckLog(ibisPath, log) != kMsgOk) {
    IBIS_FreeCurrent();
    return kMsgAlreadyReported;
  }
  // Without a user to read the check log, its errors are said (a warning: the models are
  // written all the same, as the dialog writes them).
  MessageId result = kMsgOk;
  const unsigned long errors = IbisLog().errors + IbisLog().bugs;
  if (errors > 0) ReportMessage("E", kMsgIbisCheckErrors, ibisPath.c_str(), errors, log.c_str());
  IBIS* root = IBIS_GetCurrent();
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
    if (rows.empty()) {
      ReportMessage("E", kMsgNoIbisPins, ibisPath.c_str());
      result = kMsgAlreadyReported;
    } else if (batchMode && !MayReplace(outputPath)) {
      // Nobody chose the name in a batch: a user's own library of that name beside the
      // IBIS file (a .MODEL library) is never written over.
      ReportMessage("E", kMsgNotATranslation, outputPath.c_str());
      result = kMsgAlreadyReported;
    } else {
      IbisSpiceWriter writer(*root, component, std::move(rows));
      writer.goldenMode = golden;
      writer.batchMode = batchMode;
      if (const MessageId written = writer.WriteIbisSpiceModels(outputPath)) result = written;
    }
  } else if (result == kMsgOk) {
    ReportMessage("E", kMsgNoIbisPins, ibisPath.c_str());
    result = kMsgAlreadyReported;
  }
  IBIS_FreeCurrent();
  return result;
}

}  // namespace qv::ibis
