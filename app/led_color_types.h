#pragma once
// LED colour types: an analog LED part names its colour type in its "COLOR" attribute
// (name, forward voltage VOn and on current IOn, joined by commas) and the colour index it
// is drawn in when lit in "COLOR_INDEX". The program keeps a user-editable list of such
// types, kept in the settings file's "Analog LED Types" section. (The LED Color dialogs
// belong to the window layer.)
#include <string>
#include <vector>

#include "circuit/led_color_text.h"
#include "core/message_id.h"

namespace qv {

class SettingsFile;
class CircuitModel;
struct CircuitElement;

struct LedColorType {
  std::string name, onVoltage, onCurrent;  // never hold a comma
  int colorIndex = 0;
  bool operator==(const LedColorType&) const = default;
};

std::vector<LedColorType>& LedColorTypes();

// An entry from texts: commas removed, an empty voltage "2" and an empty current ".015".
LedColorType MakeLedColorType(std::string name, std::string onVoltage, std::string onCurrent, int colorIndex);
// "name,VOn,IOn".
std::string LedTypeText(const LedColorType& type);
// The four defaults: Yellow, Green, Blue, Red.
void ResetLedColorTypes();

// The part's "COLOR_INDEX" as a number, 9 when it is empty.
int GetLedColorType(const CircuitElement* part);
void GetLedTypeTexts(const CircuitElement* part, std::string& name, std::string& onVoltage, std::string& onCurrent);

// The entry the LED Color dialog opens on: the first whose texts (case counts) and colour
// equal what the part's "COLOR" and "COLOR_INDEX" give once made an entry (commas removed,
// empty texts defaulted), or that entry appended. Its index.
int FindOrAddLedColorType(const CircuitElement* part);
// The dialog's OK: a part with a "COLOR" attribute takes the entry's three texts, and its
// "COLOR_INDEX" (when it has one) the entry's colour.
void ApplyLedColorType(CircuitModel& document, CircuitElement& part, const LedColorType& type);

// "Type_%d=name,VOn,IOn,colour" per entry; reading replaces the list (the defaults when
// the section gives no entry).
MessageId AnalogLedTypesSection(SettingsFile& file);

}  // namespace qv
