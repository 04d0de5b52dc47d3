#include "filter/opamp_model_list.h"

#include <memory>

#include "circuit/cir_doc.h"
#include "devices/model_type_table.h"
#include "editor/model_name_list.h"

namespace qv {

std::vector<std::string> OpampModelNames() {
  std::vector<std::string> names{"$IDEAL"};
  // A schematic without a window and without a file: its libraries are the default ones.
  const std::unique_ptr<CCirDoc> lookup(CreateSchematicDocument());
  if (!lookup) return names;
  for (const ListedModel& m : ListModelNames(*lookup, FindModelType("OPA")))
    if (m.name != names.front()) names.push_back(m.name);
  return names;
}

}  // namespace qv
