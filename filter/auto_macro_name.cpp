/*
 * Composes the library file name of a design's macro from letters for type, response and circuit
 * plus two requirement texts. DesignPageNameTexts supplies those texts from the stored values, and
 * the one-argument BuildAutoMacroName passes them to the other overload, which joins the parts and
 * stores the path in macroName. A caller that already holds the typed texts uses the two-argument
 * form directly.
 */
#include "filter/auto_macro_name.h"

#include "core/paths.h"
#include "filter/band_transforms.h"
#include "filter/filter_designer.h"
#include "filter/stage_writers.h"

namespace qv {
namespace {

// The limit applies to each text, not to the whole name: two texts of 120 characters contribute 99
// each.
constexpr std::size_t kMaxTextLength = 99;

const char* TypeLetter(int type) {
  static const char* const kLetters[kFilterTypeCount] = {"L", "H", "B", "N", "D"};
  return type >= 0 && type < kFilterTypeCount ? kLetters[type] : "L";
}

const char* ResponseLetters(int response) {
  static const char* const kLetters[kFilterResponseCount] = {"B", "C", "BE", "E", "I"};
  return response >= 0 && response < kFilterResponseCount ? kLetters[response] : "B";
}

// An active design gets its circuit's letter only when its stages agree; one differing stage, or a
// circuit outside 0 to 8, gives X.
std::string CircuitLetter(const CFilterDesigner& d) {
  if (!d.isActive) return d.spec.passiveCircuit == 1 ? "D" : "S";
  static const char* const kLetters[9] = {"S", "M", "T", "F", "K", "A", "D", "2", "X"};
  const int count = GetStageCount(d);
  const int first = GetStageCircuit(d, 1);
  for (int k = 2; k <= count; ++k)
    if (GetStageCircuit(d, k) != first) return "X";
  return first >= 0 && first < 9 ? kLetters[first] : "X";
}

std::string Shown(double value) { return FormatToString("%.16g", value); }

}  // namespace

MacroNameTexts DesignPageNameTexts(const CFilterDesigner& d) {
  const FilterRequirements& s = d.spec;
  const int type = s.filterType;
  // Delay is excluded first because the inner switch has no case for it: its default branch reads
  // the notch block.
  if (type != kFilterDelay && s.specMode[type] == 1) {
    switch (type) {
      case kFilterLowPass: return {Shown(s.lowPassMode1.passband), Shown(s.lowPassMode1.stopband)};
      case kFilterHighPass: return {Shown(s.highPassMode1.passband), Shown(s.highPassMode1.stopband)};
      case kFilterBandpass: return {Shown(s.bandPassMode1.center), Shown(s.bandPassMode1.stopband)};
      default: return {Shown(s.notchMode1.center), Shown(s.notchMode1.stopband)};
    }
  }
  switch (type) {
    case kFilterLowPass:
    case kFilterHighPass: return {Shown(s.lowHighMode2.cutoff), Shown(s.lowHighMode2.order)};
    case kFilterBandpass:
    case kFilterNotch: return {Shown(s.bandNotchMode2.center), Shown(s.bandNotchMode2.order)};
    default: return {Shown(s.delayMode2.delay), Shown(s.delayMode2.order)};
  }
}

void BuildAutoMacroName(CFilterDesigner& d, const MacroNameTexts& texts) {
  std::string name = FormatToString("%s_%s_%s_%s_%s", TypeLetter(d.spec.filterType), ResponseLetters(d.spec.response),
                                CircuitLetter(d).c_str(), texts.first.substr(0, kMaxTextLength).c_str(),
                                texts.second.substr(0, kMaxTextLength).c_str());
  ForceExtension(name, "MAC");
  ApplyDefaultPath(name, kPathLibrary);
  d.macroName = name;
}

void BuildAutoMacroName(CFilterDesigner& d) { BuildAutoMacroName(d, DesignPageNameTexts(d)); }

}  // namespace qv
