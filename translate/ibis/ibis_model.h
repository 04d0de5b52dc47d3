#pragma once
// The [Model] group: one MDL record per [Model] with its sub-parameters, ranges and
// reference voltages; the keyword lines and data lines of the group are routed from here
// to the table, ramp, waveform, series, schedule, spec and submodel readers.
#include <string>
#include <string_view>
#include <unordered_set>

#include "translate/ibis/ibis_records.h"

namespace qv::ibis {

struct ModelState {
  MDL* current = nullptr;
  int keyword = 0;  // the model keyword whose data lines are read
  // Names of the models of this root so far (a name may be defined once).
  std::unordered_set<std::string> names;
  unsigned long namesRoot = 0;  // serial of the root the names belong to
};
ModelState& ModelParse();

void MDL_Init();
void MDL_Dispatch(int lineClass, int keyword, std::string_view line);
void MDL_CloseKeyword(int ending, int next);

int MDL_MarkReferenced(std::string_view name, MDL* models);
MDL* MDL_FindReferenced(MDL* models, std::string_view name);
// The type's name; null for 0, 1 and ids not in the table.
const char* MDL_TypeNameOf(int type);
void MDL_CheckAddSubmodels(MDL* models, SUBMDL* submodels);
void MDL_CheckUnreferencedSubmodels(MDL* models, SUBMDL* submodels);

// Type sets.
bool IsInputLikeType(int type);
bool HasNoMeasurementLoad(int type);
bool HasNoRampRequirement(int type);
bool IsEclType(int type);


}  // namespace qv::ibis
