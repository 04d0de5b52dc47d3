/*
 * Saves a filter designer's settings as keyed text in named sections and loads them back. One
 * table of section handlers serves both directions: the public functions put the designer into the
 * file object, build the table for the active or passive variant and hand both to
 * DispatchFileSections, and the handlers branch on file.mode. Reading matches key names without
 * regard to case and ignores names it does not know, so a key absent from the file leaves the
 * designer's value as it was. isActive must be right before either call, because it decides which
 * sections and keys take part.
 */
#include "filter/filter_settings_file.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "core/key_writers.h"
#include "core/section_dispatch.h"
#include "core/section_file.h"
#include "core/text_utils.h"
#include "filter/filter_designer.h"

namespace qv {
namespace {

constexpr std::int32_t kFilterSettingsVersion = 0x10000;  // 1.00
constexpr std::size_t kDataLineSize = 350;
constexpr std::size_t kModeLineSize = 150;

// The section file carries the designer to the section handlers.
struct FilterSettingsFile : SectionFile {
  // Not owned. It must be set before the sections are dispatched, since the handlers dereference
  // it without a test.
  CFilterDesigner* designer = nullptr;
};

struct FilterSectionRow {
  const char* name;
  MessageId (*handler)(FilterSettingsFile& file);
  char firstLetter;
};

// ---- Values of the key lines.
const char* YesNo(bool flag) { return flag ? "Yes" : "No"; }

int IndexInTable(const char* const* table, int count, const std::string& name) {
  for (int i = 0; i < count; ++i)
    if (EqualNoCase(name, table[i])) return i;
  return -1;
}

// Reads the key lines of the current section, each through the visitor.
template <class Visit>
void ForEachKeyLine(FilterSettingsFile& file, std::size_t lineSize, Visit visit) {
  std::vector<char> line(lineSize + 1);
  std::string key, value;
  while (ReadSectionLine(file, line.data(), line.size()) == 1) {
    SplitKeyValue(line.data(), key, value);
    visit(key, value);
  }
}

bool KeyIs(const std::string& key, const char* name) { return EqualNoCase(key, name); }

// "Gain 3" and the like: the index after the name, or -1.
int IndexedKey(const std::string& key, const char* name) {
  // The blank is part of the prefix: "Gain 3" leaves the digits "3", while "Gain Adjust Stage"
  // leaves "Adjust Stage" and fails the digit test below.
  const std::string prefix = std::string(name) + " ";
  if (key.size() <= prefix.size() || !EqualNoCase(key.substr(0, prefix.size()), prefix)) return -1;
  const std::string digits = key.substr(prefix.size());
  if (digits.find_first_not_of("0123456789") != std::string::npos) return -1;
  const int index = std::atoi(digits.c_str());
  // Two failures are kept apart: -1 means the key is something else and further names should be
  // tried, -2 means an indexed key whose number has no slot, which ReadDataKey uses up without
  // storing anything.
  return index >= 0 && index < kStageSlots ? index : -2;
}

// The response part comes from the name table, whose entries 2 and 3 are swapped against the enum.
// Type 0 with response 2 (Bessel) gives "Low-Pass Elliptic Circuits"; reading builds the key by
// the same call, so the choices return to index 2.
std::string CircuitListKey(int type, int response) {
  return std::string(FilterTypeNameTable[type]) + " " + FilterResponseNameTable[response] + " Circuits";
}

// The delay type has no elliptic or inverse Chebyshev circuit lists.
bool HasCircuitList(int type, int response) { return !(type == kFilterDelay && (response == 3 || response == 4)); }

// ---- [Main]
MessageId MainSection(FilterSettingsFile& file) {
  // Writing puts out the header with the variant's file name and the version; reading runs through
  // the lines with an empty visitor, so nothing from this section reaches the designer.
  if (file.mode == kFileWriting)
    return WriteFileHeader(file, FilterSettingsFileName(*file.designer), kFilterSettingsVersion);
  ForEachKeyLine(file, kModeLineSize, [](const std::string&, const std::string&) {});
  return file.error;
}

// ---- [Data]
void WriteData(FilterSettingsFile& file) {
  const CFilterDesigner& d = *file.designer;
  const FilterRequirements& s = d.spec;
  const bool active = d.isActive != 0;
  WriteKeyValue(file, "Format Poly", d.polynomialFormat.specifier);
  WriteKeyValue(file, "Format Comp", d.componentFormat.specifier);
  WriteKeyValue(file, "Plot Gain", YesNo(d.plotGain));
  WriteKeyValue(file, "Plot Phase", YesNo(d.plotPhase));
  WriteKeyValue(file, "Plot Group Delay", YesNo(d.plotGroupDelay));
  WriteKeyValue(file, "Separate Plots", YesNo(d.separatePlots));
  // Only 1 is written as "New"; any other value becomes "Current" and comes back as 2. Save As
  // works the same way with "Circuit" and "Macro".
  WriteKeyValue(file, "Save To", d.saveTo == 1 ? "New" : "Current");
  WriteKeyValue(file, "Save As", d.saveAs == 1 ? "Circuit" : "Macro");
  WriteKeyBool(file, "Auto Macro Name", d.autoMacroName != 0);
  WriteKeyValue(file, "Macro Name", d.macroName.substr(0, kMaxMacroNameLength));
  WriteKeyValue(file, "Save Title Text", YesNo(d.saveTitleText));
  WriteKeyValue(file, "Save Polynomial Text", YesNo(d.savePolynomialText));
  WriteKeyInt(file, "Number of Data Points", d.dataPoints);
  WriteKeyValue(file, "ViewCir", YesNo(d.showCircuit));
  WriteKeyValue(file, "AutoScale", YesNo(d.autoScale));
  WriteKeyValue(file, "SetArrays", YesNo(d.setArrays));
  WriteKeyValue(file, "Resistor File", d.resistorValues.filePath);
  WriteKeyValue(file, "Resistor Exact", YesNo(d.resistorValues.exact));
  WriteKeyValue(file, "Capacitor File", d.capacitorValues.filePath);
  WriteKeyValue(file, "Capacitor Exact", YesNo(d.capacitorValues.exact));
  if (active) WriteKeyValue(file, "Opamp Model", s.opampModel.substr(0, kMaxOpampModelLength));
  if (!active) {
    WriteKeyValue(file, "Inductor File", d.inductorValues.filePath);
    WriteKeyValue(file, "Inductor Exact", YesNo(d.inductorValues.exact));
  }
  // An index outside its table would read past the name array, so such a type or response is
  // written as entry 0, "Low-Pass" or "Butterworth". The designer itself is not changed.
  const int type = s.filterType >= 0 && s.filterType < kFilterTypeCount ? s.filterType : 0;
  const int response = s.response >= 0 && s.response < kFilterResponseCount ? s.response : 0;
  WriteKeyValue(file, "Type", FilterTypeNameTable[type]);
  WriteKeyValue(file, "Response", FilterResponseNameTable[response]);
  if (active) WriteKeyValue(file, "Same Circuit", YesNo(s.sameCircuit));
  WriteKeyDouble(file, "Impedance Scale Factor", s.impedanceScale);
  if (!active) WriteKeyDouble(file, "Source Load Resistor", s.sourceLoadResistor);
  if (active) {
    WriteKeyInt(file, "Odd Low Pass Stage", s.oddLowPassStage);
    WriteKeyInt(file, "Odd High Pass Stage", s.oddHighPassStage);
    WriteKeyInt(file, "Gain Adjust Stage", s.gainAdjustStage);
    for (int n = 0; n < kStageSlots; ++n) WriteKeyDouble(file, "Gain " + std::to_string(n), d.stageGain[n]);
  }
  for (int n = 0; n < kStageSlots; ++n) WriteKeyDouble(file, "F0 " + std::to_string(n), d.stageF0[n]);
  for (int n = 0; n < kStageSlots; ++n) WriteKeyDouble(file, "Q0 " + std::to_string(n), d.stageQ0[n]);
  for (int n = 0; n < kStageSlots; ++n) WriteKeyDouble(file, "FN " + std::to_string(n), d.stageFN[n]);
  // Delay is the last type, so using its index 4 as the count makes a passive file stop after
  // Low-Pass, High-Pass, Bandpass and Notch.
  const int modeTypes = active ? kFilterTypeCount : kFilterDelay;
  for (int t = 0; t < modeTypes; ++t) WriteKeyInt(file, std::string(FilterTypeNameTable[t]) + " mode", s.specMode[t]);
  if (!active) {
    // Entry 0 of the table, "Mixed", is passed over: circuit 1 gives entry 2, "Dual", and any
    // other value gives entry 1, "Standard".
    WriteKeyValue(file, "Circuit", PassiveCircuitNameTable[s.passiveCircuit == 1 ? 2 : 1]);
    return;
  }
  // The circuit numbering must come before the lists, because ReadCircuitList translates through
  // it as the lines arrive. Each name is stored with its index, such as 4 for KHN, so the lists
  // stay readable even if the order of the circuits changes.
  for (int c = 0; c < kFilterCircuitCount; ++c) WriteKeyInt(file, FilterCircuitNameTable[c], c);
  for (int t = 0; t < kFilterTypeCount; ++t)
    for (int r = 0; r < kFilterResponseCount; ++r) {
      if (!HasCircuitList(t, r)) continue;
      std::string list;
      for (int k = 0; k < kStageCircuitResetCount; ++k) {
        if (k) list += ",";
        list += std::to_string(s.stageCircuit[t][r][k]);
      }
      WriteKeyValue(file, CircuitListKey(t, r), list);
    }
}

// A "%s %s Circuits" list: each number names a circuit through the file's own circuit
// numbering; a number that names none, or a circuit the type and response do not offer,
// is skipped and the next one goes to the same stage.
void ReadCircuitList(CFilterDesigner& d, int type, int response, const std::string& value, const int numbers[]) {
  // The next stage to fill. It moves on only when a circuit is stored, and stages beyond the end
  // of the list keep the circuit they had.
  int stage = 0;
  std::string_view rest = value;
  while (!rest.empty() && stage < kStageCircuitResetCount) {
    const std::size_t comma = rest.find(',');
    const std::string field(rest.substr(0, comma));
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    // atoi would turn a blank field into 0 and so name whichever circuit has number 0.
    if (field.find_first_not_of(" \t") == std::string::npos) continue;
    const int v = std::atoi(field.c_str());
    for (int c = 0; c < kFilterCircuitCount; ++c) {
      // The position c, not the number read, is what gets stored: if the file numbers KHN as 2, a
      // 2 in the list stores 4, provided that circuit is offered.
      if (numbers[c] != v) continue;
      // The first argument is true for elliptic and inverse Chebyshev, the responses with finite
      // zeros. When the circuit is not offered the search goes on, so a later circuit with the
      // same number may still match.
      if (!IsOfferedCircuitCode(d.GetStageCircuitCode(response == 3 || response == 4, c, type))) continue;
      d.spec.stageCircuit[type][response][stage++] = c;
      break;
    }
  }
}

// Stores one key of the Data section. The first matching branch takes the key; keys that belong to
// the other variant fall through the chain and, like unknown names, change nothing. DataSection
// carries circuitNumbers from call to call, so a list sees the numbers read so far.
void ReadDataKey(CFilterDesigner& d, const std::string& key, const std::string& value, int circuitNumbers[]) {
  FilterRequirements& s = d.spec;
  const bool active = d.isActive != 0;
  auto yes = [&] { return IsYesText(value) ? 1 : 0; };
  if (KeyIs(key, "Format Poly")) d.polynomialFormat.SetSpec(value);
  else if (KeyIs(key, "Format Comp")) d.componentFormat.SetSpec(value);
  else if (KeyIs(key, "Plot Gain")) d.plotGain = yes();
  else if (KeyIs(key, "Plot Phase")) d.plotPhase = yes();
  else if (KeyIs(key, "Plot Group Delay")) d.plotGroupDelay = yes();
  else if (KeyIs(key, "Separate Plots")) d.separatePlots = yes();
  else if (KeyIs(key, "Save To")) d.saveTo = EqualNoCase(value, "New") ? 1 : 2;
  else if (KeyIs(key, "Save As")) d.saveAs = EqualNoCase(value, "Circuit") ? 1 : 2;
  else if (KeyIs(key, "Auto Macro Name")) d.autoMacroName = IsTrueText(value) ? 1 : 0;
  else if (KeyIs(key, "Macro Name")) d.macroName = value.substr(0, kMaxMacroNameLength);
  else if (KeyIs(key, "Save Title Text")) d.saveTitleText = yes();
  else if (KeyIs(key, "Save Polynomial Text")) d.savePolynomialText = yes();
  else if (KeyIs(key, "Number of Data Points")) {
    const int points = std::atoi(value.c_str());
    d.dataPoints = points < kMinDataPoints ? kMinDataPoints : points > kMaxDataPoints ? kMaxDataPoints : points;
  } else if (KeyIs(key, "ViewCir")) d.showCircuit = yes();
  else if (KeyIs(key, "AutoScale")) d.autoScale = yes();
  else if (KeyIs(key, "SetArrays")) d.setArrays = yes();
  else if (KeyIs(key, "Resistor File")) d.resistorValues.filePath = value;
  else if (KeyIs(key, "Resistor Exact")) d.resistorValues.exact = yes();
  else if (KeyIs(key, "Capacitor File")) d.capacitorValues.filePath = value;
  else if (KeyIs(key, "Capacitor Exact")) d.capacitorValues.exact = yes();
  else if (active && KeyIs(key, "Opamp Model")) s.opampModel = value.substr(0, kMaxOpampModelLength);
  else if (!active && KeyIs(key, "Inductor File")) d.inductorValues.filePath = value;
  else if (!active && KeyIs(key, "Inductor Exact")) d.inductorValues.exact = yes();
  else if (KeyIs(key, "Type")) {
    const int type = IndexInTable(FilterTypeNameTable, kFilterTypeCount, value);
    if (type >= 0) s.filterType = type;
  } else if (KeyIs(key, "Response")) {
    const int response = IndexInTable(FilterResponseNameTable, kFilterResponseCount, value);
    // A passive design has ladder values only for responses 0 and 1, so a higher index becomes 0,
    // Butterworth. The name "Bessel", found at index 3, thus gives 0 here but 3 in an active
    // design.
    if (response >= 0) s.response = !active && response > 1 ? 0 : response;
  } else if (active && KeyIs(key, "Same Circuit")) s.sameCircuit = yes();
  else if (KeyIs(key, "Impedance Scale Factor")) s.impedanceScale = std::atof(value.c_str());
  else if (!active && KeyIs(key, "Source Load Resistor")) s.sourceLoadResistor = std::atof(value.c_str());
  else if (active && KeyIs(key, "Odd Low Pass Stage")) s.oddLowPassStage = std::atoi(value.c_str());
  else if (active && KeyIs(key, "Odd High Pass Stage")) s.oddHighPassStage = std::atoi(value.c_str());
  else if (active && KeyIs(key, "Gain Adjust Stage")) s.gainAdjustStage = std::atoi(value.c_str());
  else if (int n = IndexedKey(key, "Gain"); active && n != -1) {
    // n is -2 for an index without a slot, and stageGain must not be touched then.
    if (n >= 0) d.stageGain[n] = std::atof(value.c_str());
  } else if (int f0 = IndexedKey(key, "F0"); f0 != -1) {
    if (f0 >= 0) d.stageF0[f0] = std::atof(value.c_str());
  } else if (int q0 = IndexedKey(key, "Q0"); q0 != -1) {
    if (q0 >= 0) d.stageQ0[q0] = std::atof(value.c_str());
  } else if (int fn = IndexedKey(key, "FN"); fn != -1) {
    if (fn >= 0) d.stageFN[fn] = std::atof(value.c_str());
  } else if (!active && KeyIs(key, "Circuit")) {
    if (EqualNoCase(value, PassiveCircuitNameTable[1])) s.passiveCircuit = 0;
    else if (EqualNoCase(value, PassiveCircuitNameTable[2])) s.passiveCircuit = 1;
  } else {
    if (active) {
      for (int c = 0; c < kFilterCircuitCount; ++c)
        if (KeyIs(key, FilterCircuitNameTable[c])) {
          circuitNumbers[c] = std::atoi(value.c_str());
          return;
        }
      for (int t = 0; t < kFilterTypeCount; ++t)
        for (int r = 0; r < kFilterResponseCount; ++r)
          if (HasCircuitList(t, r) && KeyIs(key, CircuitListKey(t, r).c_str())) {
            ReadCircuitList(d, t, r, value, circuitNumbers);
            return;
          }
    }
    const int modeTypes = active ? kFilterTypeCount : kFilterDelay;
    for (int t = 0; t < modeTypes; ++t)
      if (KeyIs(key, (std::string(FilterTypeNameTable[t]) + " mode").c_str())) s.specMode[t] = std::atoi(value.c_str());
  }
}

MessageId DataSection(FilterSettingsFile& file) {
  if (file.mode == kFileWriting) {
    WriteData(file);
    return file.error;
  }
  int circuitNumbers[kFilterCircuitCount];
  // -1 marks a circuit the file has not numbered yet. A list number from 0 up matches none of
  // these, so a list read before the circuit names leaves the stages as they were.
  for (int& number : circuitNumbers) number = -1;
  ForEachKeyLine(file, kDataLineSize, [&](const std::string& key, const std::string& value) {
    ReadDataKey(*file.designer, key, value, circuitNumbers);
  });
  return file.error;
}

// ---- The mode sections: every key a double on writing; "Order" is read as an int.
struct ModeKey {
  const char* name;
  // Each row sets exactly one of number and order and leaves the other null; ModeSection tests
  // number first and otherwise dereferences order. The pointers lead into the designer's spec, so
  // a row is valid only as long as the designer.
  double* number;
  int* order;
};

MessageId ModeSection(FilterSettingsFile& file, const std::vector<ModeKey>& keys) {
  if (file.mode == kFileWriting) {
    // An order is widened to double for writing, and reading takes its leading digits with atoi,
    // which drops a fraction: "3.0" gives 3.
    for (const ModeKey& k : keys) WriteKeyDouble(file, k.name, k.number ? *k.number : *k.order);
    return file.error;
  }
  ForEachKeyLine(file, kModeLineSize, [&](const std::string& key, const std::string& value) {
    for (const ModeKey& k : keys) {
      if (!KeyIs(key, k.name)) continue;
      if (k.number) *k.number = std::atof(value.c_str());
      else *k.order = std::atoi(value.c_str());
      return;
    }
  });
  return file.error;
}

std::vector<ModeKey> EdgeKeys(EdgeMode1Block& b) {
  return {{"Passband Gain", &b.gain, nullptr},
          {"Passband Ripple", &b.ripple, nullptr},
          {"Stopband Atten.", &b.attenuation, nullptr},
          {"Passband", &b.passband, nullptr},
          {"Stopband", &b.stopband, nullptr}};
}

std::vector<ModeKey> BandKeys(BandMode1Block& b) {
  return {{"Passband Gain", &b.gain, nullptr},   {"Passband Ripple", &b.ripple, nullptr},
          {"Stopband Atten.", &b.attenuation, nullptr}, {"Center Freq.", &b.center, nullptr},
          {"Passband", &b.passband, nullptr},    {"Stopband", &b.stopband, nullptr}};
}

MessageId LowPassMode1Section(FilterSettingsFile& f) { return ModeSection(f, EdgeKeys(f.designer->spec.lowPassMode1)); }
MessageId HighPassMode1Section(FilterSettingsFile& f) {
  return ModeSection(f, EdgeKeys(f.designer->spec.highPassMode1));
}
MessageId BandPassMode1Section(FilterSettingsFile& f) {
  return ModeSection(f, BandKeys(f.designer->spec.bandPassMode1));
}
MessageId NotchMode1Section(FilterSettingsFile& f) { return ModeSection(f, BandKeys(f.designer->spec.notchMode1)); }

MessageId LowHighMode2Section(FilterSettingsFile& f) {
  LowHighMode2Block& b = f.designer->spec.lowHighMode2;
  return ModeSection(f, {{"Gain", &b.gain, nullptr},
                         {"Cutoff Frequency", &b.cutoff, nullptr},
                         {"Ripple", &b.ripple, nullptr},
                         {"Order", nullptr, &b.order},
                         {"Steepness Factor", &b.steepness, nullptr}});
}

MessageId BandNotchMode2Section(FilterSettingsFile& f) {
  BandNotchMode2Block& b = f.designer->spec.bandNotchMode2;
  return ModeSection(f, {{"Gain", &b.gain, nullptr},
                         {"Center Frequency", &b.center, nullptr},
                         {"Ripple", &b.ripple, nullptr},
                         {"Order", nullptr, &b.order},
                         {"Q", &b.q, nullptr},
                         {"Steepness Factor", &b.steepness, nullptr}});
}

MessageId DelayMode2Section(FilterSettingsFile& f) {
  DelayMode2Block& b = f.designer->spec.delayMode2;
  return ModeSection(f, {{"Gain", &b.gain, nullptr},
                         {"Order", nullptr, &b.order},
                         {"Delay", &b.delay, nullptr},
                         {"Steepness Factor", &b.steepness, nullptr}});
}

// Both directions take their sections from this table, so a new section needs a row here to be
// written and read. The active variant alone gets the handler for the delay section.
std::vector<FilterSectionRow> SectionRows(bool active) {
  std::vector<FilterSectionRow> rows = {{"Main", MainSection, 0},
                                        {"Data", DataSection, 0},
                                        {"Low Pass Mode 1", LowPassMode1Section, 0},
                                        {"High Pass Mode 1", HighPassMode1Section, 0},
                                        {"Band Pass Mode 1", BandPassMode1Section, 0},
                                        {"Notch Mode 1", NotchMode1Section, 0},
                                        {"Low-Pass High-Pass Mode 2", LowHighMode2Section, 0},
                                        {"Band Pass Notch Mode 2", BandNotchMode2Section, 0}};
  if (active) rows.push_back({"Delay Mode 2", DelayMode2Section, 0});
  return rows;
}

}  // namespace

const char* FilterSettingsFileName(const CFilterDesigner& designer) {
  return designer.isActive ? "Active.flt" : "Passive.flt";
}

void WriteFilterSettings(const CFilterDesigner& designer, const std::string& path) {
  FilterSettingsFile file;
  // The file object is shared with reading and needs a mutable pointer. In writing mode the
  // handlers must only read through it, because the caller's designer may be a const object.
  file.designer = const_cast<CFilterDesigner*>(&designer);
  if (file.Create(path) != kMsgOk) return;
  std::vector<FilterSectionRow> rows = SectionRows(designer.isActive != 0);
  DispatchFileSections(file, rows.data(), static_cast<int>(rows.size()));
  file.Close();
}

MessageId ReadFilterSettings(CFilterDesigner& designer, const std::string& path) {
  FilterSettingsFile file;
  file.designer = &designer;
  // Every failure to open, not only a missing file, is reported as kMsgOk, and no section handler
  // runs.
  if (file.OpenRead(path) != kMsgOk) return kMsgOk;
  std::vector<FilterSectionRow> rows = SectionRows(designer.isActive != 0);
  // A passive file is written without this section. The row has no handler, so the name is in the
  // table for reading although no code here takes its values.
  if (!designer.isActive) rows.push_back({"Delay Mode 2", nullptr, 0});
  const MessageId result = DispatchFileSections(file, rows.data(), static_cast<int>(rows.size()));
  // The file is closed whether or not a section failed, and a section's failure takes precedence
  // over one from closing.
  const MessageId closed = file.Close();
  return result ? result : closed;
}

}  // namespace qv
