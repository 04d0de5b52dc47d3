/*
 * Turns the VALUE text of a source into the fields of one waveform page and back, and keeps the
 * preset settings offered on each page. Splitting relies on ParseSourceValue and falls back to the
 * Define page, which carries the text whole, whenever the fields would not represent it. Building
 * needs no parser: it writes the fields in order, using the keyword of the page's table row. The
 * presets sit in one table shared by the whole program, filled from the built-in rows on first use
 * and changed in place afterwards.
 */
#include "editor/source_waveform_tabs.h"

#include <cctype>

#include "core/state_registry.h"
#include "netlist/builders/source_value.h"

namespace qv {

// The row number is the tab number, so the order must agree with the kSourceTab constants and with
// the tab column of kBuiltInPresets. Labels and defaults that are not listed are null pointers.
const SourceTabRow SourceTabTable[kSourceTabCount] = {
    {"None", "", 0, {}, {}},
    {"Pulse", "PULSE", 7, {"?1", "?2", "TD", "TR", "TF", "PW", "PER"}, {"0", "5", "100n", "10n", "10n", "400n", "1u"}},
    {"Sin", "SIN", 6, {"?O", "?A", "F0", "TD", "DF", "PH"}, {"0", "1", "1meg", "0", "0", "0"}},
    {"Exp", "EXP", 6, {"?1", "?2", "TD1", "TC1", "TD2", "TC2"}, {"0", "1", "100n", "100n", "500n", "100n"}},
    {"PWL", "PWL", -1, {}, {"0,1 100n,2 400n,3 500n,4 600n,1 700n,2 1u,0"}},
    {"SFFM", "SFFM", 5, {"?O", "?A", "F0", "MI", "FM"}, {"0", "1", "1e6", ".5", "1e7"}},
    {"Noise", "NOISE", 5, {"Interval", "Amplitude", "Start Time", "End Time", "Seed"}, {"10n", "1", "0", "1u", ""}},
    {"Gaussian", "GAUSSIAN", 4, {"Amplitude", "Time to Peak", "Width at 50%", "Period"}, {"1", "500n", "200n", "1u"}},
    {"Define", "", 0, {}, {}},
};

// On the Pulse page parameter 0 has the label "?1", which becomes "I1" for a current source and
// "V1" otherwise. A tab or parameter out of range, or one without a label, gives an empty text.
std::string SourceParameterLabel(int tab, int parameter, bool current) {
  if (tab < 0 || tab >= kSourceTabCount || parameter < 0 || parameter >= kSourceParameterMax) return {};
  const char* label = SourceTabTable[tab].parameterLabels[parameter];
  std::string text = label ? label : "";
  if (!text.empty() && text[0] == '?') text[0] = current ? 'I' : 'V';
  return text;
}

namespace {

int CountFields(const SourceFieldTexts& f) {
  int n = 0;
  for (const std::string& s : f.fields) n += !s.empty();
  return n;
}

std::string Trimmed(std::string_view s) {
  std::size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  return std::string(s.substr(a, b - a));
}

}  // namespace

SourcePageFields SplitSourceValue(std::string_view raw, std::string_view expanded) {
  SourcePageFields page;
  SourceFieldTexts rawFields, expandedFields;
  // A result of 0 counts as a successful parse here.
  const bool rawRead = ParseSourceValue(nullptr, false, &rawFields, nullptr, raw) == 0;
  const bool expandedRead = ParseSourceValue(nullptr, false, &expandedFields, nullptr, expanded) == 0;
  const int count = rawRead ? CountFields(rawFields) : 0;
  // Differing counts mean that a name in the raw text stands for more or fewer fields than one, so
  // the raw fields would sit under the wrong labels. If one raw field expands to two, the counts
  // differ by one and the page becomes Define.
  if (count == 0 || !expandedRead || count != CountFields(expandedFields) || rawFields.functionKind == kSourceTabDefine) {
    page.tab = kSourceTabDefine;
    page.defineText = std::string(raw);
    return page;
  }
  page.tab = rawFields.functionKind >= 0 && rawFields.functionKind < kSourceTabCount ? rawFields.functionKind : 0;
  // The parser's first three fields are DC, AC magnitude and AC phase; the waveform parameters
  // begin at index 3.
  page.dc = rawFields.fields[0];
  page.acMagnitude = rawFields.fields[1];
  page.acPhase = rawFields.fields[2];
  if (page.tab == kSourceTabPwl) {
    page.parameters[0] = Trimmed(rawFields.fields[3]);
  } else {
    for (int i = 0; i < kSourceParameterMax; ++i) page.parameters[static_cast<std::size_t>(i)] = rawFields.fields[3 + i];
  }
  return page;
}

std::string BuildSourceValueText(const SourcePageFields& page) {
  if (page.tab == kSourceTabDefine) return page.defineText;
  // Only the DC and AC fields are limited, to 49 characters each; waveform parameters and the PWL
  // table go out at full length.
  auto cut = [](const std::string& s) { return s.substr(0, 49); };
  std::string text;
  if (!page.dc.empty()) text = "DC " + cut(page.dc);
  if (!page.acMagnitude.empty() || !page.acPhase.empty()) {
    if (!text.empty()) text += ' ';
    // The phase is recognised by its place after the magnitude, so a phase of 90 without a
    // magnitude is written "AC 0 90".
    text += "AC " + (page.acMagnitude.empty() ? std::string("0") : cut(page.acMagnitude));
    if (!page.acPhase.empty()) text += " " + cut(page.acPhase);
  }
  // None and Define have no keyword, and the test also keeps a tab outside the table from being
  // used as an index.
  if (page.tab <= kSourceTabNone || page.tab >= kSourceTabDefine) return text;
  const SourceTabRow& row = SourceTabTable[page.tab];
  std::string tail;
  if (page.tab == kSourceTabPwl) {
    tail = std::string(row.keyword) + " " + page.parameters[0];
  } else {
    // Trailing empty parameters are dropped, inner ones are held open with 0: Pulse fields "0",
    // "5", "", "10n" give "PULSE 0 5 0 10n". With no parameter at all the keyword stands alone.
    int last = -1;
    for (int i = 0; i < row.parameterCount; ++i)
      if (!page.parameters[static_cast<std::size_t>(i)].empty()) last = i;
    tail = row.keyword;
    for (int i = 0; i <= last; ++i) {
      const std::string& p = page.parameters[static_cast<std::size_t>(i)];
      tail += " " + (p.empty() ? std::string("0") : p);
    }
  }
  if (!text.empty()) text += ' ';
  return text + tail;
}

std::string SavedSourceAttributeName(int tab) {
  if (tab < 0 || tab >= kSourceTabCount) return {};
  return std::string("Saved_") + SourceTabTable[tab].label;
}

namespace {

// Indexed by source kind (0 voltage, 1 current), then tab, then slot.
struct PresetTable {
  SourcePreset slots[2][kSourceTabCount][kSourcePresetSlots];
};

struct BuiltInPreset {
  int tab;
  int slot;
  const char* name;
  const char* setting;  // %s: "" for voltage sources, "m" for current sources
};

// ResetTab uses the slot number as an index without checking it, so a new row needs a slot below
// kSourcePresetSlots. Slots without a row stay empty, as do all those of the Define tab.
const BuiltInPreset kBuiltInPresets[] = {
    {0, 0, "Default", "DC 0 AC 1 0"},
    {1, 0, "Default", "DC 0 AC 1 0 Pulse 0 0 0 0 0 0 0"},
    {1, 1, "Typical", "DC 0 AC 1 0 Pulse 0 5%s 100n 20n 20n 400n 1u"},
    {1, 2, "Square", "DC 0 AC 1 0 Pulse 0 5%s 0 0 0 500n 1U"},
    {1, 3, "Triangle", "DC 0 AC 1 0 Pulse -5 5%s 0 500n 500n 0 1u"},
    {1, 4, "Impulse", "DC 0 AC 1 0 Pulse 0 1e9 0 1p 1p 1n 1u"},
    {1, 5, "Sawtooth", "DC 0 AC 1 0 Pulse 0 5%s 0 500n 0 0 1u"},
    {2, 0, "Default", "DC 0 AC 1 0 Sin 0 0 0 0 0 0"},
    {2, 1, "Typical", "DC 0 AC 1 0 Sin 0 1%s 1meg 0 0 0"},
    {2, 2, "Damped", "DC 0 AC 1 0 Sin 0 1%s 1meg 100ns 1e6 0"},
    {2, 3, "PhaseA", "DC 0 AC 1 0 Sin 0 169.7 60 0 0 0"},
    {2, 4, "PhaseB", "DC 0 AC 1 0 Sin 0 169.7 60 0 0 120"},
    {2, 5, "PhaseC", "DC 0 AC 1 0 Sin 0 169.7 60 0 0 240"},
    {3, 0, "Default", "DC 0 AC 1 0 Exp 0 0 0 0 0 0"},
    {3, 1, "Slow", "DC 0 AC 1 0 Exp 0 1 100n 100n 500n 100n"},
    {3, 2, "Fast", "DC 0 AC 1 0 Exp 0 1 100n 10n 500n 10n"},
    {4, 0, "Default", "DC 0 AC 1 0 PWL 0,0 1u,0"},
    {4, 1, "Typical", "DC 0 AC 1 0 PWL 0,1 100n,2 400n,3 500n,4 600n,1 700n,2 1u,0"},
    {4, 2, "Repeat1", "DC 0 AC 1 0 PWL REPEAT FOR 5 0,0 5n,0 6n,5 9n,5 10n,0 ENDREPEAT"},
    {4, 3, "Repeat2", "DC 0 AC 1 0 PWL REPEAT FOREVER 0,0 5N,0 6N,5 9N,5 10N,0 ENDREPEAT"},
    {4, 4, "Repeat3",
     "DC 0 AC 1 0 PWL REPEAT FOR 5 (0,0)(10U,0)(10.1U,1964)(15.1U,1964)(15.2U,0)(65U,0) ENDREPEAT REPEAT FOR 5  "
     "(325u,0)(335u,0)(335.1u,1964)(340.1u,1964)(340.2u,0)(390u,0)  ENDREPEAT REPEAT FOR 5 "
     "(1950u,0)(1960u,0)(1960.1u,1964)(1975.1u,1964)(1975.2u,0)(2285u,0) ENDREPEAT"},
    {5, 0, "Default", "DC 0 AC 1 0 SFFM 0 0 0 0 0"},
    {5, 1, "Modulate1", "DC 0 AC 1 0 SFFM 0 1%s 1e6 .5 1e7"},
    {5, 2, "Modulate2", "DC 0 AC 1 0 SFFM 2%s 1%s 8Meg 4 1Meg"},
    {6, 0, "Default", "DC 0 AC 1 0 Noise 0 0 0 0 0"},
    {6, 1, "Noise1", "DC 0 AC 1 0 Noise 10n 1 0 1u 0"},
    {7, 0, "Default", "DC 0 AC 1 0 Gaussian 0 0 200n 0"},
    {7, 1, "Wide", "DC 0 AC 1 0 Gaussian 1 500N 400N 1U"},
    {7, 2, "Narrow", "DC 2 AC 1 0 Gaussian 1 500N 100N 1U"},
};

// Replaces each "%s" by the unit prefix of the kind: "0 5%s" becomes "0 5m" for kind 1 and "0 5"
// for kind 0. A '%' followed by anything else is copied as it is.
std::string WithUnit(const char* setting, int kind) {
  std::string out;
  for (const char* p = setting; *p; ++p) {
    if (p[0] == '%' && p[1] == 's') {
      if (kind == 1) out += 'm';
      ++p;
    } else {
      out += *p;
    }
  }
  return out;
}

PresetTable& Presets();

void ResetTab(PresetTable& table, int kind, int tab) {
  // The slots are emptied first, so a preset stored in a slot without a built-in row does not
  // survive the reset.
  for (SourcePreset& slot : table.slots[kind][tab]) slot = SourcePreset{};
  for (const BuiltInPreset& b : kBuiltInPresets)
    if (b.tab == tab) table.slots[kind][tab][b.slot] = SourcePreset{b.name, WithUnit(b.setting, kind)};
}

void ResetAll(PresetTable& table) {
  for (int kind = 0; kind < 2; ++kind)
    for (int tab = 0; tab < kSourceTabCount; ++tab) ResetTab(table, kind, tab);
}

PresetTable& Presets() {
  // Built on the first call, so the table is ready whenever it is asked for, even during the
  // start-up of other static objects.
  static PresetTable table = [] {
    PresetTable t;
    ResetAll(t);
    return t;
  }();
  return table;
}

// The variable exists for its initializer, which registers the reset at start-up; the table itself
// is not touched until the callback runs.
const bool g_registered = RegisterStateReset([] { ResetAll(Presets()); });

int Clamp(int v, int hi) { return v < 0 ? 0 : v >= hi ? hi - 1 : v; }

}  // namespace

// Out-of-range arguments are moved to the nearest valid index, so slot 9 means slot 5. The
// reference stays valid for the program run, because resets assign into the slots instead of
// replacing the table.
SourcePreset& SourcePresetSlot(int kind, int tab, int slot) {
  return Presets().slots[Clamp(kind, 2)][Clamp(tab, kSourceTabCount)][Clamp(slot, kSourcePresetSlots)];
}

void ResetSourcePresets(int kind, int tab) {
  kind = Clamp(kind, 2);
  if (tab < 0) {
    for (int t = 0; t < kSourceTabCount; ++t) ResetTab(Presets(), kind, t);
  } else {
    ResetTab(Presets(), kind, Clamp(tab, kSourceTabCount));
  }
}

// The tab is clamped but the slot is written as given, and a kind other than 0 counts as current.
std::string SourcePresetNameKey(int kind, int tab, int slot) {
  return std::string(1, kind ? 'I' : 'V') + "." + SourceTabTable[Clamp(tab, kSourceTabCount)].label + ".Btn." +
         std::to_string(slot);
}

std::string SourcePresetSettingKey(int kind, int tab, int slot) {
  return std::string(1, kind ? 'I' : 'V') + "." + SourceTabTable[Clamp(tab, kSourceTabCount)].label + ".Setting." +
         std::to_string(slot);
}

}  // namespace qv
