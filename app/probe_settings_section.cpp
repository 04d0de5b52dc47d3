/*
 * Saves and loads the probe settings of the three analysis kinds through one handler: the file's
 * mode picks the direction, and both directions work on the shared array in Probe(). Reading finds
 * the kind again from the start of each key, so the lines may come in any order and a missing key
 * leaves its setting as it was.
 */
#include "app/probe_settings_section.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "app/settings_file.h"
#include "core/key_writers.h"
#include "core/text_utils.h"
#include "plot/probe_curves.h"

namespace qv {
namespace {

// The position of a name is its index into the settings array, so reordering the names would load
// saved values into another kind.
constexpr const char* kKindKeys[3] = {"Transient", "AC", "DC"};

}  // namespace

// One section; every key begins with its kind ("Transient Trace=One").
MessageId ProbeSettingsSection(SettingsFile& file) {
  std::array<ProbeSettings, 3>& settings = Probe().settings;
  if (file.Writing()) {
    for (int k = 0; k < 3; ++k) {
      const ProbeSettings& s = settings[static_cast<std::size_t>(k)];
      const std::string kind = kKindKeys[k];
      WriteKeyValue(file, kind + " Trace", s.traceMode == kProbeOneCurve ? "One" : "Many");
      WriteKeyValue(file, kind + " Save", s.saveMode == kProbeSaveAll ? "All" : "VandI");
      WriteKeyValue(file, kind + " Separate", s.separate ? "1" : "0");
      WriteKeyValue(file, kind + " Graph Group", std::to_string(s.plotGroup));
    }
    return file.error;
  }
  std::string key, value;
  while (file.ReadSectionLongLine() == 1) {
    file.SplitLine(key, value);
    for (int k = 0; k < 3; ++k) {
      const std::string kind = kKindKeys[k];
      // The trailing space is part of the comparison: "AC Trace" matches "AC" and leaves the field
      // "Trace", while a bare "AC" is too short.
      if (key.size() <= kind.size() || !EqualNoCase(key.substr(0, kind.size() + 1), kind + " ")) continue;
      const std::string field = key.substr(kind.size() + 1);
      ProbeSettings& s = settings[static_cast<std::size_t>(k)];
      // An unknown word gives the second choice, and the group is held to 1 to 9, so a text
      // without a number becomes 1.
      if (EqualNoCase(field, "Trace")) s.traceMode = EqualNoCase(value, "One") ? kProbeOneCurve : kProbeManyCurves;
      else if (EqualNoCase(field, "Save")) s.saveMode = EqualNoCase(value, "All") ? kProbeSaveAll : kProbeSaveVandI;
      else if (EqualNoCase(field, "Separate")) s.separate = std::atoi(value.c_str()) != 0 ? 1 : 0;
      else if (EqualNoCase(field, "Graph Group")) s.plotGroup = std::clamp(std::atoi(value.c_str()), 1, 9);
    }
  }
  return file.error;
}

}  // namespace qv
