#pragma once
// A schematic circuit file around one N-port part, as a user draws it: V1 through RS 50 into
// port 1 (node A), port 2 (node B) and port 3 (node C) each loaded with 50 ohm, with the
// analysis sections that print the nodes. The N-port program tests and the N-port fuzz
// target build their circuits with it.
#include <string>
#include <vector>

namespace qv::test {

// The AC analysis the schematic runs unless told otherwise: 51 points from 1 kHz to
// 100 MHz, rows f, Re V(B), Im V(B) (and Re V(C) for three ports).
inline std::string AcSections(int ports) {
  std::string text =
      "[Limits]\nAnalysis=AC\nFRange=100Meg,1K\nNPts=51\nTemp=27\nMaxChng=5\nNInput=NONE\nNOutput=2\n"
      "Sweep type=Log\nOPT=64\nStateVar=Zero\nRunOption=Normal\nTemperature Type=Linear\n\n";
  const std::vector<std::string> rows = {"re(v(B))", "im(v(B))", "re(v(C))"};
  for (int k = 0; k < (ports == 3 ? 3 : 2); ++k) {
    text += "[WaveForm]\nAnalysis=AC\nPlt=1\nAliasID=" + std::to_string(k + 1) + "\nXExp=F\nYExp=" + rows[k] +
            "\nXRng=Auto\nYRng=Auto\nOptions=OUTPUT,LINEARY\nVFmtX=12E\nVFmtY=12E\n\n";
  }
  return text;
}

// A transient analysis of `range` printed at `points` points: rows T, V(A), V(B).
inline std::string TransientSections(const std::string& range, int points) {
  std::string text = "[Limits]\nAnalysis=Transient\nTRange=" + range + "\nTStep=0\nNPts=" + std::to_string(points) +
                     "\nTemp=27\nMaxChng=5\nOPT=64\nStateVar=Zero\nRunOption=Normal\nTemperature Type=Linear\n\n";
  for (const char* row : {"v(A)", "v(B)"}) {
    text += "[WaveForm]\nAnalysis=Transient\nPlt=1\nAliasID=" + std::string(row[2] == 'A' ? "1" : "2") +
            "\nXExp=T\nYExp=" + row + "\nXRng=Auto\nYRng=Auto\nOptions=OUTPUT,LINEARY\nVFmtX=12E\nVFmtY=12E\n\n";
  }
  return text;
}

// The schematic: V1 (AC 1) - RS 50 - node A = port 1 of NP1; port 2 = node B, RL 50 to
// ground; a three-port's port 3 = node C, RL3 50 to ground. Positions are in grid units
// (the parts' row at y = 14); every pin meets a wire end.
inline std::string Schematic(const std::string& file, int ports = 2, const std::string& source = "DC 0 AC 1",
                      const std::string& analysis = std::string()) {
  const auto at = [](int x, int y) { return std::to_string(x) + "," + std::to_string(y); };
  const auto wire = [&](int x1, int y1, int x2, int y2) { return "[Wire]\nGrids=" + at(x1, y1) + "," + at(x2, y2) + "\n\n"; };
  const auto part = [&](const char* component, int x, int y, const char* name, const std::string& attribute,
                        const std::string& value) {
    return "[Comp]\nName=" + std::string(component) + "\nGrid=" + at(x, y) + "\n\n[Attr]\nONV=8,0,PART," + name +
           "\nStyle=8192\n\n[Attr]\nONV=8,12," + attribute + "," + value + "\nStyle=8192\n\n";
  };
  const auto ground = [&](int x, int y) { return "[Comp]\nName=QV Ground\nGrid=" + at(x, y) + "\n\n"; };
  std::string text =
      "[Main]\nFileType=CIR\nVersion=8.01\n\n"
      "[shapedef]\nName=QV Box\nRectangle=0,0,48,48\n\n"
      "[shapedef]\nName=QV StubV\nLine=0,0,0,48\n\n"
      "[shapedef]\nName=QV StubH\nLine=0,0,48,0\n\n"
      "[shapedef]\nName=QV Ground\nLine=0,0,0,8\n\n"
      "[compdef]\nName=QV Source\nDefinition=VSpice\nShape=QV StubV\nMask=4096\nPinCnt=2\n"
      "Pin=\"Plus\",0,0\nPin=\"Minus\",0,6\n\n"
      "[compdef]\nName=QV ResistorV\nDefinition=Resistor\nShape=QV StubV\nMask=4096\nPinCnt=2\n"
      "Pin=\"Plus\",0,0\nPin=\"Minus\",0,6\n\n"
      "[compdef]\nName=QV ResistorH\nDefinition=Resistor\nShape=QV StubH\nMask=4096\nPinCnt=2\n"
      "Pin=\"Plus\",0,0\nPin=\"Minus\",6,0\n\n"
      "[compdef]\nName=QV Ground\nDefinition=Ground\nShape=QV Ground\nMask=4096\nPinCnt=1\nPin=\"PinA\",0,0\n\n"
      "[compdef]\nName=QV NPort\nDefinition=N_PORT\nShape=QV Box\nMask=4096\nPinCnt=" +
      std::to_string(2 * ports) + "\nPin=\"P1\",0,0\nPin=\"M1\",0,6\nPin=\"P2\",6,0\nPin=\"M2\",6,6\n" +
      (ports == 3 ? "Pin=\"P3\",3,0\nPin=\"M3\",3,6\n" : "") + "\n" +
      part("QV Source", 2, 14, "V1", "VALUE", source) + part("QV ResistorH", 6, 14, "RS", "VALUE", "50") +
      part("QV NPort", 20, 14, "NP1", "FILE", file) + part("QV ResistorV", 32, 14, "RL", "VALUE", "50");
  std::vector<int> grounded = {2, 20, 26, 32};
  if (ports == 3) {
    grounded.push_back(23);
    // RL3 stands above port 3: from node C at (23, 14) up to ground at (23, 4).
    text += part("QV ResistorV", 23, 6, "RL3", "VALUE", "50") + wire(23, 12, 23, 14) + wire(23, 6, 23, 4) + ground(23, 4) +
            "[Grid Text]\nText=\"C\"\nGrid=" + at(23, 14) + "\n\n";
  }
  for (int x : grounded) text += ground(x, 22) + wire(x, 20, x, 22);
  text += wire(2, 14, 6, 14) + wire(12, 14, 20, 14) + wire(26, 14, 32, 14) +
          "[Grid Text]\nText=\"A\"\nGrid=" + at(20, 14) + "\n\n[Grid Text]\nText=\"B\"\nGrid=" + at(26, 14) +
          "\n\n"
          "[Schematic]\nGridType=Normal\nScale=0.5\n\n";
  text += analysis.empty() ? AcSections(ports) : analysis;
  return text + "[Page]\nIndex=0\nName=Main\nScale 3=0.5\n\n[Page]\nIndex=1\nType=Text\nName=Text\n";
}

}  // namespace qv::test
