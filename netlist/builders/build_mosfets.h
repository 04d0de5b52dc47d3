#pragma once
// The MOSFET builder and its pieces: the model by name or by L and W binning, the
// instance-value scanner of the level 1 to 3 and BSIM1 to BSIM3 form, and the per-level
// set-up of the device (internal nodes behind the series resistances).
#include <string>
#include <vector>

#include "core/message_id.h"

namespace qv {

struct CircuitElement;
struct Mosfet;
struct ModelInstance;

inline constexpr MessageId kMsgMissingBinnedModel = 10901;
// "%EMissing model statement '%s' L=%g W=%g. Found Similar Matches."

// The model-table row of the binned model whose size range holds the part's L and W,
// found from the VALUE text (L and W given there); -1 without both, or when no bin holds
// them. similar gets the names of the binned models of the MODEL name's family.
int FindBinnedMosfetModel(const CircuitElement& part, const std::string& valueText, std::vector<std::string>* similar,
                          double* l, double* w);

// Scans "[M=] [L=] [W=] [AD=] [AS=] [PD=] [PS=] [NRD=] [NRS=] [NRB=] [NRG=] [OFF]
// [IC=vds[,vgs[,vbs]]]" into the device, with the nominal copies of the sizes; 0 or
// 15055 after a reported error.
MessageId ScanMosfetValue(const CircuitElement* part, Mosfet& device, const std::string& text);

// The per-level set-up of levels 1 to 3: the internal gate, drain, source and bulk nodes
// (in this order) behind a series resistance that is not 0 (RG, RD, RS, RB, or RSH times
// the instance's squares), else the pin's own node.
void InitMosfetLevel123(Mosfet& device, const ModelInstance* model);

// The per-level set-up of BSIM3: the internal nodes as for levels 1 to 3 (with the BSIM
// resistance slots), the charge node of the non-quasi-static model when NQSMOD is 1, the
// instance's BSIM3 record and the model's polarity; 0 or 15055 after running out of memory.
MessageId InitBsim3Mosfet(Mosfet& device, ModelInstance* model);

// The per-level set-up of BSIM1 and BSIM2: the internal nodes as above with their model's
// resistance parameters, and the instance's record; 0 or 15055 after running out of memory.
MessageId InitBsim12Mosfet(Mosfet& device, const ModelInstance* model);

// The EKV builder: the EkvMosfet instance of a part whose model is of the EKV types, its
// VALUE text scanned, its model set up at 27 degrees and its internal nodes made.
struct EkvMosfet;
MessageId ScanEkvValue(const CircuitElement* part, EkvMosfet& device, const std::string& text);
MessageId BuildEkvMosfet(CircuitElement& part, ModelInstance* model, const std::string& text);

// The BSIM4 builder: the Bsim4Mosfet instance of a part whose model is of the BSIM4 types,
// its VALUE text scanned with the given mark of every value, then the model check with its
// defaults, modes, internal nodes and warnings.
struct Bsim4Mosfet;
MessageId ScanBsim4Value(const CircuitElement* part, Bsim4Mosfet& device, const std::string& text);
MessageId BuildBsim4Mosfet(CircuitElement& part, ModelInstance* model, const std::string& text);

// The builder of the NMOS and PMOS electrical types.
MessageId BuildMosfet(CircuitElement& part, int electricalType, const std::string& value);

}  // namespace qv
