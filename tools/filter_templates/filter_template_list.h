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
