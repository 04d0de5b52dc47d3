// Memories and transfer gates run by the program (quasivolt file /T). An NBTG and a PBTG
// written as U statements drive '?' on their second channel from the operating point on,
// and an inverter reading it shows 'X'. A schematic whose own component definition has the
// empty type name (the ROM) holds its output undriven: a pull-up on the same node keeps
// it at '1' while the address toggles.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app/digital_state_rows.h"
#include "tests/app/program_run.h"
#include "tests/support/temp_home.h"

namespace qv::test {
namespace {

TEST(MemoryTransferGateProgram, TransferGatesDriveTheUnknownQuery) {
  TempHome home;
  const std::string text =
      "Transfer gates\n"
      ".MODEL TG_PLAIN UBGT\n"
      ".MODEL INV_PLAIN UGATE\n"
      ".MODEL IO_PLAIN UIO\n"
      "US STIM(1,1) $G_DPWR $G_DGND G IO_PLAIN\n"
      "+ 0NS 0 10NS 1\n"
      "UP PULLUP(1) $G_DPWR $G_DGND C1 IO_PLAIN\n"
      "UN NBTG $G_DPWR $G_DGND G C1 CN TG_PLAIN IO_PLAIN\n"
      "UQ PBTG $G_DPWR $G_DGND G C1 CP TG_PLAIN IO_PLAIN\n"
      "UI INV $G_DPWR $G_DGND CN Y INV_PLAIN IO_PLAIN\n"
      ".TRAN 1NS 20NS\n"
      ".PRINT TRAN D(G) D(C1) D(CN) D(CP) D(Y)\n"
      ".END\n";
  const ProgramRun run = RunProgramOnText(home.path(), "gates.ckt", text, "/T");
  ASSERT_EQ(run.exitStatus, 0) << run.messages << run.output;
  const HeadedDigitalTable table = HeadedDigitalRows(run.output);
  ASSERT_EQ(table.columns.size(), 5u) << run.output;
  ASSERT_GT(table.rows.size(), 10u) << run.output;
  for (const auto& [seconds, states] : table.rows) {
    const double time = seconds * 1e9;  // ns
    if (time < 0.5 || (time > 9.5 && time < 10.5)) continue;  // the stimulus starts just after 0
    EXPECT_EQ(states, std::string(time < 10 ? "0" : "1") + "1??X") << time << "\n" << run.output;
  }
}

// A transfer gate whose timing model is nowhere defined stops the compile with the
// missing-model message, as every other modelled kind does.
TEST(MemoryTransferGateProgram, TransferGateWithoutItsModelIsRefused) {
  TempHome home;
  const std::string text =
      "Transfer gate without its model\n"
      ".MODEL IO_PLAIN UIO\n"
      "UP PULLUP(1) $G_DPWR $G_DGND G IO_PLAIN\n"
      "UN NBTG $G_DPWR $G_DGND G G CN TG_NOWHERE IO_PLAIN\n"
      ".TRAN 1NS 20NS\n"
      ".PRINT TRAN D(CN)\n"
      ".END\n";
  const ProgramRun run = RunProgramOnText(home.path(), "nomodel.ckt", text, "/T");
  EXPECT_NE(run.exitStatus, 0) << run.output;
  EXPECT_NE(run.messages.find("Missing model statement 'TG_NOWHERE'"), std::string::npos) << run.messages;
}

// The schematic: a stimulus on A0 (toggling every 10 ns), a pull-up on A1 and a pull-up on
// D0, the ROM's address pins A0 and A1 and its data pin D0; grid units throughout.
std::string RomSchematic() {
  const auto part = [](const char* component, int x, int y, const char* name, const std::string& attributes) {
    return "[Comp]\nName=" + std::string(component) + "\nGrid=" + std::to_string(x) + "," + std::to_string(y) +
           "\n\n[Attr]\nONV=8,-12,PART," + name + "\nStyle=8192\n\n" + attributes;
  };
  const auto attribute = [](int y, const char* name, const char* value) {
    return "[Attr]\nONV=8," + std::to_string(y) + "," + name + "," + value + "\nStyle=8192\n\n";
  };
  const auto wire = [](int x1, int y1, int x2, int y2) {
    return "[Wire]\nGrids=" + std::to_string(x1) + "," + std::to_string(y1) + "," + std::to_string(x2) + "," +
           std::to_string(y2) + "\n\n";
  };
  const auto label = [](const char* name, int x, int y) {
    return "[Grid Text]\nText=\"" + std::string(name) + "\"\nGrid=" + std::to_string(x) + "," + std::to_string(y) +
           "\n\n";
  };
  std::string text =
      "[Main]\nFileType=CIR\nVersion=8.01\n\n"
      "[shapedef]\nName=QV Box\nRectangle=0,0,48,48\n\n"
      "[shapedef]\nName=QV Stub\nLine=0,0,0,8\n\n"
      "[compdef]\nName=QV Rom\nDefinition=\nShape=QV Box\nMask=4096\nData1=2\nData2=1\nPinCnt=3\n"
      "Pin=\"A0\",0,0\nPin=\"A1\",0,4\nPin=\"D0\",6,0\n\n"
      "[compdef]\nName=QV Up\nDefinition=PULLUP\nShape=QV Stub\nMask=4096\nPinCnt=1\nPin=\"Pin1\",0,0\n\n"
      "[compdef]\nName=QV Stim\nDefinition=STIM\nShape=QV Stub\nMask=4096\nData2=1\nPinCnt=1\nPin=\"Pin1\",0,0\n\n";
  text += part("QV Stim", 4, 10, "U1",
               attribute(0, "FORMAT", "1") + attribute(12, "COMMAND", "0NS 0 10NS 1 20NS 0") +
                   attribute(24, "I/O MODEL", "IO_ROMTEST"));
  text += part("QV Up", 4, 14, "U2", attribute(0, "I/O MODEL", "IO_ROMTEST"));
  text += part("QV Rom", 10, 10, "U3", attribute(0, "TIMING MODEL", "ROM_PLAIN") + attribute(12, "I/O MODEL", "IO_ROMTEST"));
  text += part("QV Up", 20, 10, "U4", attribute(0, "I/O MODEL", "IO_ROMTEST"));
  text += wire(4, 10, 10, 10) + wire(4, 14, 10, 14) + wire(16, 10, 20, 10);
  text += label("A0", 4, 10) + label("A1", 4, 14) + label("D0", 16, 10);
  text += "[Grid Text]\nText=\".MODEL ROM_PLAIN UROM\"\nGrid=4,24\n\n"
          "[Grid Text]\nText=\".MODEL IO_ROMTEST UIO\"\nGrid=4,28\n\n"
          "[Limits]\nAnalysis=Transient\nTRange=30n\nTStep=0\nNPts=31\nTemp=27\nOPT=64\nStateVar=Zero\n"
          "RunOption=Normal\nTemperature Type=Linear\n\n";
  int alias = 1;
  for (const char* node : {"A0", "A1", "D0"})
    text += "[WaveForm]\nAnalysis=Transient\nPlt=1\nAliasID=" + std::to_string(alias++) + "\nXExp=T\nYExp=D(" + node +
            ")\nXRng=Auto\nYRng=Auto\nOptions=OUTPUT,LINEARX,LINEARY\n\n";
  return text + "[Page]\nIndex=0\nName=Main\nScale 3=0.5\n\n[Page]\nIndex=1\nType=Text\nName=Text\n";
}

TEST(MemoryTransferGateProgram, DrawnRomNeverDrivesItsOutput) {
  TempHome home;
  const std::filesystem::path circuit = home.path() / "rom.cir";
  std::ofstream(circuit) << RomSchematic();
  const ProgramRun run = RunProgram(circuit, "/T");
  ASSERT_EQ(run.exitStatus, 0) << run.messages << run.output;
  const HeadedDigitalTable table = HeadedDigitalRows(run.output);
  ASSERT_EQ(table.columns.size(), 3u) << run.output;
  ASSERT_GT(table.rows.size(), 10u) << run.output;
  for (const auto& [seconds, states] : table.rows) {
    const double time = seconds * 1e9;  // ns
    if (time < 0.5 || (time > 9.5 && time < 10.5) || (time > 19.5 && time < 20.5)) continue;
    const char a0 = time > 10 && time < 20 ? '1' : '0';
    EXPECT_EQ(states, std::string(1, a0) + "11") << time << "\n" << run.output;
  }
}

}  // namespace
}  // namespace qv::test
