#pragma once
// The stage circuits of the filter designer as netlists: each template names its parts
// R1..R12 (element rows 0..11), C1..C5 (rows 12..16), L1..L5 (rows 17..21) and opamps,
// and the nets they join. "IN" and "OUT" are the stage's input and output, "0" ground;
// every opamp's supplies are the nets "VP" and "VM". The tool lays each one out and
// wires it; the row formulas of the design fix which part takes which value, so each
// netlist below is the circuit its rows describe (transfer functions in the comments,
// s normalised to the design frequency).
#include <vector>

namespace qv::tools {

struct TemplatePart {
  char kind;         // 'R', 'C', 'L' or 'O' (opamp)
  const char* name;  // "R1" ... the row the value comes from
  // Two nets for R, C and L; plus input, minus input and output for an opamp.
  std::vector<const char*> nets;
};

struct StageTemplate {
  const char* name;
  std::vector<TemplatePart> parts;
  const char* outNet = "OUT";  // the net the "Out" label stands on
};


// The Tow-Thomas loop: lossy integrator (R1 damping, C1; input R4), integrator (R2, C2),
// inverter (inv1, inv2) closing the loop through R3. Outputs: "V1" bandpass, "V2" low-pass.
inline std::vector<TemplatePart> TowThomasCore(const char* v1, const char* v2, const char* inv1, const char* inv2) {
  return {{'R', "R4", {"IN", "N1"}},   {'R', "R1", {"N1", v1}},    {'C', "C1", {"N1", v1}},
          {'O', "U1", {"0", "N1", v1}}, {'R', "R2", {v1, "N2"}},    {'C', "C2", {"N2", v2}},
          {'O', "U2", {"0", "N2", v2}}, {'R', inv1, {v2, "N3"}},    {'R', inv2, {"N3", "V3"}},
          {'O', "U3", {"0", "N3", "V3"}}, {'R', "R3", {"V3", "N1"}}};
}

// The Akerberg-Mossberg loop: as Tow-Thomas, but the integrator takes its capacitor from
// the inverter's output (non-inverting), and the loop closes from the integrator.
inline std::vector<TemplatePart> AckerMossbergCore(const char* v1, const char* v2, const char* inv1,
                                                   const char* inv2) {
  return {{'R', "R4", {"IN", "N1"}},   {'R', "R1", {"N1", v1}},    {'C', "C1", {"N1", v1}},
          {'O', "U1", {"0", "N1", v1}}, {'R', "R2", {v1, "N2"}},    {'C', "C2", {"N2", "V3"}},
          {'O', "U2", {"0", "N2", v2}}, {'R', inv1, {v2, "N3"}},    {'R', inv2, {"N3", "V3"}},
          {'O', "U3", {"0", "N3", "V3"}}, {'R', "R3", {v2, "N1"}}};
}

inline std::vector<TemplatePart> Joined(std::vector<TemplatePart> a, const std::vector<TemplatePart>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A notch from the Tow-Thomas or Akerberg-Mossberg loop (R4 = R1 = 1/b, R2 = R3 =
// 1/sqrt(c), equal inverter): the input, the bandpass output (R9, R10) and the low-pass
// output or its inverse (R5 through R11 or R12, one of them a wire, the other left out)
// summed into R6: K c (s^2 + 1)/(s^2 + b s + c). `lowPass` is the node where the loop's
// low-pass output stands with the sign of the input, `inverse` its opposite.
inline std::vector<TemplatePart> NotchSummer(const char* lowPass, const char* inverse) {
  return {{'R', "R9", {"IN", "N4"}},    {'R', "R10", {"V1", "N4"}},  {'R', "R5", {"X", "N4"}},
          {'R', "R11", {lowPass, "X"}}, {'R', "R12", {inverse, "X"}}, {'R', "R6", {"N4", "OUT"}},
          {'O', "U4", {"0", "N4", "OUT"}}};
}

// The all-pass of a delay section from a bandpass output V1 (-a s/D): R4 from the input
// and R5 (R4/2) from V1 summed into R6: -K (s^2 - a s + w^2)/(s^2 + a s + w^2).
inline std::vector<TemplatePart> AllPassSummer(const char* input, const char* bandpass, const char* inputRow,
                                               const char* bandpassRow, const char* feedbackRow) {
  return {{'R', inputRow, {input, "N4"}},
          {'R', bandpassRow, {bandpass, "N4"}},
          {'R', feedbackRow, {"N4", "OUT"}},
          {'O', "U4", {"0", "N4", "OUT"}}};
}

// Multiple feedback bandpass: R1 in, R3 to ground, C1 and R2 feedback, C2 to the
// inverting input: -(s/(R1 C1))/(s^2 + (2/(R2 C)) s + (1/R1 + 1/R3)/(R2 C^2)).
inline std::vector<TemplatePart> MfbBandpass(const char* out) {
  return {{'R', "R1", {"IN", "A"}},   {'R', "R3", {"A", "0"}},  {'C', "C1", {"A", out}},
          {'C', "C2", {"A", "N1"}},   {'R', "R2", {"N1", out}}, {'O', "U1", {"0", "N1", out}}};
}

// The Kerwin-Huelsman-Newcomb state-variable loop: the summing amplifier takes the input
// and the bandpass output through the divider R1, R2 at its non-inverting input and the
// low-pass (R3) and high-pass (R6) outputs at its inverting one; integrators R4, C1 and
// R5, C2. Outputs "HP", "BP", "LP".
inline std::vector<TemplatePart> KhnLoop(const char* hp, const char* bp, const char* lp) {
  return {{'R', "R1", {"IN", "P"}},    {'R', "R2", {bp, "P"}},     {'R', "R3", {lp, "N"}},
          {'R', "R6", {hp, "N"}},      {'O', "U1", {"P", "N", hp}}, {'R', "R4", {hp, "N2"}},
          {'C', "C1", {"N2", bp}},     {'O', "U2", {"0", "N2", bp}}, {'R', "R5", {bp, "N3"}},
          {'C', "C2", {"N3", lp}},     {'O', "U3", {"0", "N3", lp}}};
}

// Fleischer-Tow: lossy integrator (R1 damping, C1) fed by the input through R4 and by the
// integrator through R2; inverter R7, R8 with the input through R5; integrator R3, C2 of
// the inverter's output with the input through R6. At the inverter's output:
// -(g s^2 - s(gA - g b) + gB sqrt(c))/(s^2 + b s + c), every type from the choice of R4, R5, R6.
inline std::vector<TemplatePart> FleischerTow() {
  return {{'R', "R4", {"IN", "N1"}},   {'R', "R1", {"N1", "V1"}},   {'C', "C1", {"N1", "V1"}},
          {'R', "R2", {"V2", "N1"}},   {'O', "U1", {"0", "N1", "V1"}}, {'R', "R7", {"V1", "N3"}},
          {'R', "R8", {"N3", "OUT"}},  {'R', "R5", {"IN", "N3"}},   {'O', "U3", {"0", "N3", "OUT"}},
          {'R', "R3", {"OUT", "N2"}},  {'C', "C2", {"N2", "V2"}},   {'R', "R6", {"IN", "N2"}},
          {'O', "U2", {"0", "N2", "V2"}}};
}

// Tow-Thomas with feed-forward ("Tow-Thomas 2"): lossy integrator (R4 damping, C2) fed by
// the input through R1 and C1 and by the inverter through R8; integrator R5, C3 of its
// output with the input through R2; inverter R6, R7 with the input through R3. At the
// lossy integrator's output: -(C1 s^2 + s(g1 - c g3) + g2 c/g5)/(s^2 + b s + c), every
// type (and the zero stages) from the choice of R1, R2, R3 and C1.
inline std::vector<TemplatePart> TowThomas2() {
  return {{'R', "R1", {"IN", "N1"}},   {'C', "C1", {"IN", "N1"}},   {'R', "R4", {"N1", "OUT"}},
          {'C', "C2", {"N1", "OUT"}},  {'R', "R8", {"V3", "N1"}},   {'O', "U1", {"0", "N1", "OUT"}},
          {'R', "R5", {"OUT", "N2"}},  {'C', "C3", {"N2", "V2"}},   {'R', "R2", {"IN", "N2"}},
          {'O', "U2", {"0", "N2", "V2"}}, {'R', "R6", {"V2", "N3"}}, {'R', "R7", {"N3", "V3"}},
          {'R', "R3", {"IN", "N3"}},   {'O', "U3", {"0", "N3", "V3"}}};
}

// The Sallen-Key stage with a zero pair (low-pass form): a twin-T of R1, R2 = 2 R1 with
// C1 bootstrapped from the output, and C3, C4 = C3/2 with R3 to ground, into node X held
// by C2 and by R4 (with R8 a divider whose tap T feeds the amplifier; R8 a wire when the
// gain M = 1 + R7/R6 is 1 or more, R6 left out and R7 a wire when it is less):
// with zr = z/c it realises (M zr/(zr + 1)) c/z (s^2 + z)/(s^2 + b s + c).
inline std::vector<TemplatePart> SallenKeyZeroLowPass() {
  return {{'R', "R1", {"IN", "A"}},    {'R', "R2", {"A", "X"}},    {'C', "C1", {"A", "OUT"}},
          {'C', "C3", {"IN", "B"}},    {'C', "C4", {"B", "X"}},    {'R', "R3", {"B", "0"}},
          {'C', "C2", {"X", "0"}},     {'R', "R4", {"0", "T"}},    {'R', "R8", {"T", "X"}},
          {'O', "U1", {"T", "N", "OUT"}}, {'R', "R6", {"N", "0"}},  {'R', "R7", {"OUT", "N"}}};
}

// The high-pass form: the same twin-T with resistors and capacitors exchanged (C1, C2 in
// the first arm, R1 bootstrapped; R3, R4 with C3 to ground), node X held by C4 (or C5)
// and R2 (or the divider R9, R8): M zr/(zr + 1) (s^2 + 1/z)/(s^2 + (b/c) s + 1/c).
inline std::vector<TemplatePart> SallenKeyZeroHighPass() {
  return {{'C', "C1", {"IN", "A"}},    {'C', "C2", {"A", "X"}},    {'R', "R1", {"A", "OUT"}},
          {'R', "R3", {"IN", "B"}},    {'R', "R4", {"B", "X"}},    {'C', "C3", {"B", "0"}},
          {'C', "C4", {"X", "0"}},     {'C', "C5", {"X", "0"}},    {'R', "R2", {"X", "0"}},
          {'R', "R9", {"0", "T"}},     {'R', "R8", {"T", "X"}},    {'O', "U1", {"T", "N", "OUT"}},
          {'R', "R6", {"N", "0"}},     {'R', "R7", {"OUT", "N"}}};
}

// The dual amplifier bandpass: R1 from the input (with R6 to ground a divider, left out
// when the stage's gain is 2), C1 to ground and R2 to U1's output at node N1; U1 compares
// N1 with N2, which C2 couples to U1's output and R3 to the output of U2, a non-inverting
// amplifier of N1 with gain 1 + R5/R4. With R2 = R3 = 1/(sqrt(c) C) and R1 || R6 = 1/(b C):
// 2 R6/(R1 + R6) b s/(s^2 + b s + c) at "out".
inline std::vector<TemplatePart> DualAmplifierBandpass(const char* out, bool divider) {
  std::vector<TemplatePart> parts = {{'R', "R1", {"IN", "N1"}},      {'C', "C1", {"N1", "0"}},
                                     {'R', "R2", {"N1", "O1"}},      {'C', "C2", {"N2", "O1"}},
                                     {'O', "U1", {"N1", "N2", "O1"}}, {'R', "R3", {"N2", out}},
                                     {'R', "R4", {"N3", "0"}},       {'R', "R5", {out, "N3"}},
                                     {'O', "U2", {"N1", "N3", out}}};
  if (divider) parts.insert(parts.begin() + 1, {'R', "R6", {"N1", "0"}});
  return parts;
}

inline std::vector<StageTemplate> FilterTemplates() {
  return {
      // ---- Low-pass second-order stages.
      // Sallen-Key, gain K = 1 + R4/R3: Kc/(s^2 + bs + c) with R1 R2 C1 C2 = 1/c.
      {"LS",
       {{'R', "R1", {"IN", "A"}},
        {'R', "R2", {"A", "B"}},
        {'C', "C1", {"B", "0"}},
        {'C', "C2", {"A", "OUT"}},
        {'O', "U1", {"B", "N", "OUT"}},
        {'R', "R3", {"N", "0"}},
        {'R', "R4", {"OUT", "N"}}}},
      // Multiple feedback: -(R2/R1) c/(s^2 + bs + c) with C2 from A to ground, C1 in feedback.
      {"LM",
       {{'R', "R1", {"IN", "A"}},
        {'R', "R2", {"A", "OUT"}},
        {'C', "C2", {"A", "0"}},
        {'R', "R3", {"A", "N"}},
        {'C', "C1", {"N", "OUT"}},
        {'O', "U1", {"0", "N", "OUT"}}}},
      // Tow-Thomas: lossy integrator (R1 damping, C1), integrator (R2, C2), inverter (R5,
      // R6) closing the loop through R3; input through R4; output at the second integrator.
      {"LT",
       {{'R', "R4", {"IN", "N1"}},
        {'R', "R1", {"N1", "O1"}},
        {'C', "C1", {"N1", "O1"}},
        {'O', "U1", {"0", "N1", "O1"}},
        {'R', "R2", {"O1", "N2"}},
        {'C', "C2", {"N2", "OUT"}},
        {'O', "U2", {"0", "N2", "OUT"}},
        {'R', "R5", {"OUT", "N3"}},
        {'R', "R6", {"N3", "O3"}},
        {'O', "U3", {"0", "N3", "O3"}},
        {'R', "R3", {"O3", "N1"}}}},
      // Akerberg-Mossberg: as Tow-Thomas, but the second integrator takes its capacitor
      // from the inverter's output (a non-inverting integrator), and the loop closes from
      // the integrator's output.
      {"LA",
       {{'R', "R4", {"IN", "N1"}},
        {'R', "R1", {"N1", "O1"}},
        {'C', "C1", {"N1", "O1"}},
        {'O', "U1", {"0", "N1", "O1"}},
        {'R', "R2", {"O1", "N2"}},
        {'C', "C2", {"N2", "O3"}},
        {'O', "U2", {"0", "N2", "OUT"}},
        {'R', "R5", {"OUT", "N3"}},
        {'R', "R6", {"N3", "O3"}},
        {'O', "U3", {"0", "N3", "O3"}},
        {'R', "R3", {"OUT", "N1"}}}},
      {"LSE", SallenKeyZeroLowPass()},
      {"LK", KhnLoop("HP", "BP", "OUT")},
      {"LF", FleischerTow()},
      {"LFE", FleischerTow()},
      {"LX", TowThomas2()},
      {"LXE", TowThomas2()},
      // ---- High-pass second-order stages.
      // Sallen-Key, gain K = 1 + R4/R3: K s^2/(s^2 + bH s + cH); R1 feedback, R2 to ground.
      {"HS",
       {{'C', "C1", {"IN", "A"}},
        {'C', "C2", {"A", "B"}},
        {'R', "R1", {"A", "OUT"}},
        {'R', "R2", {"B", "0"}},
        {'O', "U1", {"B", "N", "OUT"}},
        {'R', "R3", {"N", "0"}},
        {'R', "R4", {"OUT", "N"}}}},
      // Multiple feedback: -(C1/C3) s^2/(s^2 + bH s + cH).
      {"HM",
       {{'C', "C1", {"IN", "A"}},
        {'R', "R1", {"A", "0"}},
        {'C', "C2", {"A", "N"}},
        {'C', "C3", {"A", "OUT"}},
        {'R', "R2", {"N", "OUT"}},
        {'O', "U1", {"0", "N", "OUT"}}}},
      {"HSE", SallenKeyZeroHighPass()},
      {"HK", KhnLoop("OUT", "BP", "LP")},
      {"HF", FleischerTow()},
      {"HFE", FleischerTow()},
      // ---- Bandpass stages (GA s/(s^2 + b s + c) at the centre frequency's scale).
      // Sallen-Key with the input divided by R1, R6 (Thevenin R, ratio x), R2 feedback,
      // R3 to ground, gain 1 + R5/R4 = 4 - b R: x (4 - b R)/R s/(s^2 + (4 - (4 - b R))/R s + 2/R^2).
      {"PS",
       {{'R', "R1", {"IN", "A"}},
        {'R', "R6", {"A", "0"}},
        {'C', "C1", {"A", "0"}},
        {'R', "R2", {"A", "OUT"}},
        {'C', "C2", {"A", "B"}},
        {'R', "R3", {"B", "0"}},
        {'O', "U1", {"B", "N", "OUT"}},
        {'R', "R4", {"N", "0"}},
        {'R', "R5", {"OUT", "N"}}}},
      {"PSE", SallenKeyZeroLowPass()},
      {"PM", MfbBandpass("OUT")},
      {"PT", TowThomasCore("OUT", "V2", "R5", "R6")},
      {"PA", AckerMossbergCore("OUT", "V2", "R5", "R6")},
      {"PK", KhnLoop("HP", "OUT", "LP")},
      {"PF", FleischerTow()},
      {"PD", DualAmplifierBandpass("OUT", true)},
      {"PFE", FleischerTow()},
      // ---- Notch stages.
      // Sallen-Key: the stage with a zero pair with its zero at the centre frequency.
      {"RS", SallenKeyZeroLowPass()},
      {"RSE", SallenKeyZeroLowPass()},
      {"RT", Joined(TowThomasCore("V1", "V2", "R7", "R8"), NotchSummer("V2", "V3"))},
      // The non-inverting integrator of this loop gives the low-pass the other sign.
      {"RA", Joined(AckerMossbergCore("V1", "V2", "R7", "R8"), NotchSummer("V3", "V2"))},
      {"RK", Joined(TowThomasCore("V1", "V2", "R7", "R8"), NotchSummer("V2", "V3"))},
      {"RF", FleischerTow()},
      {"RFE", FleischerTow()},
      // The odd stage of an elliptic or inverse Chebyshev notch: the multiple feedback
      // bandpass (peak -1) added to the input, -R5/R4 (s^2 + 1)/(s^2 + b s + 1).
      {"RME", Joined(MfbBandpass("V1"), AllPassSummer("IN", "V1", "R4", "R6", "R5"))},
      // ---- Delay (all-pass) sections: a bandpass output subtracted twice from the input.
      {"AM", Joined(MfbBandpass("V1"), AllPassSummer("IN", "V1", "R4", "R5", "R6"))},
      {"AT", Joined(TowThomasCore("V1", "V2", "R7", "R8"), AllPassSummer("IN", "V1", "R5", "R6", "R9"))},
      {"AA", Joined(AckerMossbergCore("V1", "V2", "R7", "R8"), AllPassSummer("IN", "V1", "R5", "R6", "R9"))},
      {"AF", FleischerTow()},
      // The dual amplifier bandpass (peak 2) taken from the input by a difference amplifier
      // of equal resistors R6 to R9: (s^2 - a s + w^2)/(s^2 + a s + w^2).
      {"AD", Joined(DualAmplifierBandpass("V1", false),
                    {{'R', "R6", {"V1", "N5"}},
                     {'R', "R7", {"N5", "OUT"}},
                     {'R', "R8", {"IN", "P5"}},
                     {'R', "R9", {"P5", "0"}},
                     {'O', "U3", {"P5", "N5", "OUT"}}})},
      // ---- Gain adjusting stage: -R2/R1.
      {"GADJ", {{'R', "R1", {"IN", "N"}}, {'R', "R2", {"N", "OUT"}}, {'O', "U1", {"0", "N", "OUT"}}}},
      // ---- First-order low-pass stages, pole 1/(R C1).
      // Inverting: -(R2/R1)/(1 + s R2 C1).
      {"LODD1",
       {{'R', "R1", {"IN", "N"}}, {'R', "R2", {"N", "OUT"}}, {'C', "C1", {"N", "OUT"}}, {'O', "U1", {"0", "N", "OUT"}}}},
      // RC and a non-inverting amplifier 1 + R3/R2 (a follower as designed).
      {"LODD2",
       {{'R', "R1", {"IN", "A"}},
        {'C', "C1", {"A", "0"}},
        {'O', "U1", {"A", "N", "OUT"}},
        {'R', "R2", {"N", "0"}},
        {'R', "R3", {"OUT", "N"}}}},
      // RC and a non-inverting amplifier 1 + R2/R3 (a follower as designed).
      {"LODD3",
       {{'R', "R1", {"IN", "A"}},
        {'C', "C1", {"A", "0"}},
        {'O', "U1", {"A", "N", "OUT"}},
        {'R', "R2", {"OUT", "N"}},
        {'R', "R3", {"N", "0"}}}},
      // ---- First-order high-pass stages.
      // CR and a follower: s/(s + 1/(R1 C1)).
      {"HODD1", {{'C', "C1", {"IN", "A"}}, {'R', "R1", {"A", "0"}}, {'O', "U1", {"A", "OUT", "OUT"}}}},
      // CR and a non-inverting amplifier 1 + R3/R2 (a follower as designed).
      {"HODD2",
       {{'C', "C1", {"IN", "A"}},
        {'R', "R1", {"A", "0"}},
        {'O', "U1", {"A", "N", "OUT"}},
        {'R', "R2", {"N", "0"}},
        {'R', "R3", {"OUT", "N"}}}},
      // Inverting: -s C1 R1/(1 + s R1 C2).
      {"HODD3",
       {{'C', "C1", {"IN", "N"}}, {'C', "C2", {"N", "OUT"}}, {'R', "R1", {"N", "OUT"}}, {'O', "U1", {"0", "N", "OUT"}}}},
      // ---- Passive ladder sections (element pairs), Standard and Dual, and the odd ends.
      {"P_LS", {{'C', "C1", {"IN", "0"}}, {'L', "L1", {"IN", "OUT"}}}},
      {"P_LS_E", {{'C', "C1", {"IN", "0"}}}, "IN"},
      {"P_LD", {{'L', "L1", {"IN", "OUT"}}, {'C', "C1", {"OUT", "0"}}}},
      {"P_LD_E", {{'L', "L1", {"IN", "OUT"}}}},
      {"P_HS", {{'L', "L1", {"IN", "0"}}, {'C', "C1", {"IN", "OUT"}}}},
      {"P_HS_E", {{'L', "L1", {"IN", "0"}}}, "IN"},
      {"P_HD", {{'C', "C1", {"IN", "OUT"}}, {'L', "L1", {"OUT", "0"}}}},
      {"P_HD_E", {{'C', "C1", {"IN", "OUT"}}}},
      // Bandpass: parallel resonators across the line, series resonators along it.
      {"P_PS",
       {{'C', "C1", {"IN", "0"}},
        {'L', "L1", {"IN", "0"}},
        {'L', "L2", {"IN", "X"}},
        {'C', "C2", {"X", "OUT"}}}},
      {"P_PS_E", {{'C', "C1", {"IN", "0"}}, {'L', "L1", {"IN", "0"}}}, "IN"},
      {"P_PD",
       {{'L', "L1", {"IN", "X"}},
        {'C', "C1", {"X", "OUT"}},
        {'C', "C2", {"OUT", "0"}},
        {'L', "L2", {"OUT", "0"}}}},
      {"P_PD_E", {{'L', "L1", {"IN", "X"}}, {'C', "C1", {"X", "OUT"}}}},
      // Notch: series resonators across the line, parallel resonators along it.
      {"P_NS",
       {{'L', "L1", {"IN", "X"}},
        {'C', "C1", {"X", "0"}},
        {'C', "C2", {"IN", "OUT"}},
        {'L', "L2", {"IN", "OUT"}}}},
      {"P_NS_E", {{'L', "L1", {"IN", "X"}}, {'C', "C1", {"X", "0"}}}, "IN"},
      {"P_ND",
       {{'C', "C1", {"IN", "OUT"}},
        {'L', "L1", {"IN", "OUT"}},
        {'L', "L2", {"OUT", "X"}},
        {'C', "C2", {"X", "0"}}}},
      {"P_ND_E", {{'C', "C1", {"IN", "OUT"}}, {'L', "L1", {"IN", "OUT"}}}},
  };
}

}  // namespace qv::tools
