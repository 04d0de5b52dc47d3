#pragma once
// The Analysis menu's two calculations on the active circuit: the Transfer Function
// dialog (Alt+7: gain from a source to an output, input and output impedance) and the
// Sensitivity dialog (Alt+6: how outputs change with the circuit's parameters). Each is
// modal and is opened again when a calculation ended in an error; on Close a SPICE text
// circuit gets its ".TF" or ".sens" statement brought up to date.
#include <string>
#include <vector>

#include "circuit/cct_doc.h"
#include "core/document_list.h"

class QWidget;

namespace qv {

inline constexpr int kTransferFunctionCommand = 17230;
inline constexpr int kSensitivityCommand = 17250;
// The result that has a calculation dialog opened again.
inline constexpr int kReopenDialog = 4;

// Runs the dialog made for the circuit, and a new one as long as the last ended with
// kReopenDialog while the circuit is still open.
template <class Dialog>
void RunReopeningDialog(CCTDoc& circuit, QWidget* parent) {
  int result;
  do {
    Dialog dialog(circuit, parent);
    result = dialog.DoModal();
  } while (result == kReopenDialog && g_documentList.Contains(&circuit));
}

void RunTransferFunctionDialog(CCTDoc& circuit, QWidget* parent);
void RunSensitivityDialog(CCTDoc& circuit, QWidget* parent);

// The names of the compiled circuit's independent sources a transfer function can start
// from, sorted.
std::vector<std::string> TransferSourceNames();

}  // namespace qv
