/*
 * Holds the program's list of LED types and turns its entries into a part's attribute texts or
 * settings lines and back. LedColorTypes fills the list with the defaults on first access, so code
 * that searches, reads or writes the list gets it from there. Entries made from outside text go
 * through MakeLedColorType, which keeps the comma free to serve as the separator in LedTypeText.
 */
#include "app/led_color_types.h"

#include <cstdlib>

#include "app/settings_file.h"
#include "circuit/attribute_ops.h"
#include "core/key_writers.h"
#include "core/state_registry.h"

namespace qv {
namespace {

std::vector<LedColorType> g_types;
bool g_typesReady = false;
void ResetTypes() {
  g_types.clear();
  g_typesReady = false;
}
const bool g_registered = RegisterStateReset(&ResetTypes);

// A comma left inside a field would shift the fields after it when the joined text is split again.
std::string WithoutCommas(std::string text) {
  std::erase(text, ',');
  return text;
}

}  // namespace

std::vector<LedColorType>& LedColorTypes() {
  (void)g_registered;
  // The flag, not emptiness, decides: a list that was cleared for reading is not filled again by a
  // later call.
  if (!g_typesReady) {
    g_typesReady = true;
    ResetLedColorTypes();
  }
  return g_types;
}

LedColorType MakeLedColorType(std::string name, std::string onVoltage, std::string onCurrent, int colorIndex) {
  LedColorType type{WithoutCommas(std::move(name)), WithoutCommas(std::move(onVoltage)),
                    WithoutCommas(std::move(onCurrent)), colorIndex};
  // Tested after the commas are gone, so a voltage of "," also becomes "2".
  if (type.onVoltage.empty()) type.onVoltage = "2";
  if (type.onCurrent.empty()) type.onCurrent = ".015";
  return type;
}

std::string LedTypeText(const LedColorType& type) { return type.name + "," + type.onVoltage + "," + type.onCurrent; }

void ResetLedColorTypes() {
  g_typesReady = true;
  // Entries compare as texts: the ".015" that MakeLedColorType fills in does not equal "0.015"
  // here.
  g_types = {{"Yellow", "2.0", "0.015", 11}, {"Green", "2.1", "0.015", 2}, {"Blue", "3.4", "0.012", 12},
             {"Red", "1.7", "0.015", 9}};
}

int GetLedColorType(const CircuitElement* part) {
  const std::string& text = GetAttributeValue(part, "COLOR_INDEX");
  // A text that does not start with a number gives 0, not 9.
  return text.empty() ? 9 : std::atoi(text.c_str());
}

void GetLedTypeTexts(const CircuitElement* part, std::string& name, std::string& onVoltage, std::string& onCurrent) {
  ParseLedType(GetAttributeValue(part, "COLOR"), name, onVoltage, onCurrent);
}

int FindOrAddLedColorType(const CircuitElement* part) {
  std::string name, onVoltage, onCurrent;
  GetLedTypeTexts(part, name, onVoltage, onCurrent);
  const LedColorType wanted = MakeLedColorType(name, onVoltage, onCurrent, GetLedColorType(part));
  std::vector<LedColorType>& types = LedColorTypes();
  for (std::size_t i = 0; i < types.size(); ++i)
    if (types[i] == wanted) return static_cast<int>(i);
  // Appending can move the entries, so references into the list do not outlive this call.
  types.push_back(wanted);
  return static_cast<int>(types.size()) - 1;
}

void ApplyLedColorType(CircuitModel& document, CircuitElement& part, const LedColorType& type) {
  if (!FindAttribute(&part, "COLOR")) return;
  SetAttributeValue(document, part, "COLOR", LedTypeText(type));
  if (FindAttribute(&part, "COLOR_INDEX")) SetAttributeValue(document, part, "COLOR_INDEX", std::to_string(type.colorIndex));
}

MessageId AnalogLedTypesSection(SettingsFile& file) {
  std::vector<LedColorType>& types = LedColorTypes();
  if (file.Writing()) {
    for (std::size_t i = 0; i < types.size(); ++i)
      WriteKeyValue(file, "Type_" + std::to_string(i + 1), LedTypeText(types[i]) + "," + std::to_string(types[i].colorIndex));
    return file.error;
  }
  types.clear();
  std::string key, value;
  while (file.ReadSectionLongLine() == 1) {
    file.SplitLine(key, value);
    if (key.compare(0, 5, "TYPE_") != 0) continue;
    // The last comma splits off the colour: "Red,1.7,0.015,9" gives "Red,1.7,0.015" and 9. Without
    // a comma the colour is 0.
    const std::size_t comma = value.rfind(',');
    const std::string ledText = comma == std::string::npos ? value : value.substr(0, comma);
    const int color = comma == std::string::npos ? 0 : std::atoi(value.c_str() + comma + 1);
    std::string name, onVoltage, onCurrent;
    ParseLedType(ledText, name, onVoltage, onCurrent);
    types.push_back(MakeLedColorType(name, onVoltage, onCurrent, color));
  }
  if (types.empty()) ResetLedColorTypes();
  return file.error;
}

}  // namespace qv
