#pragma once
// The [Component] group: [Component] with its sub-parameters, [Manufacturer], [Package],
// [Package Model] and the table keywords whose rows the pin readers take; the checks when
// a component ends and the cross checks after the whole file.
#include <string_view>

#include "translate/ibis/ibis_records.h"

namespace qv::ibis {

// Positions (0, 1, 2) of R_pin, L_pin and C_pin among the fourth to sixth [Pin] columns.
struct PinColumnPositions {
  int rPin = 0;
  int lPin = 1;
  int cPin = 2;
};

struct ComponentState {
  CMPNT* current = nullptr;
  int manufacturerSeen = 0;
  int keyword = 0;  // the component keyword whose data lines are read
  PinColumnPositions positions;
};
ComponentState& ComponentParse();

void CMPNT_Open();
void CMPNT_Keyword(int lineClass, int keyword, std::string_view line);
void CMPNT_Close(int next);
void CMPNT_CheckAll(CMPNT* components);

}  // namespace qv::ibis
