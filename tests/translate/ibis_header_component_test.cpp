// The File Header and [Component] groups: their values, closing checks and the component
// cross checks after the file.
#include <gtest/gtest.h>

#include "tests/translate/ibis_message_cases.h"
#include "translate/ibis/ibis_common.h"
#include "translate/ibis/ibis_parse.h"
#include "translate/ibis/ibis_root.h"

namespace qv::test {
namespace {

using namespace qv::ibis;

std::string Header(const std::string& fileName, const std::string& version = "3.2") {
  return "[IBIS Ver] " + version + "\n[File Name] " + fileName + "\n[File Rev] 1\n[End]\n";
}

TEST(IbisHeader, Messages) {
  RunMessageCases({
      {"upper case", Header("Test.ibs"), {E(2, "File_name 'Test.ibs' contains an upper case character 'T'.")}},
      {"two periods", Header("a.b.ibs"), {E(2, "File_name 'a.b.ibs' contains more than one period.")}},
      {"no period", Header("buffer"), {E(2, "File_name 'buffer' must contain one period.")}},
      {"blank", Header("a b.ibs"), {E(2, "File_name 'a b.ibs' contains a character ' ' that is illegal for DOS.")}},
      {"13 characters in 2.x", Header("abcdefgh1.ibs", "2.1"),
       {E(2, "File_name string 'abcdefgh1.ibs' is too long, truncating to 12 characters.")}},
      {"25 characters in 3.x", Header("abcdefghijklmnopqrstu.ibs"),
       {E(2, "File_name string 'abcdefghijklmnopqrstu.ibs' is too long, truncating to 24 characters.")}},
      {"duplicates", Ibs("[File Name] part.ibs\n[File Rev] 2\n[Date] d\n[Date] d\n[Source] s\n[Source] s\n[Notes] n\n"
                         "[Notes] n\n[Copyright] c\n[Copyright] c\n"),
       {E(4, "Duplicate File_name keyword."), E(5, "Duplicate File_Rev keyword."), E(7, "Duplicate Date keyword."),
        E(9, "Duplicate Source keyword."), E(11, "Duplicate Notes keyword."), E(13, "Duplicate Copyright keyword.")}},
      {"data after a one-line header keyword", Ibs("[Date] d\nmore\n"), {E(5, "Orphan Data Line.")}},
      {"header without [File Rev]", "[IBIS Ver] 3.2\n[File Name] part.ibs\n[Component] C\n[End]\n",
       {E(0, "Required keyword 'File_Rev' not found in file 'part.ibs'.")}},
      {"empty value", "[IBIS Ver] 3.2\n[File Name] part.ibs\n[File Rev]\n[End]\n",
       {E(3, "Zero length value for keyword 'File_Rev'.")}},
      {"reserved word", Ibs("[Date] na\n"), {E(4, "Illegal use of Reserved Word 'na'.")}},
      {"second [IBIS Ver] after [Date]", Ibs("[Date] d\n[IBIS Ver] 3.2\n[Component] C\n"),
       {E(5, "Duplicate IBIS_Ver keyword"), E(5, "Duplicate IBIS_Ver keyword."),
        E(0, "Required keyword 'File_name' not found in file 'part.ibs'."),
        E(0, "Required keyword 'File_Rev' not found in file 'part.ibs'.")}},
  });
}

TEST(IbisHeader, KeywordBeforeIbisVer) {
  // The check-log opener stops such a file at its version pre-scan; the reader alone
  // finds no File Header for the keyword and its data line.
  IbisFolder folder;
  const std::string log = IbisParseLog(folder.Write("part.ibs", "[Date] d\ntext\n" + Header("part.ibs")), kIbisFileIbs);
  EXPECT_EQ(CountLines(log, E(1, "Orphan File Header keyword.")), 1) << log;
  EXPECT_EQ(CountLines(log, E(2, "Orphan Data Line.")), 1) << log;
  const std::string opened = IbisCheckLog(folder.path() / "part.ibs");
  // The whole log is compared: after the version error there is neither a summary nor a message
  // about the keyword itself.
  EXPECT_EQ(opened, "QVIBIS V1.0\nERROR (line    1) - IBIS Version Cannot Be Determined.  Exiting.\n");
}

TEST(IbisHeader, OnlyVersionAndEnd) {
  const std::string log = IbisCheckLogOfText("[IBIS Ver] 3.2\n[End]\n");
  EXPECT_EQ(CountLines(log, E(0, "Required keyword 'File_name' not found in file 'part.ibs'.")), 1) << log;
  EXPECT_EQ(CountLines(log, E(0, "Required keyword 'File_Rev' not found in file 'part.ibs'.")), 1) << log;
  EXPECT_EQ(CountLines(log, E(0, "Required keyword 'Component' not found.")), 1) << log;
  EXPECT_NE(log.find("\nFile Failed\n"), std::string::npos) << log;
}

TEST(IbisHeader, TextsAndNamesAreKept) {
  // Text lines are joined with a newline, lose their leading blanks and get no newline at the end.
  // A second [Disclaimer] adds to the first instead of replacing it.
  IbisCheckLogOfText(Ibs("[Notes] first\nsecond\n  third\n[Disclaimer] a\n[Disclaimer] b\n"), "part.ibs");
  const IBIS* root = IBIS_GetCurrent();
  ASSERT_TRUE(root && root->header);
  EXPECT_EQ(root->header->notes, "first\nsecond\nthird");
  EXPECT_EQ(root->header->disclaimer, "a\nb");
  EXPECT_EQ(root->header->fileName, "part.ibs");
  // Just the major number of 3.2 is kept.
  EXPECT_EQ(IbisParser().version, 3);
  // An underscore, a digit and a '#' are legal in a file name, so no File_name message may appear.
  const std::string clean = IbisCheckLogOfText(Header("a_b#1.ibs"));
  EXPECT_EQ(clean.find("File_name"), std::string::npos) << clean;
}

TEST(IbisComponent, Messages) {
  // A POWER pin needs no [Model], so this table adds no complaint about a missing one.
  const std::string pin = "[Pin] signal_name model_name\n1 S POWER\n";
  RunMessageCases({
      {"blank in the name", Ibs("[Component] My Chip\n"), {W(4, "Component 'My Chip' contains a blank character.")}},
      {"reserved name", Ibs("[Component] GND\n"), {E(4, "Illegal use of Reserved Word 'GND'.")}},
      {"component keyword after a model", Ibs("[Model] m\n[Manufacturer] x\ndata\n"),
       {E(5, "Orphan Component keyword."), E(6, "Orphan data line keyword.")}},
      {"component data in 2.x", Ibs2("[Component] C\nSi_location Die\n"),
       {E(5, "Data on this line appears to be for the Component keyword, which does not allow data on subsequent lines.")}},
      {"manufacturer data", Ibs("[Component] C\n[Manufacturer] M\nmore\n"),
       {E(6, "Data on this line appears to be for the Manufacturer keyword, which does not allow data on subsequent lines.")}},
      {"package model data", Ibs("[Component] C\n[Package Model] P\nmore\n"),
       {E(6, "Data on this line appears to be for the Package Model keyword, which does not allow data on subsequent lines.")}},
      {"second manufacturer", Ibs("[Component] C\n[Manufacturer] M\n[Manufacturer] N\n"),
       {E(6, "Duplicate 'Manufacturer' keyword.")}},
      {"package keyword problems", Ibs("[Component] C\n[Package] now\n[Package]\n"),
       {E(5, "Unknown data after Package keyword."), E(6, "Duplicate Package keyword.")}},
      {"package lines", Ibs("[Component] C\n[Package]\nR_pkg 1m 2m\nX_pkg 1 1 1\nR_pkg NA 1m 2m\nR_pkg 1 1 1\n"
                            "L_pkg 1n x 1n\nC_pkg 1p 1p y\n"),
       {E(6, "Expected 4 columns in Package sub-parameter line, found 3 columns."),
        E(7, "Unknown Package subparameter."), E(8, "The typical column must be specified."),
        E(9, "Duplicate R_pkg sub-parameter."), E(10, "Invalid Minimum Value (\"x\")"),
        E(10, "The minimum column must be specified or NA."), E(11, "Invalid Maximum Value (\"y\")"),
        E(11, "The maximum column must be specified or NA.")}},
      {"package without C_pkg", Ibs("[Component] C\n[Manufacturer] M\n[Package]\nR_pkg 1m NA NA\nL_pkg 1n 1n 1n\n[Model] m\n"),
       {E(9, "Required sub-parameter C_pkg not found.")}},
      {"component without manufacturer and package", Ibs("[Component] C\n[Component] D\n" + pin),
       {E(0, "Required keyword 'Manufacturer' not defined for Component 'C'."),
        E(0, "Keyword 'Package' not defined for Component 'C'.")}},
      {"location sub-parameters",
       Ibs("[Component] C\nSi_location pin\nSi_location Die\nTiming_location\nTiming_location Pin Die\nPlace x\n"
           "Timing_location Chip\n"),
       {E(5, "Invalid Si_location (\"pin\") (try \"Pin\")"), E(6, "Si_location Already Defined For Component 'C'"),
        E(7, "'Timing_location' Subparameter Missing Setting"), E(8, "Timing_location Already Defined For Component 'C'"),
        E(8, "Incorrect Number of Line Items (3) For Timing_location: Expecting 2"),
        E(9, "Unknown Line after Component Description"), E(10, "Invalid Timing_location (\"Chip\")")}},
      {"component without pins", Ibs(kComponent), {E(0, "Unable to find Pin keyword data for Component 'C'.")}},
      {"package model nowhere", Ibs(kComponent + "[Package Model] PM\n" + pin),
       {E(0, "Unable to find Package Model 'PM' for Component 'C'")}},
  });
}

TEST(IbisComponent, DuplicatesAreReportedPerPair) {
  // The component is complete, so it can be repeated as a block with nothing but its name in
  // conflict.
  const std::string one = "[Component] C\n[Manufacturer] M\n[Package]\nR_pkg 1 1 1\nL_pkg 1n 1n 1n\nC_pkg 1p 1p 1p\n"
                          "[Pin] signal_name model_name\n1 S POWER\n";
  const std::string two = IbisCheckLogOfText(Ibs(one + one));
  EXPECT_EQ(CountLines(two, E(0, "Component 'C' is duplicated within the .ibs file.")), 1) << two;
  const std::string three = IbisCheckLogOfText(Ibs(one + one + one));
  // Three equal components form three pairs, 3 * 2 / 2, and each pair is reported; two form one.
  EXPECT_EQ(CountLines(three, E(0, "Component 'C' is duplicated within the .ibs file.")), 3) << three;
}

TEST(IbisComponent, LocationsAreKept) {
  IbisCheckLogOfText(Ibs("[Component] C\nSi_location Die\nTiming_location Pin\n"));
  const IBIS* root = IBIS_GetCurrent();
  ASSERT_TRUE(root && root->components);
  // The two settings are stored as codes in separate fields, Die as 2 and Pin as 3, so neither may
  // disturb the other.
  EXPECT_EQ(root->components->siLocation, 2);
  EXPECT_EQ(root->components->timingLocation, 3);
}

TEST(IbisComponent, PackageModelFromAPkgFileBesideIt) {
  // The component names QFN4; the package model is in another file of the folder, which
  // is read because its definition begins with that name. A second file whose definition
  // begins otherwise is not read (its error would show).
  IbisFolder folder;
  // The matrices are given from the diagonal on: for two pins, row 1 holds two values and row 2
  // the one that remains. The definition is complete, since an error in this file would show in
  // the log compared below.
  folder.Write("pkgs.pkg", "[IBIS Ver] 3.2\n[File Name] pkgs.pkg\n[File Rev] 1\n[Define Package Model] QFN4\n"
                           "[Manufacturer] M\n[OEM] O\n[Description] D\n[Number of Pins] 2\n[Pin Numbers]\n1\n2\n"
                           "[Model Data]\n[Inductance Matrix] Full_matrix\n[Row] 1\n1n 0.1n\n[Row] 2\n1n\n"
                           "[Capacitance Matrix] Full_matrix\n[Row] 1\n1p 0.1p\n[Row] 2\n1p\n[End Model Data]\n"
                           "[End Package Model]\n[End]\n");
  folder.Write("other.pkg", "[IBIS Ver] 3.2\n[File Name] other.pkg\n[File Rev] 1\n[Define Package Model] SOIC\n"
                            "[Date] early\n[End]\n");
  // The .pkg files have to be on disk before this call, because the search of the folder takes
  // place while part.ibs is being checked.
  const std::string log = IbisCheckLog(
      folder.Write("part.ibs", Ibs(kComponent + "[Package Model] QFN4\n[Pin] signal_name model_name\n1 A POWER\n"
                                                "2 B GND\n")));
  // Comparing the whole log shows that the package model was found and that other.pkg was left
  // alone. The summary of a run without findings has no lines for bugs or warnings, just the error
  // count.
  EXPECT_EQ(log, "QVIBIS V1.0\nErrors  : 0\n\nFile Passed\n");
  const IBIS* root = IBIS_GetCurrent();
  ASSERT_TRUE(root && root->packageModels);
  EXPECT_EQ(root->packageModels->name, "QFN4");
  // A null next shows that one package model was taken in and that SOIC did not join the list.
  EXPECT_FALSE(root->packageModels->next);
}

}  // namespace
}  // namespace qv::test
