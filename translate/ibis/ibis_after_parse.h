#pragma once
// The checks over a whole .ibs file once it has been read: the consistency checks of the
// records' owners in a fixed order, and the electrical plausibility checks of models and
// packages (I-V tables against the model type, clamp currents, waveform end points
// against the I-V tables under the waveform's fixture, drive through Vmeas, C_comp, ramp
// times, package and pin parasitics).
#include "translate/ibis/ibis_records.h"

namespace qv::ibis {

void IBIS_CheckAfterParse();
int IBIS_CheckModelsDc(MDL* models);
int IBIS_CheckModelDc(MDL& model);
int IBIS_CheckModelCorner(MDL& model, int corner);
int IBIS_LoadLineCrossing(IbisTable* table, int corner, double loadVoltage, double loadResistance, double& v,
                          double& i);
int IBIS_CheckWaveformEnds(MDL& model, int corner, WVFRM& waveform, IbisTable* pulldown, IbisTable* pullup,
                           int rising);
int IBIS_CheckVmeasDrive(MDL& model, int corner, IbisTable* pulldown, IbisTable* pullup);
int IBIS_CheckClampCurrent(IbisTable* table, const char* modelName, double voltage, double limit,
                           const char* tableName);
int IBIS_HasNonzeroCurrent(IbisTable* table);
int IBIS_CheckOpenDrainSource(MDL& model);
int IBIS_CheckModelsAc(MDL* models);
int IBIS_CheckRange(const RNG* range, const char* message, double low, double high, const char* owner, double factor);
int IBIS_CheckRamp(const RAMPDVDT* ramp, const char* edge, double limit, const char* owner, const char* ownerKind);
int IBIS_CheckComponentsRlc(CMPNT* components);
int IBIS_CheckPackageRlc(const PKG& package, const char* component);
int IBIS_CheckPinRlc(const PIN& pin, const char* component);
void IBIS_CheckSubmodels(SUBMDL* submodels);

}  // namespace qv::ibis
