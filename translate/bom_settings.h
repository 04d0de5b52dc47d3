#pragma once
// The bill-of-materials settings of a circuit: twelve report columns (shown or not, their
// order, width, digits and alignment), the part attributes of the four user columns, the
// sort column and two switches. Kinds, alignments and the sort column are kept as the ids
// of the dialog controls that choose them, so the dialogs exchange them unchanged.
#include <string>
#include <vector>

namespace qv {

class CCirDoc;

inline constexpr int kBomColumnCount = 12;
enum BomColumnIndex {
  kBomType = 0, kBomValue, kBomQty, kBomUnitPower, kBomTotalPower, kBomUnitCost,
  kBomTotalCost, kBomUser1, kBomUser2, kBomUser3, kBomUser4, kBomParts
};
inline constexpr int kBomKindText = 1543;
inline constexpr int kBomKindNumber = 1544;
inline constexpr int kBomAlignLeft = 1545;
inline constexpr int kBomAlignCenter = 1546;
inline constexpr int kBomAlignRight = 1547;
inline constexpr int kBomSortBase = 1514;  // + column index 0..10

struct BomColumn {
  int kind = kBomKindText;
  int alignment = kBomAlignRight;
  int width = 0;
  int widthMin = -1, widthMax = 100;
  int digits = 0;
  int digitsMin = -1, digitsMax = 100;
  int show = 1;
};

struct BomSettings {
  int inUse = 0;                  // a [BOM] section was read or the dialog closed with OK
  std::string userNames[4];       // attribute shown by User1..User4; empty: nothing
  int order[kBomColumnCount];     // report position -> column index; position 11 is Parts
  BomColumn columns[kBomColumnCount];
  int sortColumn = kBomSortBase;
  int expand = 0;
  int viewReport = 1;

  BomSettings();  // the settings of a new circuit
};

// Default kind per column: 2 text, 1 number, 0 the user chooses.
extern int DefaultBomColumnTypeTable[kBomColumnCount];
void SetDefaultBomColumnTypes();

void InitBomColumn(BomColumn& column);
// -1 resets everything but the user attribute names; 0..11 resets one column's format.
void ResetBomSettings(BomSettings& settings, int column);

// The column's name in Sort and Map lines ("TYPE" .. "USER4"); empty for Parts.
const char* BomColumnSortName(int column);

// The key lines of a [BOM] section, in the order they are written.
std::vector<std::string> WriteBomSectionLines(const BomSettings& settings);
// Reads the key lines of a [BOM] section; malformed values leave their setting unchanged.
void ReadBomSectionLines(BomSettings& settings, const std::vector<std::string>& lines);

// A circuit keeps its [BOM] section as read; these turn it into settings and back.
BomSettings LoadBomSettings(const CCirDoc& document);
void StoreBomSettings(CCirDoc& document, const BomSettings& settings);

}  // namespace qv
