#pragma once
// The predefined attribute names. A part's attribute key is either one of these ids (1 to
// 93; any key below 256 is such an id) or a free name typed by the user. Files store the
// names and the compiler and editor test the ids, so the ids never change.
#include <string_view>

namespace qv {

struct AttributeNameRow {
  int id;
  const char* name;
};

inline constexpr int kAttributeNameCount = 93;
inline constexpr int kFirstFreeKey = 256;  // keys from here on are free names

// Rows 1..93 at their own index; row 0 is an empty placeholder so that id n is row n.
extern const AttributeNameRow AttributeNameTable[kAttributeNameCount + 1];

// Ids the code tests by name.
enum AttributeId : int {
  kAttrNone = 0,
  kAttrPart = 1,
  kAttrValue = 2,
  kAttrModel = 3,
  kAttrFile = 4,
  kAttrName = 5,
  kAttrTimingModel = 6,
  kAttrIoModel = 7,
  kAttrText = 19,
  kAttrState = 61,
  kAttrOnState = 63,
  kAttrRon = 69,
  kAttrRoff = 70,
  kAttrAmpsOrVolts = 72,
  kAttrAnalogOrDigital = 73,
};

// The id whose name equals the text ignoring case, or 0 when the text is no predefined
// name (the caller then keeps the text as a free name).
int AttributeIdFromName(std::string_view name);

// The table name of an id 1..93; null for 0 and for anything outside the table.
const char* GetAttributeKeyName(int id);

// Case-insensitive equality of two names (ASCII letters only, as the file names are).
bool NamesEqualNoCase(std::string_view a, std::string_view b);

}  // namespace qv
