// Package models in .pkg files: keywords, [Pin Numbers] in the simple and the sectioned
// form, R/L/C sections with forks, the checks when the model ends; the matrices.
#include <gtest/gtest.h>

#include "tests/translate/ibis_message_cases.h"
#include "translate/ibis/ibis_common.h"
#include "translate/ibis/ibis_root.h"

namespace qv::test {
namespace {

using namespace qv::ibis;

// A package model P with its name, manufacturer, OEM and description (lines 1 to 7);
// the body starts on line 8.
std::string Pkg(const std::string& body, const std::string& version = "3.2") {
  // The body has to end with a line break, or [End] would be glued to its last line. Adding or
  // removing a keyword in this preamble moves the body and with it the position in each expected
  // message of the cases built on it.
  return "[IBIS Ver] " + version + "\n[File Name] part.pkg\n[File Rev] 1\n[Define Package Model] P\n[Manufacturer] M\n"
         "[OEM] O\n[Description] D\n" + body + "[End]\n";
}

// The tail of a package without sections whose matrices are fine (two pins).
const std::string kMatrices = "[Model Data]\n[Inductance Matrix] Full_matrix\n[Row] 1\n1n 0.1n\n[Row] 2\n1n\n"
                              "[Capacitance Matrix] Full_matrix\n[Row] 1\n1p 0.1p\n[Row] 2\n1p\n[End Model Data]\n"
                              "[End Package Model]\n";

// Each entry must appear exactly once in the log, so a missing message and a repeated one both
// fail. Messages that a case does not list are tolerated, which lets a short body leave out
// required keywords without naming each complaint that follows.
void RunPackageCases(const std::vector<MessageCase>& cases) {
  for (const MessageCase& c : cases) {
    // Names the case in each failure reported from this pass of the loop, as the expectation
    // itself is shared by them all.
    SCOPED_TRACE(c.name);
    IbisFolder folder;
    // The file is always called part.pkg, the name that the texts give in their [File Name]
    // keyword.
    const std::string log = IbisParseLog(folder.Write("part.pkg", c.text), kIbisFilePkg);
    for (const std::string& entry : c.entries) EXPECT_EQ(CountLines(log, entry), 1) << entry << "\nin\n" << log;
  }
}

// The whole log is compared, so any additional warning fails here, unlike in the table-driven
// cases. Two pins are declared because kMatrices has two rows: in the full form row 1 gives two
// values and row 2 only one, since the lower triangle is left out.
TEST(IbisPackageModel, CleanPackage) {
  IbisFolder folder;
  EXPECT_EQ(IbisParseLog(folder.Write("part.pkg", Pkg("[Number of Pins] 2\n[Pin Numbers]\n1\n2\n" + kMatrices)), kIbisFilePkg),
            "QVIBIS V1.0\nErrors  : 0\n\nFile Passed\n");
}

// A 0 in E or W stands for a message tied to no line, such as the checks made once the model has
// ended; the others carry the position of the keyword or data at fault.
TEST(IbisPackageModel, KeywordsAndPins) {
  // For [Number of Pins], a blank, abc and 0 are refused and leave the count unset; 4x is taken
  // with a warning, so only the 2 after it is a duplicate. Among the simple pins, the first 1 is
  // lost because no count is known yet. With a count of 3, the names 123456, 2 and the repeated 2
  // use up the places, so the following 3 is one too many: a duplicate still takes a place.
  RunPackageCases({
      {"keyword outside a package", "[IBIS Ver] 3.2\n[File Name] part.pkg\n[File Rev] 1\n[Pin Numbers]\n[End]\n",
       {E(4, "Orphan Package Model keyword.")}},
      {"text keywords", Pkg("[OEM] again\n[Description] " + std::string(61, 'd') + "\n"),
       {E(8, "Duplicate 'OEM' keyword."), E(9, "Duplicate 'Description' keyword.")}},
      {"flag keywords", Pkg("[Number of Pins] 1\n[Pin Numbers] x\n[Pin Numbers]\n"),
       {E(9, "Extraneous data on 'Pin_Numbers' line."), E(10, "Duplicate 'Pin_Numbers' keyword found.")}},
      {"number of pins", Pkg("[Number of Pins]\n[Number of Pins] abc\n[Number of Pins] 0\n[Number of Pins] 4x\n"
                             "[Number of Pins] 2\n"),
       {E(8, "Blank Number_of_Pins value."), E(9, "Bad Number_of_Pins value."), E(10, "Number_of_Pins = 0."),
        W(11, "Suspicious Number_of_Pins value."), E(12, "Duplicate Number_of_Pins keyword.")}},
      {"number of sections", Pkg("[Number of Pins] 2\n[Pin Numbers]\n1\n[Number of Sections]\n[Number of Sections] -1\n"
                                 "[Number of Sections] 0\n[Number of Sections] 3x\n[Number of Sections] 1\n"),
       {E(11, "Blank Number_of_Sections value."), E(12, "Number of Sections should be specified before Pin Numbers"),
        E(12, "Bad Number_of_Sections value."), E(13, "Number_of_Sections = 0."),
        W(14, "Suspicious Number_of_Sections value."), E(15, "Duplicate Number_of_Sections keyword.")}},
      {"simple pins", Pkg("[Pin Numbers]\n1\n[Number of Pins] 3\n[Pin Numbers]\n123456\n2\n2\n3\n"),
       {E(9, "Number of Pins is zero, unable to add Pin Number."),
        E(12, "Pin Numbers name string too long. will be truncated."), E(14, "Duplicate Pin <2>."),
        E(15, "More Pin Numbers names than Number of pins.")}},
      {"an empty package model", "[IBIS Ver] 3.2\n[File Name] part.pkg\n[File Rev] 1\n[Define Package Model]\n[End]\n",
       {E(4, "Zero length value for keyword 'Define Package Model'."),
        E(0, "Package Model keyword 'Define_Package_Model' not found or blank."),
        E(0, "Keyword 'Manufacturer' not found or blank for Package Model ''."),
        E(0, "OEM keyword not found for Package Model ''."), E(0, "Description keyword not found for Package Model ''."),
        E(0, "Number_of_Pins keyword not found or value bad for Package Model ''."),
        E(0, "Required keyword Pin_Numbers not found."), E(0, "Required Model_Data keyword not found for package ."),
        E(0, "Inductance matrix not found for Package Model ''."),
        E(0, "Capacitance matrix not found for Package Model ''."),
        E(0, "Required End_Model_Data keyword not found for package ."),
        E(0, "Required End_Package_Model keyword not found.")}},
      {"pins not all named", Pkg("[Number of Pins] 3\n[Pin Numbers]\n1\n2\n"),
       {E(0, "Number of Pins <3> not the same as count of Pin Numbers names found <2>.")}},
      {"no pin names", Pkg("[Number of Pins] 3\n[Pin Numbers]\n"), {E(0, "No Pin Numbers names found.")}},
  });
}

TEST(IbisPackageModel, Sections) {
  const std::string head = "[Number of Sections] 2\n[Number of Pins] 4\n[Pin Numbers]\n";  // lines 8-10
  // Forks nest at most one deep, yet a nested Fork is still counted after its error: two Fork
  // lines take two Endfork lines, and only the third Endfork is reported as having no fork. Len
  // has to come before L and C, and a nonzero Len needs both, so Len=0.5 with only R fails. Words
  // such as a=b or a bare Len are still taken as pin names, with a warning. Sections and matrices
  // exclude each other, which kMatrices is reused to show.
  RunPackageCases({
      {"too many sections", Pkg(head + "1 Len=1 L=1n C=1p / Len=1 L=1n C=1p / Len=1 L=1n C=1p /\n[End Package Model]\n"),
       {E(0, "Pin '1' has 3 sections. This is greater than the Number of Sections 2 specified")}},
      {"section problems", Pkg(head + "1\nLen = 1 L=1n C=1p /\n2 L=1n C=1p /\n3 Len=0.5 R=1 /\n4 Len=1 L=1n L=2n C=-1p /\n"),
       {E(12, "Detected the start of an orphan R/L/C section"), E(13, "Len should be specified before L"),
        E(13, "Len should be specified before C"), E(14, " L and C must be specified when Len != 0"),
        E(15, "Duplicate L sub param in R/L/C section"), E(15, "C should not be less than zero")}},
      {"forks", Pkg(head + "Fork\n1\nFork\nFork\nLen=0 L=0 C=0 /\nEndfork\nEndfork\nEndfork\n2 /\nFork\n3\nFork\n"),
       {E(11, "Detected the start of an orphan 'Fork'"), E(14, "Cannot Nest Forks"),
        E(18, "Endfork found without enclosing Fork"), E(19, "Empty R/L/C section found"),
        E(21, "A new Pin 3 has been defined before terminating a previous Fork with the corresponding Endfork"),
        E(0, "Some Fork sub parameters were not terminated with Endfork")}},
      {"empty fork", Pkg(head + "1 Len=0 L=0 C=0 /\nFork\nEndfork\n"), {E(13, "Empty Fork/Endfork found")}},
      {"pin name warnings", Pkg(head + "a=b\nc/d\nLen\nFork2 Len=1 L=1n C=1p\n"),
       {W(11, "Found a Pin Name 'a=b' containing '='. Possible syntax error"),
        W(12, "Found a Pin Name 'c/d' containing '/'. Possible syntax error"),
        W(13, "Found a Pin Name 'Len'. Possible syntax error"),
        E(14, "Premature end of R/L/C section. Trailing '/' missing")}},
      {"matrices with sections", Pkg(head + "1\n2\n3\n4\n" + kMatrices),
       {E(0, "Model_Data cannot be specified when Number_Of_Sections is specified for package P."),
        E(0, "Inductance_Matrix cannot be specified when Number_Of_Sections is specified for Package Model P."),
        E(0, "End_Model_Data cannot be specified when Number_Of_Sections is specified for package P.")}},
  });
  // A pin line with a section, a fork of two sections, and a section after it.
  IbisFolder folder;
  // Only one of the four declared pins is named, so this text is not a complete package; the log
  // is ignored and just the structure built for the pin is examined.
  IbisParseLog(folder.Write("part.pkg", Pkg(head + "1 Len=1 L=1n C=1p /\nFork\nLen=0 R=1 /\nLen=0 C=1p /\nEndfork\n"
                                                  "Len=2 L=2n C=2p /\n")),
               kIbisFilePkg);
  const IBIS* root = IBIS_GetCurrent();
  ASSERT_TRUE(root && root->packageModels);
  // The size is 1 although four pins are declared: the vector follows the pins read, not [Number
  // of Pins]. It is asserted since [0] is used next.
  ASSERT_EQ(root->packageModels->pinSections.size(), 1u);
  const SectionNode* n = root->packageModels->pinSections[0].get();
  // Exact comparison with == is fine for these lengths, as 1 and 2 have exact binary forms.
  // Testing kind first keeps the section from being read on a node of another kind.
  ASSERT_TRUE(n && n->kind == kSectionRlc && *n->section->len == 1);
  n = n->next.get();
  ASSERT_TRUE(n && n->kind == kSectionFork);
  // Both sections in the branch have Len=0, so each may hold a single element, one R and the other
  // C; a nonzero length would need L and C together.
  const SectionNode* branch = n->branch.get();
  ASSERT_TRUE(branch && branch->section->r && *branch->section->r == 1);
  ASSERT_TRUE(branch->next && branch->next->section->c);
  // Endfork closes the branch here. The section with Len=2 must hang on the fork's own next
  // pointer, not at the end of the branch.
  EXPECT_FALSE(branch->next->next);
  n = n->next.get();
  ASSERT_TRUE(n && n->kind == kSectionRlc && *n->section->len == 2);
  EXPECT_FALSE(n->next);
}

TEST(IbisPackageModel, Matrices) {
  const std::string head = "[Number of Pins] 4\n[Pin Numbers]\n1\n2\n3\n4\n[Model Data]\n";  // lines 8-14
  // A correct capacitance matrix that closes the model, so that the messages under test come from
  // the text placed before it.
  const std::string tail = "[Capacitance Matrix] Full_matrix\n[Row] 1\n1 1 1 1\n[Row] 2\n1 1 1\n[Row] 3\n1 1\n[Row] 4\n1\n"
                           "[End Model Data]\n[End Package Model]\n";
  // Stops right after [Row] 4 so that each use can supply that row's data. With a bandwidth of 1 a
  // row holds its own pin and the next one; pin 4 has no next pin, so a single value ends a plain
  // band.
  const std::string banded = "[Inductance Matrix] Banded_matrix\n[Bandwidth] 1\n[Row] 1\n1 2\n[Row] 2\n1 2\n[Row] 3\n1 2\n[Row] 4\n";
  IbisFolder folder;
  // One value in row 4 is complete for a plain band, so the log must be entirely free of messages.
  EXPECT_EQ(IbisParseLog(folder.Write("part.pkg", Pkg(head + banded + "1\n" + tail)), kIbisFilePkg),
            "QVIBIS V1.0\nErrors  : 0\n\nFile Passed\n");
  // The additional value 9 couples pin 4 back to pin 1. The log is not compared here, only the
  // records.
  IbisParseLog(folder.Write("part.pkg", Pkg(head + banded + "1 9\n" + tail)), kIbisFilePkg);
  const IBIS* root = IBIS_GetCurrent();
  ASSERT_TRUE(root && root->packageModels && root->packageModels->inductanceMatrix);
  const MTX& wrapped = *root->packageModels->inductanceMatrix;
  // The file says Banded_matrix in both runs; the type changes because of the data in the last
  // row. Code that branches on the type must therefore handle the wrapped form as well, though no
  // keyword names it.
  EXPECT_EQ(wrapped.eMatrixType, kMatrixBandedWrap);
  const ROW* last = wrapped.rows.get();
  while (last->next) last = last->next.get();
  // Two columns are the pin's own value and the one that wraps round.
  EXPECT_EQ(last->uiColumnCount, 2u);
  // Entry(1) is one step on from pin 4's own value, which in the wrapped form means pin 1; it is
  // not the matrix column with that number.
  ASSERT_TRUE(last->Entry(1));
  EXPECT_EQ(*last->Entry(1), 9.0);

  // A circle of four pins allows a bandwidth of 1, since with 2 pins 1 and 3 would be coupled both
  // ways round. Short full rows are reported only when the next matrix keyword ends the matrix, so
  // three errors share one position. A refused bandwidth x still counts as given, which makes the
  // 2 after it a duplicate. Rows with a blank or unknown pin still take an index: [Row] 1 after
  // two such rows sits at index 3. The name 123456 is cut to 12345 before the lookup fails.
  RunPackageCases({
      {"wrap over the limit", Pkg(head + "[Inductance Matrix] Banded_matrix\n[Bandwidth] 2\n[Row] 1\n1 2 3\n[Row] 2\n1 2 3\n"
                                         "[Row] 3\n1 2\n[Row] 4\n1 2\n" + tail),
       {E(24, "Bandwidth for this Banded, circle-back matrix exceeds the limit of 1.")}},
      {"full rows", Pkg(head + "[Inductance Matrix] Full_matrix\n[Row] 1\n1 2 3 4 5\n[Row] 2\n1 2\n[Row] 3\n1\n[Row] 4\n"
                               "[Resistance Matrix] Full_matrix\n" + tail),
       {E(17, "More row data than allowed for this row."),
        E(23, "Expected 3 columns of Row data for [Row] 2 in Matrix ending previous to this line, found 2 columns."),
        E(23, "Expected 2 columns of Row data for [Row] 3 in Matrix ending previous to this line, found 1 column."),
        E(23, "Expected 1 columns of Row data for [Row] 4 in Matrix ending previous to this line, found 0 columns.")}},
      {"sparse rows", Pkg(head + "[Resistance Matrix] Sparse_matrix\n[Row] 1\n1 1\n2 0.1\n2 0.2\n[Row] 2\n3 0.3\n1 0.1\n4\n"
                                 "9 1\nx 1 2\n[Row] 3\n4 1\n3 y\n[Row] 4\n4 1 extra\n" + tail),
       {E(19, "Duplicate Row column index 2."), E(22, "This Row Column Index defines an entry in the lower matrix triangle."),
        E(23, "No row data."), E(24, "Unable to find Pin <9> in Package Model Pin_Number list."),
        E(25, "Unable to find Pin <x> in Package Model Pin_Number list."), E(28, "Unable to convert row data."),
        E(30, "Excessive data <extra>, only Index and Value should be specified for a Sparse_matrix."),
        E(31, "[Row] 2 must contain a self-coupled index and entry.")}},
      {"bandwidth and rows", Pkg(head + "[Resistance Matrix] Banded_matrix\n[Row] 1\n[Bandwidth] 1\n[Inductance Matrix] "
                                        "Banded_matrix\n[Bandwidth] x\n[Bandwidth] 2\n[Capacitance Matrix] Full_matrix\n"
                                        "[Bandwidth] 1\n[End Model Data]\n"),
       {E(17, "Bandwidth keyword in wrong location."), E(19, "Bad Bandwidth value."), E(20, "Multiple Bandwidth keywords."),
        E(22, "Bandwidth only allowed for Banded Matrices"),
        E(0, "The Resistance Matrix is Banded and requires the 'Bandwidth' keyword.")}},
      {"bandwidth values", Pkg(head + "[Inductance Matrix] Banded_matrix\n[Bandwidth] 2x\n[Resistance Matrix] Banded_matrix\n"
                                      "[Bandwidth] 4\n"),
       {E(16, "Suspicious Bandwidth value."), E(18, "Bandwidth <4> must be less than Number_of_Pins <4>.")}},
      {"matrix keywords", Pkg(head + "[Row] 1\n[Inductance Matrix]\n[Resistance Matrix] Diagonal\n[Row] 1\n"
                                     "[Inductance Matrix] Full_matrix\n[Capacitance Matrix] Full_matrix\n[Row]\n[Row] 123456\n"
                                     "[Row] 1\n[Row] 3\n"),
       {E(15, "Row keyword in wrong location."), E(16, "Matrix type not specified."),
        E(17, "Unknown matrix type 'Diagonal'."), E(19, "Duplicate Inductance Matrix."), E(21, "Unknown PIN NUMBER."),
        E(22, "PIN NUMBER string too long."), E(22, "Unable to find Pin <12345> in Package Model Pin_Number list."),
        E(23, "Expected Pin <1> at matrix row index 1, found at matrix row index 3.")}},
      {"rows of a full and a sparse matrix", Pkg("[Number of Pins] 2\n[Pin Numbers]\n1\n2\n[Model Data]\n[Inductance Matrix] "
                                                 "Full_matrix\n[Row] 1\n1 1\n[Row] 2\n1\n[Row] 2\n1\n[Capacitance Matrix] "
                                                 "Sparse_matrix\n[Row] 1\n1 1\n[Row] 2\n2 1\n[Row] 2\n2 1\n[End Model Data]\n"),
       {E(25, "Repeated ROW <2>."), E(25, "Expected Pin <2> at matrix row index 2, found at matrix row index 3."),
        E(27, "Expected 2 Rows, found 3 for Matrix ending previous to this line.")}},
      {"suspicious data", Pkg(head + "[Inductance Matrix] Full_matrix\n[Row] 1\n1 1 1 1m5\n" + tail),
       {W(17, "Suspicious row data.")}},
  });
}

// Package models may also stand inside a component file, where the names of several of them can
// collide.
TEST(IbisPackageModel, DuplicatesInAComponentFile) {
  // Written out rather than built with Pkg, because Pkg adds a file header and [End] of its own,
  // which would not fit in the middle of a component file.
  const std::string pkg = "[Define Package Model] P\n[Manufacturer] M\n[OEM] O\n[Description] D\n[Number of Pins] 2\n"
                          "[Pin Numbers]\n1\n2\n" + kMatrices;
  // The same definition is appended twice. Its pins 1 and 2 are also the component's pins, so the
  // text stays consistent apart from the repeated name.
  const std::string log = IbisCheckLogOfText(Ibs(kComponent + "[Pin] signal_name model_name\n1 S POWER\n2 T GND\n" + pkg + pkg));
  // Two definitions give one message, with no line attached, as the clash is a matter of the file
  // as a whole.
  EXPECT_EQ(CountLines(log, E(0, "Define_Package_Model 'P' is duplicated within the .ibs file.")), 1) << log;
}

}  // namespace
}  // namespace qv::test
