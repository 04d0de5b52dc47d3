/*
 * Declares the parameter lists that the rows of ModelTypeTable point to. The entries are not
 * const, because the start-up sort writes the sortedIndex field of each list. Look-ups go by the
 * named count in the table row and not by the array bound, so a bound changed here needs the same
 * change in its row.
 */
#pragma once
// The parameter lists of the model type table, defined in the model_types_*.cpp files.
// The array sizes are the named parameter counts of the types.
#include <array>

#include "devices/model_type_table.h"

namespace qv {

extern ModelParameterEntry g_opaParameters[24];
extern ModelParameterEntry g_diodeParameters[31];
extern ModelParameterEntry g_bjtParameters[55];
extern ModelParameterEntry g_mosParameters[58];
extern ModelParameterEntry g_jfetParameters[20];
extern ModelParameterEntry g_pulseParameters[7];
extern ModelParameterEntry g_sineParameters[7];
extern ModelParameterEntry g_tlineParameters[9];
extern ModelParameterEntry g_coreParameters[7];
extern ModelParameterEntry g_gasfetParameters[36];
extern ModelParameterEntry g_vswitchParameters[6];
extern ModelParameterEntry g_iswitchParameters[6];
extern ModelParameterEntry g_capParameters[9];
extern ModelParameterEntry g_indParameters[9];
extern ModelParameterEntry g_resParameters[9];
extern ModelParameterEntry g_igbtParameters[21];
extern ModelParameterEntry g_doutputParameters[64];
extern ModelParameterEntry g_dinputParameters[82];
extern ModelParameterEntry g_uadcParameters[9];
extern ModelParameterEntry g_udacParameters[3];
extern ModelParameterEntry g_ugateParameters[6];
extern ModelParameterEntry g_utgateParameters[18];
extern ModelParameterEntry g_ueffParameters[30];
extern ModelParameterEntry g_ugffParameters[33];
extern ModelParameterEntry g_udlyParameters[3];
extern ModelParameterEntry g_upldParameters[10];
extern ModelParameterEntry g_uromParameters[18];
extern ModelParameterEntry g_uramParameters[36];
extern ModelParameterEntry g_uioParameters[21];
// One element, as C++ has no arrays of length zero; the UBGT row has a named count of 0, so no
// look-up returns this element.
extern ModelParameterEntry g_ubgtParameters[1];
extern ModelParameterEntry g_bsim1Parameters[98];
extern ModelParameterEntry g_bsim2Parameters[154];
// The two BSIM3 polarities have a list each, so an edit to one usually belongs in the other too.
extern std::array<ModelParameterEntry, 428> g_bsim3NmosParameters;
extern std::array<ModelParameterEntry, 428> g_bsim3PmosParameters;
extern ModelParameterEntry g_bsim4Parameters[685];
extern ModelParameterEntry g_ekvParameters[85];

}  // namespace qv
