/*
 * Holds the fixed name tables and the template codes of the stage circuits, and looks the codes up
 * by zeros, circuit and type. The two lookup functions check their indices before they touch an
 * array and answer "**" when one is out of range, so a caller can pass the result straight to
 * IsOfferedCircuitCode.
 */
#include "filter/filter_tables.h"

namespace qv {

const char* const FilterTypeNameTable[kFilterTypeCount] = {"Low-Pass", "High-Pass", "Bandpass", "Notch", "Delay"};
const char* const FilterResponseNameTable[kFilterResponseCount] = {"Butterworth", "Chebyshev", "Elliptic", "Bessel",
                                                                   "Inverse Chebyshev"};
const char* const FilterCircuitNameTable[kFilterCircuitCount] = {
    "Sallen-Key", "MFB", "Tow-Thomas", "Fleischer-Tow", "KHN", "Acker-Mossberg", "DABP", "Tow-Thomas 2"};
const char* const PassiveCircuitNameTable[3] = {"Mixed", "Standard", "Dual"};

namespace {

// One row more than kFilterCircuitCount: the ninth row can be looked up but has no entry in the
// circuit name table.
constexpr int kCodeRows = 9;
using CodeTable = const char* const[2][kCodeRows][kFilterTypeCount];

// Columns: Low-Pass, High-Pass, Bandpass, Notch, Delay.
CodeTable kActiveCodes = {
    {{"LS", "HS", "PS", "RS", "**"},
     {"LM", "HM", "PM", "**", "AM"},
     {"LT", "**", "PT", "RT", "AT"},
     {"LF", "HF", "PF", "RF", "AF"},
     {"LK", "HK", "PK", "RK", "**"},
     {"LA", "**", "PA", "RA", "AA"},
     {"**", "**", "PD", "**", "AD"},
     {"LX", "LX", "LX", "LX", "LX"},
     {"XX", "XX", "XX", "**", "**"}},
    {{"LSE", "HSE", "PSE", "RSE", "***"},
     {"***", "***", "***", "***", "***"},
     {"***", "***", "***", "***", "***"},
     {"LFE", "HFE", "PFE", "RFE", "***"},
     {"***", "***", "***", "***", "***"},
     {"***", "***", "***", "***", "***"},
     {"***", "***", "***", "***", "***"},
     {"LXE", "LXE", "LXE", "LXE", "***"},
     {"XXX", "XXX", "XXX", "***", "***"}}};

// The passive table names the ladder macros in its first two rows (Standard, Dual).
const char* const kPassiveLadderCodes[2][kFilterTypeCount] = {{"P_LS", "P_HS", "P_PS", "P_NS", "**"},
                                                              {"P_LD", "P_HD", "P_PD", "P_ND", "**"}};

bool InRange(int withZeros, int circuit, int type) {
  return withZeros >= 0 && withZeros <= 1 && circuit >= 0 && circuit < kCodeRows && type >= 0 &&
         type < kFilterTypeCount;
}

}  // namespace

bool ResponseHasZeros(int response) { return response == kResponseElliptic || response == kResponseInverseChebyshev; }

// Without zeros, circuit 1 (MFB) gives "PM" for type 2 (Bandpass) and "**", not offered, for type
// 3 (Notch).
const char* ActiveStageCircuitCode(int withZeros, int circuit, int type) {
  return InRange(withZeros, circuit, type) ? kActiveCodes[withZeros][circuit][type] : "**";
}

const char* PassiveStageCircuitCode(int withZeros, int circuit, int type) {
  if (!InRange(withZeros, circuit, type)) return "**";
  // Circuits 0 and 1 are the Standard and Dual ladders, the same with or without zeros. Higher
  // rows come from the active table, so circuit 4 without zeros gives "LK" for Low-Pass.
  if (circuit <= 1) return kPassiveLadderCodes[circuit][type];
  return kActiveCodes[withZeros][circuit][type];
}

// A null code counts as not offered. Only the first character is tested, so "**" and "***" are
// alike.
bool IsOfferedCircuitCode(const char* code) { return code && code[0] != '*'; }

}  // namespace qv
