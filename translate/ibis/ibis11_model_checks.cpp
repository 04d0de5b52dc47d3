// The [Model] checks of the IBIS 1.1 checker's first pass and its [Component] checks of
// the second pass. One record serves each model and each component in turn.
#include <cstring>
#include <string>

#include "translate/ibis/ibis11_checker.h"

namespace qv::ibis {
namespace {

// One typ/min/max triple. A column missing from the file keeps the default number, value 0 with
// state ' ', so only the messages tell that it was absent.
struct Chk11Range {
  Chk11Number typ, min, max;
};

// What is kept of a V/I table: its row count and NA marks. The voltages and currents are parsed
// for their messages and then dropped.
struct Chk11Table {
  // Three cases matter later: -1 draws nothing in CheckModel, 0 means the keyword came without
  // rows, and 1 means a table of a single point.
  int rows = -1;  // -1: keyword not given
  bool firstTypNA = false, lastTypNA = false;
};

// A dV/dt line, each column split by CHK11_ParseSlope into its dV part and its dt part.
struct Chk11Slope {
  bool given = false;
  Chk11Number typDv, typDt, minDv, minDt, maxDv, maxDt;
};

// All that is known of the [Model] block being read. The Given and Line flags record that a line
// was met, not that its value was good, so a bad line is not reported again as missing.
struct Chk11Model {
  std::string name;
  // A blank means no accepted value: the line is absent, or Enumeration refused its word.
  char type = ' ', polarity = ' ', enable = ' ';
  bool typeLine = false, polarityLine = false, enableLine = false;
  bool vinlGiven = false, vinhGiven = false;
  Chk11Number vinl, vinh;
  bool cCompGiven = false;
  Chk11Range cComp;
  bool voltageRangeGiven = false;
  Chk11Range voltageRange;
  Chk11Table tables[4];  // Pulldown, Pullup, GND_clamp, POWER_clamp
  bool ramp = false;
  Chk11Slope dvdtR, dvdtF;
};

// A row of the [Pin] table. The signal stays empty when its text was refused; r, l and c keep
// their defaults when the row has three items.
struct Chk11Pin {
  std::string pin, signal, model;
  Chk11Number r, l, c;
};

// All that is known of the [Component] block being read; the three xPkg flags belong to the data
// lines of its [Package] block.
struct Chk11Component {
  std::string name, manufacturer;
  bool manufacturerGiven = false;
  bool package = false;
  bool rPkg = false, lPkg = false, cPkg = false;
  Chk11Range rPkgValue, lPkgValue, cPkgValue;
  // -1: no [Pin] keyword yet; -2: a header was met but its rows have not been opened, which
  // remains so if the header is refused; 0 or more: pins accepted so far.
  int pinCount = -1;
  std::vector<Chk11Pin> pins;
};

// The helpers below take no model or component argument: they fill these two records and read the
// block's name from them for their messages. Each record must therefore be reset before its
// block's lines are read.
Chk11Model g_model;
Chk11Component g_component;

constexpr int kMaxPins = 1024;
constexpr int kMaxRows = 100;

// These words stand in a pin's model column without any [Model] block, and so may not name a model
// or a pin. The test ignores case, while modelNames is searched with exact case. "NA" is not among
// them; callers that refuse it test for it separately.
bool IsReserved(const std::string& word) {
  return CHK11_CompareNoCase(word, "GND") || CHK11_CompareNoCase(word, "NC") || CHK11_CompareNoCase(word, "POWER");
}

// Returns a temporary string; its c_str() lives until the end of the calling expression, long
// enough for the message call it is passed to but not for keeping the pointer.
std::string Itoa(long v) { return std::to_string(v); }

// Model_type, Polarity and Enable lines.
void Enumeration(const char* name, bool& seen, char& code, const char* const* names, const char* codes, int count) {
  if (seen) {
    CHK11_Message(57, name, g_model.name.c_str());
    return;
  }
  // Set before the value is looked at, so a second line counts as a repeat even when the first one
  // was bad.
  seen = true;
  const Chk11Items items = CHK11_LineItems();
  if (items.count < 2) {
    CHK11_Message(22, name, "type");
    return;
  }
  // Surplus items are only reported; the first value is still used.
  if (items.count > 2) CHK11_Message(23, Itoa(items.count).c_str(), CHK11_DataLabel(name).c_str(), "2");
  // Item 0 is the sub-parameter's own name.
  const std::string& value = items.item[1];
  for (int i = 0; i < count; ++i)
    if (value == names[i]) {
      // names and codes run in parallel: for Model_type, "3-state" is entry 3 and gives '3', the
      // character at index 3 of "ioI3D".
      code = codes[i];
      return;
    }
  // A second search without case only picks a better message, one that shows the right spelling.
  // The code stays blank, so "input" is not taken as an Input model.
  for (int i = 0; i < count; ++i)
    if (CHK11_CompareNoCase(value, names[i])) {
      CHK11_Message(60, name, value.c_str(), g_model.name.c_str(), names[i]);
      return;
    }
  CHK11_Message(59, name, value.c_str(), g_model.name.c_str());
}

// Vinl and Vinh: the name, '=', a value.
void Threshold(const char* name, bool& given, Chk11Number& value) {
  if (given) {
    CHK11_Message(57, name, g_model.name.c_str());
    return;
  }
  given = true;
  const std::string& line = Chk11().line;
  const char comment = Chk11().commentChar;
  std::size_t i = line.find(name);
  // Both names have four characters, so 4 steps past either. For "Vinl = 0.8V" the scan goes on
  // from the blank before '='; a missing name moves it to the end of the line and leads to message
  // 58.
  i = i == std::string::npos ? line.size() : i + 4;
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (i < line.size() && blank(line[i])) ++i;
  if (i >= line.size() || line[i] != '=') {
    CHK11_Message(58, name, g_model.name.c_str());
    return;
  }
  ++i;
  while (i < line.size() && blank(line[i])) ++i;
  // The value runs up to a blank, the comment character or the end of the line, so a comment may
  // follow it directly. With nothing after '=', text is empty and message 58 is drawn.
  const std::size_t start = i;
  while (i < line.size() && !blank(line[i]) && line[i] != comment) ++i;
  const std::string text = line.substr(start, i - start);
  if (text.empty() || text.size() > 42) {
    CHK11_Message(58, name, g_model.name.c_str());
    return;
  }
  while (i < line.size() && blank(line[i])) ++i;
  // Further text that is not a comment is reported, yet the value before it is still parsed.
  if (i < line.size() && line[i] != comment) CHK11_Message(24, name);
  CHK11_ParseNumber(false, text, name, value);
}

// A typ/min/max line of data items (C_comp, R_pkg ...): item 2 typ, 3 min, 4 max.
void RangeItems(const Chk11Items& items, const char* name, Chk11Range& range) {
  static const char* const kColumns[3] = {"Typical", "Minimum", "Maximum"};
  Chk11Number* values[3] = {&range.typ, &range.min, &range.max};
  for (int k = 0; k < 3; ++k) {
    if (1 + k >= items.count) {
      CHK11_Message(47, name, kColumns[k]);
      continue;
    }
    const std::string label = std::string(name) + " " + kColumns[k];
    // k > 0 allows NA for minimum and maximum only; the typical value must be a number.
    CHK11_ParseNumber(k > 0, items.item[1 + k], label.c_str(), *values[k]);
  }
  if (items.count > 4) CHK11_Message(23, Itoa(items.count).c_str(), CHK11_DataLabel(name).c_str(), "4");
}

void CComp() {
  if (g_model.cCompGiven) {
    CHK11_Message(57, "C_comp", g_model.name.c_str());
    return;
  }
  g_model.cCompGiven = true;
  RangeItems(CHK11_LineItems(), "C_comp", g_model.cComp);
}

// Sends a data line that stands before the model's first keyword to its handler. Names are matched
// with exact case; an unknown one draws message 45.
void SubparameterLine() {
  const Chk11Items items = CHK11_LineItems();
  const std::string first = items.count ? items.item[0] : std::string();
  const std::string& line = Chk11().line;
  std::size_t start = 0;
  while (start < line.size() && (line[start] == ' ' || line[start] == '\t')) ++start;
  // Vinl and Vinh are recognised by the start of the line rather than by the first item, so
  // "Vinl=0.8V", written without blanks, also reaches Threshold.
  const std::string_view text = std::string_view(line).substr(start);
  static const char* const kTypes[5] = {"Input", "Output", "I/O", "3-state", "Open_drain"};
  static const char* const kPolarities[2] = {"Inverting", "Non-Inverting"};
  static const char* const kEnables[2] = {"Active-High", "Active-Low"};
  if (first == "Model_type") Enumeration("Model_type", g_model.typeLine, g_model.type, kTypes, "ioI3D", 5);
  else if (first == "Polarity") Enumeration("Polarity", g_model.polarityLine, g_model.polarity, kPolarities, "IN", 2);
  else if (first == "Enable") Enumeration("Enable", g_model.enableLine, g_model.enable, kEnables, "HL", 2);
  else if (text.substr(0, 4) == "Vinl") Threshold("Vinl", g_model.vinlGiven, g_model.vinl);
  else if (text.substr(0, 4) == "Vinh") Threshold("Vinh", g_model.vinhGiven, g_model.vinh);
  else if (first == "C_comp") CComp();
  else CHK11_Message(45, "Model");
}

// The values stand on the keyword's own line, so unlike a data line they start at item 0 and the
// count leaves out the keyword. That is why message 23 is given count + 1: four values are
// reported as 5 items against 4.
void VoltageRange() {
  if (g_model.voltageRangeGiven) {
    CHK11_Message(57, "Voltage Range", g_model.name.c_str());
    CHK11_SkipData();
    return;
  }
  g_model.voltageRangeGiven = true;
  const Chk11Items items = CHK11_KeywordItems();
  static const char* const kMissing[3] = {"Typical Value", "Minimum Value", "Maximum Value"};
  static const char* const kNames[3] = {"Voltage Range Typical", "Voltage Range Minimum", "Voltage Range Maximum"};
  Chk11Number* values[3] = {&g_model.voltageRange.typ, &g_model.voltageRange.min, &g_model.voltageRange.max};
  for (int k = 0; k < 3; ++k) {
    if (k >= items.count) CHK11_Message(20, "Voltage range", kMissing[k]);
    else CHK11_ParseNumber(k > 0, items.item[k], kNames[k], *values[k]);
  }
  if (items.count >= 4)
    CHK11_Message(23, Itoa(items.count + 1).c_str(), CHK11_KeywordLabel("Voltage Range").c_str(), "4");
}

// Reads the rows that follow a table keyword, up to the next keyword. A repeated table is reported
// and skipped, and the first one keeps its row count.
void Curve(int index, const char* name) {
  Chk11Table& table = g_model.tables[index];
  if (table.rows >= 0) {
    CHK11_Message(57, name, g_model.name.c_str());
    Chk11().skipData = true;
    return;
  }
  // Moves from "not given" to "given, no rows yet", which CheckModel reports if no row follows.
  table.rows = 0;
  const Chk11Items keyword = CHK11_KeywordItems();
  if (keyword.count) CHK11_Message(23, Itoa(keyword.count + 1).c_str(), CHK11_KeywordLabel(name).c_str(), "1");
  const std::string n(name);
  while (CHK11_NextLine()) {
    // The keyword that ends the table is left untaken, so CHK11_NextLine gives it again to the
    // loop in CHK11_Model.
    if (Chk11().lineId != kChk11DataLine) break;
    CHK11_Take();
    // Rows past the hundredth each draw message 61 and are not parsed, so the NA test at the end
    // of the table refers to row 100.
    if (table.rows >= kMaxRows) {
      CHK11_Message(61, "100", name);
      continue;
    }
    const Chk11Items items = CHK11_LineItems();
    Chk11Number voltage, current[3];
    if (items.count) CHK11_ParseNumber(false, items.item[0], (n + " Voltage").c_str(), voltage);
    static const char* const kMissing[3] = {"I(Typ)", "I(Min)", "I(Max)"};
    static const char* const kColumns[3] = {" Typical", " Minimum", " Maximum"};
    for (int k = 0; k < 3; ++k) {
      if (1 + k >= items.count) CHK11_Message(47, name, kMissing[k]);
      else CHK11_ParseNumber(true, items.item[1 + k], (n + kColumns[k]).c_str(), current[k]);
    }
    if (items.count > 4) CHK11_Message(23, Itoa(items.count).c_str(), CHK11_DataLabel(name).c_str(), "4");
    // Only the typical current counts for the NA tests at the table's ends; NA in a middle row, or
    // in the minimum and maximum columns, passes here.
    const bool typNA = items.count > 1 && current[0].state == 'N';
    if (table.rows == 0 && typNA) CHK11_Message(18, g_model.name.c_str(), name, "Starts");
    table.lastTypNA = typNA;
    // A row with missing or bad items counts as well. A table of one row whose typical current is
    // NA is reported both as starting and as ending with NA.
    ++table.rows;
  }
  if (table.rows > 0 && table.lastTypNA) CHK11_Message(18, g_model.name.c_str(), name, "Ends");
}

// The slope counterpart of RangeItems: the same columns and the same NA rule, but each item yields
// two numbers. A repeated line leaves the first slope as it was.
void RampLine(const char* name, Chk11Slope& slope) {
  if (slope.given) {
    CHK11_Message(63, name, g_model.name.c_str());
    return;
  }
  slope.given = true;
  const Chk11Items items = CHK11_LineItems();
  static const char* const kColumns[3] = {"Typical", "Minimum", "Maximum"};
  Chk11Number* dv[3] = {&slope.typDv, &slope.minDv, &slope.maxDv};
  Chk11Number* dt[3] = {&slope.typDt, &slope.minDt, &slope.maxDt};
  for (int k = 0; k < 3; ++k) {
    if (1 + k >= items.count) {
      CHK11_Message(47, name, kColumns[k]);
      continue;
    }
    const std::string label = std::string(name) + " " + kColumns[k];
    CHK11_ParseSlope(k > 0, items.item[1 + k], label.c_str(), *dv[k], *dt[k]);
  }
  if (items.count > 4) CHK11_Message(23, Itoa(items.count).c_str(), CHK11_DataLabel(name).c_str(), "4");
}

// Reads the two slope lines up to the next keyword, which it leaves for CHK11_Model. Their order
// is free, and CheckModel reports whichever is absent.
void Ramp() {
  if (g_model.ramp) {
    CHK11_Message(57, "Ramp", g_model.name.c_str());
    Chk11().skipData = true;
    return;
  }
  g_model.ramp = true;
  const Chk11Items keyword = CHK11_KeywordItems();
  if (keyword.count) CHK11_Message(23, Itoa(keyword.count + 1).c_str(), CHK11_KeywordLabel("Ramp").c_str(), "1");
  while (CHK11_NextLine()) {
    if (Chk11().lineId != kChk11DataLine) break;
    CHK11_Take();
    const Chk11Items items = CHK11_LineItems();
    const std::string first = items.count ? items.item[0] : std::string();
    if (first == "dV/dt_r") RampLine("dV/dt_r", g_model.dvdtR);
    else if (first == "dV/dt_f") RampLine("dV/dt_f", g_model.dvdtF);
    else CHK11_Message(45, "Ramp");
  }
}

// Looks for what is absent, which can be known only once the whole block has been read. It changes
// nothing in the record.
void CheckModel() {
  const char* name = g_model.name.c_str();
  if (!g_model.typeLine) CHK11_Message(11, "Model_type", name);
  if (!g_model.cCompGiven) CHK11_Message(11, "C_comp", name);
  if (!g_model.voltageRangeGiven) CHK11_Message(12, name);
  // The slopes are asked for only when [Ramp] was given. Without it only an Input model ('i')
  // escapes message 13; a model whose type is still blank does not.
  if (g_model.ramp) {
    if (!g_model.dvdtR.given) CHK11_Message(14, "dV/dt_r", name);
    if (!g_model.dvdtF.given) CHK11_Message(14, "dV/dt_f", name);
  } else if (g_model.type != 'i') {
    CHK11_Message(13, name);
  }
  static const char* const kNames[4] = {"Pulldown", "Pullup", "GND_clamp", "POWER_clamp"};
  static const char* const kOneRowNames[4] = {"Pulldown", "Pullup", "GND_clamp", "Power_clamp"};
  // Tables that were not given have -1 rows and pass both loops silently; none of the four is
  // required here.
  for (int i = 0; i < 4; ++i)
    if (g_model.tables[i].rows == 0) CHK11_Message(15, kNames[i], name);
  for (int i = 0; i < 4; ++i)
    if (g_model.tables[i].rows == 1) CHK11_Message(16, name, kOneRowNames[i]);
}

// ---- Components ---------------------------------------------------------------------------

void Manufacturer() {
  // A repeat is reported but still read, so the later name replaces the earlier one, unlike a
  // second [Package] or [Pin].
  if (g_component.manufacturerGiven) CHK11_Message(44, "Manufacturer", g_component.name.c_str());
  g_component.manufacturerGiven = true;
  std::string value = CHK11_GetValue(kChk11Manufacturer);
  if (value.empty()) CHK11_Message(43, "Manufacturer");
  if (value.size() > 40) {
    CHK11_Message(34, "Manufacturer's Name", "40");
    value.resize(40);
  }
  g_component.manufacturer = value;
}

void Package() {
  if (g_component.package) {
    CHK11_Message(44, "Package", g_component.name.c_str());
    Chk11().skipData = true;
    return;
  }
  g_component.package = true;
  const Chk11Items keyword = CHK11_KeywordItems();
  if (keyword.count) CHK11_Message(23, Itoa(keyword.count + 1).c_str(), CHK11_KeywordLabel("Package").c_str(), "1");
  while (CHK11_NextLine()) {
    if (Chk11().lineId != kChk11DataLine) break;
    CHK11_Take();
    const Chk11Items items = CHK11_LineItems();
    const std::string first = items.count ? items.item[0] : std::string();
    // given and range are set together, so one path below serves the three parameters; given
    // staying null marks an unknown name.
    bool* given = nullptr;
    Chk11Range* range = nullptr;
    if (first == "R_pkg") given = &g_component.rPkg, range = &g_component.rPkgValue;
    else if (first == "L_pkg") given = &g_component.lPkg, range = &g_component.lPkgValue;
    else if (first == "C_pkg") given = &g_component.cPkg, range = &g_component.cPkgValue;
    if (!given) {
      CHK11_Message(45, "Package");
      continue;
    }
    // The first line of a parameter wins; a later one is reported and its values are not parsed.
    if (*given) {
      CHK11_Message(46, first.c_str(), g_component.name.c_str());
      continue;
    }
    *given = true;
    RangeItems(items, first.c_str(), *range);
  }
}

// Checks one row and appends its pin. A wrong item count or a bad pin name drops the row; faults
// in the signal, model or R/L/C columns draw messages but keep the pin.
void PinRow(bool sixColumns, const int* positions) {
  if (static_cast<int>(g_component.pins.size()) >= kMaxPins) {
    CHK11_Message(3, g_component.name.c_str());
    return;
  }
  const Chk11Items items = CHK11_LineItems();
  bool rlc = false;
  // Six items under a three-column header draw message 52 and their R/L/C values are ignored, but
  // the pin is kept. Three items are accepted under either header.
  if (items.count == 6) {
    if (!sixColumns) CHK11_Message(52);
    else rlc = true;
  } else if (items.count == 0) {
    CHK11_Message(45, "Pin");
    return;
  } else if (items.count != 3) {
    CHK11_Message(23, Itoa(items.count).c_str(), CHK11_DataLabel("Pin").c_str(), "3 or 6");
    return;
  }
  const std::string& name = items.item[0];
  if (name.size() >= 6) {
    CHK11_Message(34, "Pin Name", "5");
    return;
  }
  if (IsReserved(name) || CHK11_CompareNoCase(name, "NA")) {
    CHK11_Message(55, "Pin", name.c_str());
    return;
  }
  // Pin names are compared with exact case, so "a1" and "A1" are two pins. Only accepted rows are
  // searched.
  for (const Chk11Pin& p : g_component.pins)
    if (p.pin == name) {
      CHK11_Message(53, name.c_str());
      return;
    }
  Chk11Pin pin;
  pin.pin = name;
  const std::string& signal = items.item[1];
  if (signal.size() > 20) CHK11_Message(35, name.c_str(), "signal_name");
  else if (CHK11_CompareNoCase(signal, "NA")) CHK11_Message(55, "Signal", signal.c_str());
  else pin.signal = signal;
  const std::string& model = items.item[2];
  // The name is stored even when it is NA or unknown, and only a name above 20 characters leaves
  // the model empty. The lookup relies on the model names gathered in the first pass.
  if (model.size() <= 20) {
    pin.model = model;
    if (CHK11_CompareNoCase(model, "NA")) CHK11_Message(55, "Model", model.c_str());
    else if (!CHK11_IsKnownModel(model)) CHK11_Message(54, model.c_str(), name.c_str());
  } else {
    CHK11_Message(35, name.c_str(), "model_name");
  }
  if (rlc) {
    static const char* const kNames[3] = {"Pin R_pin", "Pin L_pin", "Pin C_pin"};
    Chk11Number* values[3] = {&pin.r, &pin.l, &pin.c};
    for (int k = 0; k < 3; ++k) {
      // positions maps R, L, C to their column in the header. With "L_pin R_pin C_pin" it is {1,
      // 0, 2}, so R is read from item 4 and L from item 3.
      const std::string& item = items.item[3 + positions[k]];
      if (item.size() < 10) CHK11_ParseNumber(true, item, kNames[k], *values[k]);
      else CHK11_Message(34, kNames[k], "9");
    }
  }
  g_component.pins.push_back(pin);
}

// The [Pin] header; false when its rows are to be skipped.
bool PinHeader(bool& sixColumns, int* positions) {
  if (g_component.pinCount != -1) {
    CHK11_Message(44, "Pin", g_component.name.c_str());
    return false;
  }
  // Marks the keyword as met before the header is judged. If it is refused, CheckComponent reports
  // a component without pins, not a missing [Pin], and a second [Pin] still counts as a repeat.
  g_component.pinCount = -2;
  const Chk11Items items = CHK11_KeywordItems();
  if (items.count >= 1 && items.item[0] != "signal_name") CHK11_Message(48, "Second", "signal_name");
  if (items.count >= 2 && items.item[1] != "model_name") CHK11_Message(48, "Third", "model_name");
  if (items.count == 1) CHK11_Message(20, "Pin", "model_name");
  if (items.count == 0) {
    CHK11_Message(20, "Pin", "signal_name");
    CHK11_Message(20, "Pin", "model_name");
  }
  // The keyword itself stands for the pin name column and is not counted, so 2 or 5 items here
  // mean 3 or 6 columns.
  if (items.count != 2 && items.count != 5) {
    CHK11_Message(23, Itoa(items.count + 1).c_str(), CHK11_KeywordLabel("Pin").c_str(), "3 or 6");
    return false;
  }
  sixColumns = items.count == 5;
  if (!sixColumns) return true;
  static const char* const kNames[3] = {"R_pin", "L_pin", "C_pin"};
  bool placed[3] = {false, false, false};
  bool ok = true;
  for (int k = 0; k < 3; ++k) {
    const std::string& word = items.item[2 + k];
    int which = -1;
    for (int i = 0; i < 3; ++i)
      if (word == kNames[i]) which = i;
    if (which < 0) {
      CHK11_Message(49, word.c_str());
      ok = false;
      continue;
    }
    // ok need not be cleared here: with three words for three names, a repeat leaves another name
    // unplaced, and the loop below then refuses the header.
    if (placed[which]) {
      CHK11_Message(50, word.c_str());
      continue;
    }
    placed[which] = true;
    positions[which] = k;
  }
  for (int i = 0; i < 3; ++i)
    if (!placed[i]) {
      CHK11_Message(51, kNames[i]);
      ok = false;
    }
  return ok;
}

void Pin() {
  bool sixColumns = false;
  // Columns in the usual order; PinHeader overwrites these when the header names R_pin, L_pin and
  // C_pin.
  int positions[3] = {0, 1, 2};
  if (!PinHeader(sixColumns, positions)) {
    Chk11().skipData = true;
    return;
  }
  g_component.pinCount = 0;
  while (CHK11_NextLine()) {
    if (Chk11().lineId != kChk11DataLine) break;
    CHK11_Take();
    PinRow(sixColumns, positions);
    // Follows the accepted pins, so rows that PinRow dropped are not counted.
    g_component.pinCount = static_cast<int>(g_component.pins.size());
  }
}

// The component's counterpart of CheckModel, run after its last line. The three package parameters
// are asked for only if [Package] was given.
void CheckComponent() {
  const char* name = g_component.name.c_str();
  if (!g_component.manufacturerGiven) CHK11_Message(10, "Manufacturer", name);
  if (g_component.package) {
    if (!g_component.rPkg) CHK11_Message(9, "R_pkg", name);
    if (!g_component.lPkg) CHK11_Message(9, "L_pkg", name);
    if (!g_component.cPkg) CHK11_Message(9, "C_pkg", name);
  } else {
    CHK11_Message(10, "Package", name);
  }
  if (g_component.pinCount == -1) CHK11_Message(10, "Pin", name);
  else if (g_component.pins.empty()) CHK11_Message(17, name);
}

}  // namespace

bool CHK11_IsKnownModel(const std::string& name) { return IsReserved(name) || Chk11().modelNames.count(name); }

// Reads one [Model] block, with its keyword as the current line. False means that the name was
// missing or refused and the block is skipped; true means only that the block was read, whatever
// messages it drew.
bool CHK11_Model() {
  Chk11State& s = Chk11();
  const Chk11Items items = CHK11_KeywordItems();
  if (!items.count) {
    CHK11_Message(20, "Model", "model_name");
    s.skipData = true;
    return false;
  }
  if (items.count > 1) CHK11_Message(23, Itoa(items.count + 1).c_str(), CHK11_KeywordLabel("Model").c_str(), "2");
  const std::string& name = items.item[0];
  bool refused = false;
  if (name.size() >= 21) CHK11_Message(34, "Model Name", "20"), refused = true;
  if (IsReserved(name) || CHK11_CompareNoCase(name, "NA")) CHK11_Message(55, "Model", name.c_str()), refused = true;
  if (s.modelNames.count(name)) CHK11_Message(56, name.c_str()), refused = true;
  if (refused) {
    s.skipData = true;
    return false;
  }
  // Clears what the previous model left. Without this its flags would make the new model's lines
  // look like repeats.
  g_model = Chk11Model{};
  g_model.name = name;
  // The sub-parameter lines, then the model's keywords, up to a keyword of another block.
  while (CHK11_NextLine()) {
    const int id = s.lineId;
    if (id == kChk11DataLine) {
      CHK11_Take();
      SubparameterLine();
      continue;
    }
    // Relies on the enum order: the model's keywords run without a gap from kChk11VoltageRange to
    // kChk11Ramp. Any other keyword ends the block and stays untaken for the caller.
    if (id < kChk11VoltageRange || id > kChk11Ramp) break;
    CHK11_Take();
    switch (id) {
      case kChk11VoltageRange: VoltageRange(); break;
      case kChk11Pulldown: Curve(0, "Pulldown"); break;
      case kChk11Pullup: Curve(1, "Pullup"); break;
      case kChk11GndClamp: Curve(2, "GND_clamp"); break;
      case kChk11PowerClamp: Curve(3, "POWER_clamp"); break;
      case kChk11Ramp: Ramp(); break;
      default: break;
    }
    // Data lines between the model's keywords draw "Expecting Keyword".
    while (CHK11_NextLine() && s.lineId == kChk11DataLine) {
      CHK11_Take();
      CHK11_Message(27);
    }
  }
  CheckModel();
  // Done even if CheckModel found faults, so pins may name a faulty model without a further
  // message, and a second model of that name is refused.
  s.modelNames.insert(g_model.name);
  return true;
}

// Reads one [Component] block in the same way as CHK11_Model: false only when the name is missing,
// true once the block has been read, even with errors.
bool CHK11_Component() {
  Chk11State& s = Chk11();
  g_component = Chk11Component{};
  std::string name = CHK11_GetValue(kChk11Component);
  if (name.empty()) {
    CHK11_Message(43, "Component");
    s.skipData = true;
    return false;
  }
  // A long name is cut to 40 characters and the block is still checked, whereas a long model name
  // makes its block be skipped.
  if (name.size() > 40) {
    CHK11_Message(34, "Component", "40");
    name.resize(40);
  }
  g_component.name = name;
  while (CHK11_NextLine()) {
    const int id = s.lineId;
    if (id == kChk11DataLine) {
      CHK11_Take();
      CHK11_Message(27);
      continue;
    }
    // Package and Pin take their own data lines and leave the next keyword, so it arrives here
    // again. A keyword other than these three ends the component and stays for the caller.
    if (id != kChk11Manufacturer && id != kChk11Package && id != kChk11Pin) break;
    CHK11_Take();
    if (id == kChk11Manufacturer) Manufacturer();
    else if (id == kChk11Package) Package();
    else Pin();
  }
  CheckComponent();
  return true;
}

}  // namespace qv::ibis
