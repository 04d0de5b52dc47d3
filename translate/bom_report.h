#pragma once
// The bill-of-materials report: the listable parts of a circuit grouped into lines of like
// parts, with the columns, formats and sort order of the circuit's settings, and a line of
// totals.
#include <string>
#include <string_view>
#include <vector>

#include "core/message_id.h"
#include "translate/bom_settings.h"

namespace qv {

struct CircuitElement;
class CCirDoc;

inline constexpr int kBomAttrPower = 59;
inline constexpr int kBomAttrCost = 60;

// The first lines of a report: the circuit's file name, the registered company and user,
// and the date stamp (left out when empty).
struct BomHeader {
  std::string fileName;
  std::string company;
  std::string user;
  std::string stamp;
};

// A part the report lists: not a connection-only part, not NULL or Blank.
bool IsBomListablePart(const CircuitElement& part);
// The attribute shown in the Value column of the part.
int BomValueAttributeId(const CircuitElement& part);
// Whether q may share p's report line under the shown columns (v is p's value attribute).
bool IsSameBomGroup(const BomSettings& settings, const CircuitElement& p, const CircuitElement& q, int v);
std::string GetBomColumnTitle(const BomSettings& settings, int column);

// A cell of the column: the text cut and aligned to the width, then one blank.
std::string FormatBomCell(const BomColumn& column, std::string_view text);
// A number cell: fixed digits, fewer when the width is short, exponent form when even the
// integer part does not fit.
std::string FormatBomNumberCell(const BomColumn& column, double value);

// The report text of the parts (in element-list order); empty when no part is listable.
// `names` (parallel to `parts`, when given) are the names the Parts column shows, else
// each part's PART attribute.
std::string BuildBomReport(const std::vector<const CircuitElement*>& parts,
                           const BomSettings& settings, const BomHeader& header,
                           const std::vector<std::string>& names = {});
// The circuit's own listable parts in element-list order.
std::vector<const CircuitElement*> ListBomParts(const CCirDoc& document);
// Writes the report of the document to the file; kMsgOk also when there is nothing to list
// (then *written is false and no file is made). With Expand the circuit is compiled for
// translation with its macros and subcircuits expanded: their parts are listed under
// their scoped names (X1.R1) instead of the macro and subcircuit parts themselves.
MessageId WriteBomReportFile(CCirDoc& document, const BomSettings& settings,
                             const BomHeader& header, const std::string& path, bool* written);

}  // namespace qv
