#pragma once
// Preparing a parsed IBIS file for the translation to SPICE models: the driver flag of
// every model, waveforms synthesised from [Ramp] for drivers that have none, tables with
// their time columns and missing (NA) values completed, model selector entries linked to
// their models, and the pin rows that name the models to translate.
#include <string>
#include <vector>

#include "translate/ibis/ibis_records.h"

namespace qv::ibis {

// True for the model types that drive their pin.
bool IsDriverModelType(int type);

// Sets isDriver, synthesises ramp waveforms and links selector entries (file order).
void PrepareIbisModels(IBIS& root);
// Completes the corner time columns and the NA values of every table of every model.
void NormalizeModelTables(IBIS& root);
void NormalizeIbisTable(RNGP* first);

// The x value (voltage or time) of a row for a corner.
double CornerX(const RNGP& p, int corner);

// Models, components and selectors in file order (the lists hold the newest first).
std::vector<MDL*> ModelsInFileOrder(IBIS& root);
std::vector<CMPNT*> ComponentsInFileOrder(IBIS& root);
MDL* FindModelNoCase(IBIS& root, const std::string& name);
MSEL* FindSelectorNoCase(IBIS& root, const std::string& name);

// One row of the pin list: the pin, and one model it may use.
struct IbisPinRow {
  PIN* pin = nullptr;
  std::string pinName, signalName, modelName, typeName;
};
// The rows of one pin: one per model of its selector, or one with its own model name.
void AddPinListRows(IBIS& root, PIN& pin, std::vector<IbisPinRow>& rows);
// The rows of every pin of a component.
std::vector<IbisPinRow> AllPinRows(IBIS& root, CMPNT& component);

}  // namespace qv::ibis
