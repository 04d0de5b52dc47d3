// Electrical board descriptions: keywords, pin list, paths with forks, the reference
// designator map, the checks when a board ends and after the file, and the reading of the
// files a board refers to.
#include <gtest/gtest.h>

#include "tests/translate/ibis_message_cases.h"
#include "translate/ibis/ibis_common.h"
#include "translate/ibis/ibis_root.h"

namespace qv::test {
namespace {

using namespace qv::ibis;

// A board B (line 4); its body starts on line 5.
std::string Ebd(const std::string& body) {
  return "[IBIS Ver] 3.2\n[File Name] board.ebd\n[File Rev] 1\n[Begin Board Description] B\n" + body + "[End]\n";
}

// The board's manufacturer, two pins and the map (lines 5 to 9); paths start on line 10.
const std::string kBoard = "[Manufacturer] M\n[Number Of Pins] 2\n[Pin List] signal_name\nA1 DQ0\nA2 GND\n";

// Both pins use the reserved names POWER and GND, so the file needs no [Model] to pass. Maps refer
// to it as chip.ibs CHIP, and only pins 1 and 2 exist there.
const std::string kChip = "[IBIS Ver] 3.2\n[File Name] chip.ibs\n[File Rev] 1\n[Component] CHIP\n[Manufacturer] M\n[Package]\n"
                          "R_pkg 1 1 1\nL_pkg 1n 1n 1n\nC_pkg 1p 1p 1p\n[Pin] signal_name model_name\n1 S POWER\n2 T GND\n[End]\n";

// Parses each case as board.ebd in a folder of its own, with chip.ibs beside it so that maps can
// refer to it. Only the listed entries are looked at, so a case may provoke other findings without
// failing, and leaving a line out of a case does not prove its absence.
void RunBoardCases(const std::vector<MessageCase>& cases) {
  for (const MessageCase& c : cases) {
    SCOPED_TRACE(c.name);
    IbisFolder folder;
    folder.Write("chip.ibs", kChip);
    const std::string log = IbisParseLog(folder.Write("board.ebd", c.text), kIbisFileEbd);
    // Exactly one match is required, which catches a finding reported twice as well as one that is
    // lost.
    for (const std::string& entry : c.entries) EXPECT_EQ(CountLines(log, entry), 1) << entry << "\nin\n" << log;
  }
}

// Checks the log first and then the structure that parsing leaves behind. Path items form a list
// in the order of the text, and a fork carries its side branch in a list of its own.
TEST(IbisBoard, CleanBoardAndItsPaths) {
  // A1 runs through a segment to U1 pin 1; a fork from it reaches U1 pin 2; A2 is a
  // ground pin and needs no path. The chip file is read (its own summary comes first).
  IbisFolder folder;
  folder.Write("chip.ibs", kChip);
  const std::string log = IbisParseLog(
      folder.Write("board.ebd", Ebd(kBoard + "[Path Description] P1\nPin A1 Len=0 L=1n C=1p /\nFork\nLen=1 L=1n C=1p /\n"
                                             "Node U1.2\nEndfork\nNode U1.1\n[Reference Designator Map]\nU1 chip.ibs CHIP\n"
                                             "[End Board Description]\n")),
      kIbisFileEbd);
  // The banner appears once for the whole run, while the error count and verdict appear once for
  // each file read.
  EXPECT_EQ(log, "QVIBIS V1.0\nErrors  : 0\n\nFile Passed\nErrors  : 0\n\nFile Passed\n");
  // The nested read leaves its own root at the head: the board is in the next one.
  const IBIS* root = IBIS_GetCurrent();
  // Components at the head and boards in the next root confirm which file each root belongs to.
  // ASSERT ends the test here, before the dereference below, if either is missing.
  ASSERT_TRUE(root && root->components && root->next && root->next->boards);
  const EBDMDL& board = *root->next->boards;
  ASSERT_TRUE(board.paths && !board.paths->next);
  // The elements stay owned by the path; e only walks along them, so the root must remain in place
  // until the last check.
  const PathElement* e = board.paths->first.get();
  ASSERT_TRUE(e && e->kind == kPathPin && e->pinName == "A1");
  e = e->next.get();
  // A segment with Len=0 is still kept as an element, and its L=1n is stored in henries.
  ASSERT_TRUE(e && e->kind == kPathSegment && e->section->l && *e->section->l == 1e-9);
  e = e->next.get();
  // The items between Fork and Endfork hang from branch, while next goes on with what follows
  // Endfork.
  ASSERT_TRUE(e && e->kind == kPathFork && e->branch);
  EXPECT_EQ(e->branch->kind, kPathSegment);
  ASSERT_TRUE(e->branch->next && e->branch->next->kind == kPathNode);
  // U1.2 is split at the period into designator U1 and pin 2.
  EXPECT_EQ(e->branch->next->pinName, "2");
  e = e->next.get();
  ASSERT_TRUE(e && e->kind == kPathNode && e->designator == "U1" && e->pinName == "1");
  // Endfork adds no element: after the pin, the segment, the fork and the node the main list ends.
  EXPECT_FALSE(e->next);
}

// Line numbers start at 5 for the body, or at 10 where kBoard comes first. A duplicate finding
// needs an earlier keyword in the same board, which is why the header case opens boards C and D to
// try further faulty [Pin List] lines without it.
TEST(IbisBoard, KeywordsPinListAndMap) {
  RunBoardCases({
      {"keyword before a board", "[IBIS Ver] 3.2\n[File Name] board.ebd\n[File Rev] 1\n[Pin List] signal_name\n[End]\n",
       {E(4, "Orphan Electrical Board Description keyword.")}},
      {"number of pins", Ebd("[Number Of Pins]\n[Number Of Pins] x\n[Number Of Pins] 0\n[Number Of Pins] 2y\n[Number Of Pins] 3\n"),
       {E(5, "Blank Number_of_Pins value."), E(6, "Duplicate [Number of Pins] keyword"), E(6, "Bad Number_of_Pins value."),
        E(7, "Number_of_Pins = 0."), W(8, "Suspicious Number_of_Pins value."), E(9, "Duplicate Number_of_Pins keyword.")}},
      {"pin list header", Ebd("[Pin List]\n[Pin List] x\n[Begin Board Description] C\n[Pin List] signal\n"
                              "[Begin Board Description] D\n[Pin List] signal_name more\n"),
       {E(5, "Unable to find 'signal_name' after [Pin List] keyword."), E(6, "Duplicate [Pin List] keyword found."),
        E(8, "'signal_name' column header not found."), E(10, "Unrecognized data after 'signal_name'")}},
      {"pin list rows", Ebd("[Pin List] signal_name\nA1 S\n[Number Of Pins] 5\n[Pin List] signal_name\nA123456789 S\nA1 S\n"
                            "A1\nA4 " + std::string(21, 's') + " extra\nA5 S\nA6 S\n"),
       {E(6, "Number of Pins is zero, unable to add Pin Number."), E(9, "Pin name string too long. will be truncated."),
        E(11, "Duplicate Pin <A1>."), E(11, "No signal_name found"), E(12, "signal_name too long. will be truncated."),
        E(12, "Unexpected data after signal_name."), E(14, "More Pin Numbers names than Number of pins.")}},
      {"map rows", Ebd(kBoard + "[Reference Designator Map] x\nU1\nU1 chip.ibs\nU123456789012 chip.ibs C\nU3 Chip.IBS C\n"
                                "U4 a.b.ibs C\nU5 noext C\nU6 " + std::string(25, 'f') + ".ibs C\nU7 chip.ibs " +
                                std::string(41, 'c') + "\n[Reference Designator Map]\n"),
       {E(10, "Extraneous data on 'Reference_Designator_Map' line."), E(11, "No file name found"),
        E(12, "Duplicate Reference Designator 'U1'"), E(12, "No Component name found"),
        E(13, "Reference Designator name 'U123456789012' too long. Will be truncated"),
        E(14, "Unknown file extension'.IBS'. Should be '.ibs' or '.ebd'"),
        E(14, "File_name 'Chip.IBS' contains an upper case character 'C'."),
        E(15, "File_name 'a.b.ibs' contains more than one period."),
        E(16, "Invalid file name 'noext'. It has no extension"),
        E(17, "File name '" + std::string(25, 'f') + ".ibs' too long. Will be truncated"),
        E(18, "Component name '" + std::string(41, 'c') + "' too long. Will be truncated"),
        E(19, "Duplicate 'Reference_Designator_Map' keyword found.")}},
  });
}

// Path items are only valid after a Pin has started the path, so the first case puts each of them
// before one. The later cases begin each line with Pin A1, which gives every fault its own line
// number.
TEST(IbisBoard, Paths) {
  RunBoardCases({
      {"items without a start", Ebd(kBoard + "[Path Description] P\nLen=1 L=1n C=1p /\nNode U1.1\nNC\nFork\nEndfork\nPin\n"),
       {E(11, "Detected the start of an orphan R/L/C section"), E(12, "Detected an orphan 'Node' sub param"),
        E(13, "Detected the start of an orphan 'NC'"), E(14, "Detected the start of an orphan 'Fork'"),
        E(15, "Detected the start of an orphan 'Endfork'"), E(16, "No Pin Name found after Pin sub param")}},
      {"items after a pin", Ebd(kBoard + "[Path Description] P\nPin A1 Node\nPin A1 Endfork\nPin A1 Fork Endfork\n"
                                         "Pin A1 = /\nPin A1 Wire\nPin A1 Node U1\nPin A1 Node U123456789012.123456789\n"),
       {E(11, "No ref_designatior.pin found after Node sub param"), E(12, "Endfork found without enclosing Fork"),
        E(13, "Empty Fork/Endfork found"), E(14, "Unexpected '=' found"), E(14, "Unexpected '/' found"),
        E(15, "Unknown token found: 'Wire'"), E(16, "Invalid Node specified. Missing '.'"),
        E(17, "Node Reference designator string too long. will be truncated."),
        E(17, "Node Pin name string too long. will be truncated.")}},
      {"names that look like syntax", Ebd(kBoard + "[Path Description] P\nPin Len\nPin A1 Node R.1\nPin x=y\n"),
       {W(11, "Found a Pin Name 'Len'. Possible syntax error"), W(12, "Found a Node 'R'. Possible syntax error"),
        E(13, "Unexpected '=' found")}},
      {"forks left open", Ebd(kBoard + "[Path Description] P\nPin A1 Fork\n[Path Description] Q\nPin A1 Fork\n"),
       {E(12, "Detected previous unterminated Forks"), E(14, "Detected previous unterminated Forks")}},
  });
}

TEST(IbisBoard, ChecksWhenTheBoardEnds) {
  // In the second case five pins are declared but four listed. A1 starts both P and Q, hence 2
  // times; A3 counts as a supply pin through its signal POWER1, so the name need not be exactly
  // POWER; in Q a node follows NC, which has to end its branch; S is empty; and T uses a pin and a
  // designator that nothing defines. The third case turns the rule for pins around: signal pin A1
  // is on no path and ground pin A2 is on one.
  RunBoardCases({
      {"empty board", "[IBIS Ver] 3.2\n[File Name] board.ebd\n[File Rev] 1\n[Begin Board Description]\n[End]\n",
       {E(0, "Ebd Model keyword 'Begin_Board_Description' not found or blank."),
        E(0, "Keyword 'Manufacturer' not found or blank for Ebd Model ''."),
        E(0, "Number_of_Pins keyword not found or value bad for Ebd Model ''."), E(0, "Required keyword Pin_List not found."),
        E(0, "EBD Model '' has no paths defined"), E(0, "Required End_Board_Description keyword not found.")}},
      {"pins on the paths",
       Ebd("[Manufacturer] M\n[Number Of Pins] 5\n[Pin List] signal_name\nA1 DQ0\nA2 GND\nA3 POWER1\nA4 NC\n"
           "[Path Description] P\nPin A1 Node U1.1\n[Path Description] Q\nPin A1 NC Node U1.2\n[Path Description] R\n"
           "Pin A3 Node U1.1\n[Path Description] S\n[Path Description] T\nPin Z9 Node U9.1\n"
           "[Reference Designator Map]\nU1 chip.ibs CHIP\n"),
       {E(0, "Pin 'A1' was referenced 2 times on Electrical Paths"),
        E(0, "Pin 'A3' was referenced on Electrical Paths but is implicitly connected to a power or a gnd plane"),
        E(0, "Number of Pins <5> not the same as count of Pin Numbers names found <4>."),
        E(0, "Path Q or a branch does not terminate after NC"), E(0, "Path Descriptor 'S' has no segments"),
        E(0, "Pin 'Z9' used in Path 'T' not defined"), E(0, "Reference Designator 'U9' used in Path 'T' not defined")}},
      {"pin on no path", Ebd(kBoard + "[Path Description] P\nPin A2 Node U1.1\n[Reference Designator Map]\nU1 chip.ibs CHIP\n"),
       {E(0, "Pin 'A1' was not referenced on any Electrical Path"),
        E(0, "Pin 'A2' was referenced on Electrical Paths but is implicitly connected to a power or a gnd plane")}},
      {"no pin rows", Ebd("[Manufacturer] M\n[Number Of Pins] 2\n[Pin List] signal_name\n"),
       {E(0, "No Pin Numbers names found.")}},
  });
}

// Covers what can only be settled once the boards of the file are known: duplicate board names,
// and whether the component and pin behind each designator exist.
TEST(IbisBoard, ReferencesAfterTheFile) {
  // Gives the map two designators to resolve, U1 with pin 1 and U2 with pin 3, so that one board
  // can hold two different faults.
  const std::string path = "[Path Description] P\nPin A1 Node U1.1\nPin A2 Node U2.3\n";
  // A map may point into its own file. Board B naming itself is an error, but X2 may use B, and
  // then only pin 9 is wrong because B has just A1 and A2. In the component file, 123456 is
  // rejected for its length and 7 because CHIP has only pins 1 and 2. A file that does not exist
  // gives the same message as a component missing from a file that does.
  RunBoardCases({
      {"board named twice", Ebd(kBoard + "[Begin Board Description] B\n"), {E(0, "Board Description 'B' is duplicated within the .ebd file.")}},
      {"references into this file",
       Ebd(kBoard + path + "[Reference Designator Map]\nU1 board.ebd B\nU2 board.ebd X\n[Begin Board Description] X2\n" +
           kBoard + "[Path Description] P\nPin A1 Node U1.9\n[Reference Designator Map]\nU1 board.ebd B\n"),
       {E(0, "Reference Designator 'U1' refers to the Component 'B' itself being defined"),
        E(0, "Component 'X' not found in file 'board.ebd'"), E(0, "Pin '9' not found on Component 'B' in file 'board.ebd'")}},
      {"references into a component file",
       Ebd(kBoard + path + "[Reference Designator Map]\nU1 chip.ibs CHIP\nU2 chip.ibs NONE\n[Begin Board Description] B3\n" +
           kBoard + "[Path Description] P\nPin A1 Node U1.123456\nPin A2 Node U1.7\n[Reference Designator Map]\n"
                    "U1 chip.ibs CHIP\n"),
       {E(0, "Component 'NONE' not found in file 'chip.ibs'"),
        E(0, "Length of Pin '123456' referenced for Component 'CHIP' is too long"),
        E(0, "Pin '7' not found on Component 'CHIP' in file 'chip.ibs'")}},
      {"a referenced file that is missing", Ebd(kBoard + path + "[Reference Designator Map]\nU1 gone.ibs CHIP\n"),
       {E(0, "Component 'CHIP' not found in file 'gone.ibs'")}},
  });
}

TEST(IbisBoard, ReferencedBoardsAreNotFollowedFurther) {
  // board.ebd uses sub.ebd, which uses board.ebd again: the recursion is reported and
  // sub.ebd's own references are not read.
  IbisFolder folder;
  // This board is complete in itself, with its manufacturer, one listed pin on a path and both end
  // keywords, so that its map entry back to board B is what the test turns on.
  folder.Write("sub.ebd", "[IBIS Ver] 3.2\n[File Name] sub.ebd\n[File Rev] 1\n[Begin Board Description] S\n[Manufacturer] M\n"
                          "[Number Of Pins] 1\n[Pin List] signal_name\nX1 D\n[Path Description] P\nPin X1 Node V1.A1\n"
                          "[Reference Designator Map]\nV1 board.ebd B\n[End Board Description]\n[End]\n");
  // U1.X1 names a board and a pin that do exist in sub.ebd, so the reference itself resolves and
  // does not add a finding of its own.
  const std::string log = IbisParseLog(
      folder.Write("board.ebd", Ebd(kBoard + "[Path Description] P\nPin A1 Node U1.X1\n[Reference Designator Map]\n"
                                             "U1 sub.ebd S\n[End Board Description]\n")),
      kIbisFileEbd);
  // The message gives the nested file with its folder but the calling file by bare name, so the
  // expected text has to be built from the folder of this run.
  const std::string sub = (folder.path() / "sub.ebd").string();
  EXPECT_EQ(CountLines(log, E(0, "Ebd file '" + sub + "' recursively references the component B in the calling Ebd file "
                                  "'board.ebd'")),
            1)
      << log;
  // The finding comes before the nested read's summary; both summaries fail.
  EXPECT_EQ(CountLines(log, "File Failed"), 2) << log;
}

}  // namespace
}  // namespace qv::test
