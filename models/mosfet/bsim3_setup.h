#pragma once
// What the BSIM3 instance set-up and its parameter checks share: the binned parameters
// of one device and the writers of the model warnings into the numeric output.
#include "core/message_id.h"

namespace qv {

struct Mosfet;
struct ModelInstance;

// The binned parameters, in binning order.
enum Bsim3BinnedParameter : int {
  kPCdsc, kPCdscb, kPCdscd, kPCit, kPNfactor, kPXj, kPVsat, kPAt, kPA0, kPAgs, kPA1, kPA2, kPKeta,
  kPNch, kPNgate, kPVth0, kPVfb, kPGamma1, kPGamma2, kPNsub, kPVbx, kPVbm, kPXt, kPK1, kPK2,
  kPKt1, kPKt1l, kPKt2, kPK3, kPK3b, kPW0, kPNlx, kPDvt0, kPDvt1, kPDvt2, kPDvt0w, kPDvt1w, kPDvt2w,
  kPDrout, kPDsub, kPUa, kPUa1, kPUb, kPUb1, kPUc, kPUc1, kPU0, kPUte, kPVoff, kPDelta, kPRdsw,
  kPPrwg, kPPrwb, kPPrt, kPEta0, kPEtab, kPPclm, kPPdiblc1, kPPdiblc2, kPPdiblcb, kPPscbe1, kPPscbe2,
  kPPvag, kPWr, kPDwg, kPDwb, kPB0, kPB1, kPAlpha0, kPAlpha1, kPNoff, kPMoin, kPAcde, kPVoffcv,
  kPBeta0, kPElm, kPCgsl, kPCgdl, kPCkappa, kPCf, kPClc, kPCle, kPVfbcv,
  kBsim3BinnedCount
};

// One device's values after binning and the temperature adjustment, as the checks see
// them (the checks may correct A1, A2, RDSW and rds0).
struct Bsim3SizeValues {
  double p[kBsim3BinnedCount];
  double leff, weff, leffCV, weffCV, u0temp, vsattemp, rds0;
  bool ngateGiven;
};

// The checks of the model at the device's size. A parameter that makes the model unusable
// is reported (one error, the part named) and gives 15055; the others are warnings
// written into the numeric output (with PARAMCHK 1 also the size warnings and their
// corrections). Negative CGDO, CGSO and CGBO become 0 in the model's working values.
MessageId CheckBsim3Parameters(const Mosfet& device, Bsim3SizeValues& size, double* modelValues);

// Writes the text of a model warning (its %s: the model's name) into the numeric output
// when it is open.
void WriteBsim3ModelWarning(MessageId id, const ModelInstance& model);

}  // namespace qv
