#pragma once
// The converter primitives: the A/D converter samples an analog input against a reference
// when its convert input rises and drives a binary code, a status and an over-range
// output; the D/A converter turns the code on its digital inputs into an analog output
// voltage that moves linearly from the old to the new code over its switching time.
#include <cstdint>
#include <vector>

#include "core/message_id.h"

namespace qv {

struct DependentSource;

// Analog nodes of one A/D converter; its digital pins (convert, status, over-range, data
// most significant first) are those of primitive `primitive`.
struct AdcConverterRecord {
  int primitive = 0;
  int input = 0, reference = 0, ground = 0;
  int bits = 1;
  int code = 0, lastCode = 0;
};

// One D/A converter: its output is the voltage source `source` (out to ground, controlled
// by reference to ground) whose gain this module sets. Codes count half steps: every input
// at '1' adds 2^(j+1), every input at 'X' 2^j, j counted from the last input upward.
struct DacConverterRecord {
  int primitive = 0;
  int bits = 1;
  DependentSource* source = nullptr;
  int code = 0, oldCode = 0;
  double start = 0.0, switchTime = 1e-8;
  bool gainUnsolved = false;  // the gain changed after the source stamped the last pass
};

// The compiler's side: the records of the circuit being built (cleared before each build).
void ForgetConverters();
void AddAdcConverter(const AdcConverterRecord& record);
void AddDacConverter(const DacConverterRecord& record);
std::vector<DacConverterRecord>& DacConverters();

// The code of an n-bit conversion of v against [ground, reference]: N = 2^n,
// floor((v - gnd) / span x N + 0.5) held to 0 .. N - 1 (over range when held), N - 1
// when the span is zero.
int AdcCode(double input, double reference, double ground, int bits, bool& overRange);
// The half-step code of a DAC's input states (first input most significant).
int DacHalfStepCode(const std::vector<int>& inputStates);
// The output voltage factor (times V(ref) - V(gnd)) of a half-step code.
inline double DacGainOfCode(double halfSteps, int bits) {
  return halfSteps * 0.5 / static_cast<double>(std::int64_t{1} << bits);
}

// The evaluation of an A/D primitive after node `changedNode` changed.
MessageId EvaluateAdcConverter(int changedNode, int p, int tick);

// Start of a run: codes cleared, transitions finished at once.
void ResetConverters();
// Each load pass: the DAC sources' gains; in a DC solution the codes follow the inputs at
// once. A gain that differs from the one stamped in this pass asks for one more iteration.
MessageId LoadDacOutputs();
// After the digital events of a time point: a DAC whose code changed starts its
// transition at the present time, whose end becomes a breakpoint; *changed is set then
// (the point is solved again). 0, or 15002 when the breakpoint finds no room.
MessageId DacInputsChanged(bool* changed);
// The end of an interface transition (a DAC's or a D/A bridge's) as a breakpoint of a
// transient run: a time point lands on the corner where the output stops moving, and the
// integration restarts from it. Nothing in a DC solution or past the run's end.
MessageId MarkTransitionEnd(double end);
// What an interface transition (a DAC's or a D/A bridge's) that started `elapsed` ago
// asks of the next step, folded into `limit` and `firstOrder`: while it runs, steps of
// at most its switching time / `parts`, of the first order; after its end, the first
// order still while the steps grow back from those that followed its corner (`stepTaken`
// below that limit, within one more switching time).
void FoldTransitionSteps(double elapsed, double switchTime, double parts, double stepTaken, double& limit,
                         bool& firstOrder);
// The same for every DAC at the present time.
void FoldDacTransitionSteps(double parts, double stepTaken, double& limit, bool& firstOrder);
// An accepted point saves the DAC states; a rejected one returns to them.
void AcceptDacPoint();
void RejectDacPoint();

}  // namespace qv
