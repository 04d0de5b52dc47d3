/*
 * Builds one RAMP record from its keyword line and data lines. RAMP_Begin creates the record and
 * notes its starting line, RAMP_ParseLine sends each data line to the slope or load reader by its
 * first word, and RAMP_Check reports slopes that never came. The starting line is shared file
 * state, so a ramp must be checked before the next one begins. Bad input is reported through the
 * log and parsing goes on.
 */
#include "translate/ibis/ibis_ramp.h"

#include <string>

#include "core/state_registry.h"
#include "translate/ibis/ibis_common.h"
#include "translate/ibis/ibis_log.h"
#include "translate/ibis/ibis_parse.h"

namespace qv::ibis {
namespace {

unsigned long g_rampStartLine = 0;
void ResetRamp() { g_rampStartLine = 0; }
const bool g_registered = RegisterStateReset(&ResetRamp);

const char* const kColumns[3] = {"Typical", "Minimum", "Maximum"};

// One column of a slope: nothing, NA, or dV/dT.
void ReadSlope(const std::string_view* word, const char* slope, int column, double& dv, double& dt, int& state) {
  // Set first, so a missing or malformed word leaves the column absent.
  state = kValueAbsent;
  if (!word) return;
  if (CMN_EqualNoCase(*word, "NA")) {
    state = kValueNA;
    return;
  }
  // The slash comes back as a word of its own: "1.2/0.3n" gives "1.2", "/" and "0.3n", hence the
  // test for three parts.
  CMN_TokenList parts;
  CMN_Tokenize(*word, 3, '/', parts);
  const std::string text(*word);
  if (parts.found == 3 && parts.words[1] == "/") {
    const int a = CMN_GetValue(parts.words[0], dv);
    const int b = CMN_GetValue(parts.words[2], dt);
    if (a && b) {
      // A result of 2 from either half only warns; the value is still accepted.
      if (a == 2 || b == 2)
        IBIS_WarningAtLine("Suspicious %s %s Value (\"%s\"); Numeric in Scale", kColumns[column], slope, text.c_str());
      state = kValueGiven;
      return;
    }
  }
  // One half may already have been stored, so both are cleared.
  dv = dt = 0.0;
  IBIS_ErrorAtLine("Invalid %s %s Value (\"%s\")", slope, kColumns[column], text.c_str());
}

void SlopeLine(std::string_view line, const char* slope, std::unique_ptr<RAMPDVDT>& holder, const char* owner) {
  // The first line for a slope wins. The record is created before its values are read, so even a
  // malformed line counts as defined here and in RAMP_Check.
  if (holder) {
    IBIS_ErrorAtLine("%s Already Defined For Model '%s'", slope, owner);
    return;
  }
  holder = std::make_unique<RAMPDVDT>();
  RAMPDVDT& s = *holder;
  std::string_view rest = line;
  CMN_SkipSpace(rest);
  CMN_SkipWord(rest);
  CMN_TokenList words;
  CMN_TokenizeLine(rest, 3, words);
  if (words.found == 1) {
    IBIS_ErrorAtLine("No %s Value Was Provided for %s", "minimum", slope);
    IBIS_ErrorAtLine("No %s Value Was Provided for %s", "maximum", slope);
  } else if (words.found == 2) {
    IBIS_ErrorAtLine("No %s Value Was Provided for %s", "maximum", slope);
  } else if (words.found > 3) {
    IBIS_ErrorAtLine("Incorrect Number of Line Items (%d) For %s: Expecting %d", words.found, slope, 3);
  }
  double* dv[3] = {&s.typDv, &s.minDv, &s.maxDv};
  double* dt[3] = {&s.typDt, &s.minDt, &s.maxDt};
  int* state[3] = {&s.typState, &s.minState, &s.maxState};
  for (int i = 0; i < 3; ++i)
    ReadSlope(i < words.kept ? &words.words[i] : nullptr, slope, i, *dv[i], *dt[i], *state[i]);
  if (s.typState == kValueNA) {
    IBIS_ErrorAtLine("'NA' not allowed for %s Typical value", slope);
  } else if (s.typState == kValueGiven) {
    if (!(s.typDv > 0)) IBIS_ErrorAtLine("%s must be greater than 0 in a Ramp specification", "dV");
    if (!(s.typDt > 0)) IBIS_ErrorAtLine("%s must be greater than 0 in a Ramp specification", "dT");
  }
  // Only NA is skipped. An absent or invalid column still holds 0/0 and gets both messages, in
  // addition to the one already given for it.
  for (int i = 1; i < 3; ++i) {
    if (*state[i] == kValueNA) continue;
    if (!(*dv[i] > 0)) IBIS_ErrorAtLine("%s must be greater than 0 in a Ramp specification", "dV");
    if (!(*dt[i] > 0)) IBIS_ErrorAtLine("%s must be greater than 0 in a Ramp specification", "dT");
  }
}

void LoadLine(std::string_view line, RAMP& ramp, const char* owner) {
  if (ramp.rLoadGiven) {
    IBIS_ErrorAtLine("%s Already Defined For Model '%s'", "R_load", owner);
    return;
  }
  const CMN_EqualsForm form{"Invalid Ramp %s Line", "R_load", "R_load", "R_load", "Ramp", "R_load"};
  // The flag is set only after a successful read, so a rejected line does not block a later
  // R_load.
  if (CMN_ReadEqualsLine(line, form, ramp.rLoad) == 1) ramp.rLoadGiven = 1;
}

}  // namespace

void RAMP_Begin(std::string_view line, std::unique_ptr<RAMP>& holder) {
  (void)g_registered;
  if (holder) IBIS_ErrorAtLine("Ramp Already Defined");
  // A repeated keyword is reported, yet the new empty record replaces the earlier one and frees
  // its slopes.
  holder = std::make_unique<RAMP>();
  std::string_view rest = line;
  if (!CMN_SkipKeyword(rest)) {
    IBIS_BugAtLine("Should Not Be Here: %s, %d", "ibis/RAMP", 1);
  } else {
    CMN_TokenList words;
    CMN_TokenizeLine(rest, 1, words);
    // The added 1 counts the keyword itself: one stray word after it is reported as 2 items where
    // 1 is expected.
    if (words.found)
      IBIS_ErrorAtLine("Incorrect Number of Line Items (%d) For %s: Expecting %d", words.found + 1, "Ramp", 1);
  }
  g_rampStartLine = PARSE_GetLineNumber();
}

void RAMP_ParseLine(std::string_view line, RAMP& ramp, const char* owner) {
  CMN_TokenList words;
  // Splitting at '=' lets "R_load=50" yield R_load as its first word. The names are compared
  // case-sensitively, and an empty line ends up as unknown.
  CMN_Tokenize(line, 1, '=', words);
  const std::string_view first = words.kept ? words.words[0] : std::string_view();
  if (first == "dV/dt_r") SlopeLine(line, "dV/dt_r", ramp.dvdtR, owner);
  else if (first == "dV/dt_f") SlopeLine(line, "dV/dt_f", ramp.dvdtF, owner);
  else if (first == "R_load") LoadLine(line, ramp, owner);
  else IBIS_ErrorAtLine("Unknown Line Among Ramp Data");
}

void RAMP_Check(const RAMP& ramp) {
  const int line = static_cast<int>(g_rampStartLine);
  if (!ramp.dvdtR) IBIS_Error("%s Not Defined For Ramp Beginning on Line %d", "dV/dt_r", line);
  if (!ramp.dvdtF) IBIS_Error("%s Not Defined For Ramp Beginning on Line %d", "dV/dt_f", line);
}

}  // namespace qv::ibis
