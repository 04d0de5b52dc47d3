// The pin tables of a component: [Pin], [Pin Mapping], [Diff Pin], [Series Pin Mapping]
// and [Series Switch Groups], and their checks after the file.
#include <gtest/gtest.h>

#include "tests/translate/ibis_message_cases.h"
#include "translate/ibis/ibis_root.h"

namespace qv::test {
namespace {

using namespace qv::ibis;

// A model of type Input that passes its own checks.
const std::string kInputModel = "[Model] m\nModel_type Input\nVinl = 0.8\nVinh = 2\nC_comp 1p 1p 1p\n[Voltage Range] 3 3 3\n";

TEST(IbisPins, PinTableMessages) {
  // The pin name counts as a column, so [Pin] signal_name alone makes 2. A faulty row is still
  // entered: pin 2 with six columns under a three-column header is reported, and the later row for
  // 2 is then a duplicate. 1.0m5 earns only a warning because it starts with a number and a scale,
  // whereas x has no number and is an error. Power2 is reported as undefined, so a reserved model
  // name has to match as a whole and not as a prefix.
  RunMessageCases({
      {"pin header problems",
       Ibs(kComponent + "[Pin]\n1 S POWER\n[Pin] signal_name model_name\n"),
       {E(10, "Unable to find column headers after Pin keyword."), E(12, "Duplicate Pin keyword found.")}},
      {"two header words", Ibs(kComponent + "[Pin] signal_name\n"),
       {E(10, "Pin keyword column count must be 3 or 6, found 2 columns."),
        E(10, "'model_name' column header not found or out of order.")}},
      {"misplaced header words", Ibs(kComponent + "[Pin] signal model_name R_pin X L_pin\n"),
       {E(10, "'signal_name' column header not found or out of order."),
        E(10, "Unknown column header 'X' or out of order.")}},
      {"repeated header word", Ibs(kComponent + "[Pin] signal_name model_name R_pin R_pin L_pin\n"),
       {E(10, "Duplicate column header 'R_pin' .")}},
      {"short and wide rows",
       Ibs(kComponent + "[Pin] signal_name model_name\n1\n2 S POWER 1 1n 1p\n123456 S POWER\n2 T POWER\n"),
       {E(11, "Signal name not found."), E(11, "Model name not found."),
        E(11, "Each line of Pin data must contain either 3 or 6 columns."),
        E(12, "When using 6 columns, the headers R_pin, L_pin, and C_pin must be listed."),
        E(13, "Pin string '123456' is too long, truncating to 5 characters."), E(14, "Duplicate Pin '2'.")}},
      {"pin values", Ibs(kComponent + "[Pin] signal_name model_name R_pin L_pin C_pin\n1 S POWER x NA 2p\n2 T GND 1.0m5 NA NA\n"),
       {E(11, "Invalid R_pin Value (\"x\")"), W(12, "Suspicious R_pin Pin Value (\"1.0m5\"); Numeric in Scale")}},
      {"pin model not defined", Ibs(kComponent + "[Pin] signal_name model_name\n1 S power\n2 T Power2\n"),
       {E(0, "Component 'C': Model 'Power2' for Pin '2' not defined.")}},
      {"pin missing from the mapping",
       Ibs(kComponent + "[Pin] signal_name model_name\n1 S POWER\n2 T GND\n[Pin Mapping] pulldown_ref pullup_ref\n1 NC PWR\n"),
       {E(0, "Component 'C': Pin '2' not referenced in Pin Mappings.")}},
      {"package model pin not a pin",
       Ibs(kComponent + "[Package Model] P\n[Pin] signal_name model_name\n1 S POWER\n[Define Package Model] P\n"
                        "[Number of Pins] 2\n[Pin Numbers]\n1\n9\n"),
       {E(0, "Pin '9' found in Package_Model 'P' Pin_Numbers list not found in Component 'C' Pin list.")}},
  });
}

// The header lists C_pin first, then R_pin and L_pin, so the values must be assigned by the
// header's names. A reader that assumed the order R, L, C would put 2p into rPin.
TEST(IbisPins, PinColumnsFollowTheHeader) {
  IbisCheckLogOfText(Ibs(kComponent + "[Pin] signal_name model_name C_pin R_pin L_pin\n1 S POWER 2p 10m NA\n"));
  const IBIS* root = IBIS_GetCurrent();
  ASSERT_TRUE(root && root->components && root->components->pins);
  const PIN& p = *root->components->pins;
  EXPECT_DOUBLE_EQ(p.cPin, 2e-12);
  // 10m is scaled to base units, 0.01, and the value counts as given.
  EXPECT_DOUBLE_EQ(p.rPin, 0.01);
  EXPECT_EQ(p.rPinState, kValueGiven);
  // NA in the L_pin column marks the state; the other two columns of the same row are unaffected.
  EXPECT_EQ(p.lPinState, kValueNA);
  // Six columns: the pin, its signal, its model and the three values, counted the same way as in
  // the header messages.
  EXPECT_EQ(p.columns, 6);
}

TEST(IbisPins, PinMappingMessages) {
  const std::string pins = "[Pin] signal_name model_name\n1 S POWER\n2 T GND\n";  // lines 10-12
  // NC is a legal entry for a pin without a reference, while NA is refused. Rows with errors are
  // still remembered: pin 1 with too many columns and pin 2 with none each make the later row for
  // the same pin a duplicate. As with [Pin], the pin itself is counted, so a single header word
  // gives 2 columns where 3 or 5 are needed.
  RunMessageCases({
      {"mapping header problems",
       Ibs(kComponent + pins + "[Pin Mapping]\n[Pin Mapping] pulldown_ref\n"),
       {E(13, "Unable to find column headers after Pin_Mapping keyword."), E(14, "Duplicate Pin_Mapping keyword found.")}},
      {"one header word", Ibs(kComponent + pins + "[Pin Mapping] pulldown_ref\n"),
       {E(13, "Pin_Mappings keyword column count must be 3 or 5, found 2 columns."),
        E(13, "'pullup_ref' column header not found or out of order.")}},
      {"mapping rows",
       Ibs(kComponent + pins + "[Pin Mapping] pulldown_ref pullup_ref\n1 a b c d e\n2\n1 NA b\n2 x y z w\n"),
       {E(14, "Extra data columns on this line."), E(15, "No pulldown_ref data."), E(15, "No pullup_ref data."),
        E(15, "Pin Mapping data lines must contain either 3 or 5 columns."),
        E(16, "NA is an invalid Pin_Mapping column entry."), E(16, "Duplicate Pin Mapping Pin."),
        E(17, "When 5 columns are specified, the headings gnd_clamp_ref and power_clamp_ref must be used."),
        E(17, "Duplicate Pin Mapping Pin.")}},
      {"mapping pin not a pin",
       Ibs(kComponent + pins + "[Pin Mapping] pulldown_ref pullup_ref\n1 NC PWR\n2 GND1 NC\n9 GND1 PWR\n"),
       {E(0, "Component 'C': Pin Mapping Pin '9' not previously declared in Pin section.")}},
  });
}

TEST(IbisPins, SupplyRowsAndBusLabels) {
  // One pin of each kind that the checks tell apart: a power pin, a ground pin, a signal pin using
  // model m, and an unconnected one. Model m has to exist, which is why kInputModel is appended to
  // the texts below.
  const std::string pins = "[Pin] signal_name model_name\nVDD S POWER\nVSS T GND\n3 U m\n4 V NC\n";
  // The header names five columns, yet most rows below give only three; that is allowed, as the
  // clean case shows. The reverse, five values under a three-column header, is an error.
  const std::string header = "[Pin Mapping] pulldown_ref pullup_ref gnd_clamp_ref power_clamp_ref\n";
  // The clean case of a power pin, a ground pin and a signal pin between them.
  const std::string clean = IbisCheckLogOfText(
      Ibs(kComponent + pins + header + "VDD NC PWR\nVSS GND1 NC\n3 GND1 PWR\n4 NC NC\n" + kInputModel));
  // Comparing the complete log proves that these rows raise no warning either, so the cases below
  // differ from a known good table by the change they make.
  EXPECT_EQ(clean, "QVIBIS V1.0\nErrors  : 0\n\nFile Passed\n");
  // In the first case PWR exists only as the pullup label of VDD, so pin 3 cannot use it as a
  // pulldown. In the second, VDD also carries X as a pulldown, so the clamp of pin 3 does reach a
  // supply pin; it is the wrong kind, and both findings are mere warnings. In the third, PWR is
  // the pullup of VDD and the pulldown of VSS at once, and pin 4 is NC but still names GND1.
  RunMessageCases({
      {"signal pulldown on a label no supply pin pulls down",
       Ibs(kComponent + pins + header + "VDD NC PWR\nVSS GND1 NC\n3 PWR PWR\n4 NC NC\n" + kInputModel),
       {E(0, "Component 'C': Pin Mapping pulldown_ref entry 'PWR' is not connected to at least one pin whose model_name is POWER or GND.")}},
      {"ground clamp on the label of a power pin's pulldown",
       Ibs(kComponent + pins + header + "VDD X PWR\nVSS GND1 NC\n3 GND1 PWR X NC\n4 NC NC\n" + kInputModel),
       {W(0, "Pin VDD is a POWER pin. Usually only has Pullup_ref in Pin Mapping"),
        W(0, "Component 'C': Pin Mapping '3': gnd_clamp_ref entry is usually connected to GND.")}},
      {"supply and NC rows", Ibs(kComponent + pins + header + "VDD NC PWR\nVSS PWR NC\n3 GND1 PWR\n4 GND1 NC\n" + kInputModel),
       {W(0, "Pin 4 is NC. Should not have any references in Pin Mapping"),
        W(0, "Pulldown Reference PWR is also used as a Pullup Reference")}},
  });
}

TEST(IbisPins, DiffPins) {
  const std::string pins = "[Pin] signal_name model_name\n3 S POWER\n4 T POWER\n5 U POWER\n";  // lines 10-13
  // Delays are read in the order typ, min, max, so 4n 1n 3n has a typ outside 1n to 3n and draws a
  // warning. In the pairs 3/4, 5/3, 3/5 and 9/8, pin 3 is the main pin twice and the inverted pin
  // once, which gives the messages on uniqueness and on use in both roles; pin 5 likewise appears
  // on both sides. Pins 8 and 9 are not in the pin table at all.
  RunMessageCases({
      {"header problems", Ibs(kComponent + pins + "[Diff Pin]\n[Diff Pin] inv_pin\n"),
       {E(14, "Unable to find column headers after Diff_Pins keyword."), E(15, "Duplicate Diff_Pin keyword found.")}},
      {"header words", Ibs(kComponent + pins + "[Diff Pin] inv_pin vdiff tdelay_typ tdelay_max\n"),
       {E(14, "Diff_Pins keyword column count must be 4 or 6, found 5 columns."),
        E(14, "'tdelay_min' column header not found or out of order.")}},
      {"rows",
       Ibs(kComponent + pins + "[Diff Pin] inv_pin vdiff tdelay_typ\n3 4 1 2 3 4 5\n3\n3 3 x 1n\n4 5 1 1n 2n 3n\n"
                               "5 3 1 4n 1n 3n\n"),
       {E(15, "Too many Diff Pin data columns."), E(16, "No inv_pin column entry."), E(16, "No vdiff column entry."),
        E(16, "No tdelay_typ column entry."), E(16, "Diff_Pin data line column count must be 4 or 6."),
        E(17, "Diff_Pin column pin same as inv_pin column pin."), E(17, "Bad value for vdiff column."),
        E(18, "When using 6 columns, the tdelay_min and tdelay_max headers must be used."),
        W(19, "Typ value is not in between Min and Max ")}},
      {"pairs", Ibs(kComponent + pins + "[Diff Pin] inv_pin vdiff tdelay_typ\n3 4 1 1n\n5 3 1 1n\n3 5 1 1n\n9 8 1 1n\n"),
       {E(0, "Component 'C': Inv_pin '3' already in use as a Diff_pin."),
        W(0, "Component 'C': Diff_Pin '3' is not unique."),
        E(0, "Component 'C': Inv_pin '5' already in use as a Diff_pin."),
        E(0, "Component 'C': Diff_pin '3' already in use as an inv_pin."),
        E(0, "Component 'C': Diff_Pin '9' not previously declared in Pin section."),
        E(0, "Component 'C': inv_pin '8' not previously declared in Pin section.")}},
  });
  // The unit letters after the scale are accepted: 150mV reads as 0.15 and 1ns as 1e-9. Both
  // limits are NA to show what the reader puts in their place.
  IbisCheckLogOfText(Ibs(kComponent + pins + "[Diff Pin] inv_pin vdiff tdelay_typ tdelay_min tdelay_max\n3 4 150mV 1ns NA NA\n"));
  const IBIS* root = IBIS_GetCurrent();
  ASSERT_TRUE(root && root->components && root->components->diffPins);
  const DIFPIN& d = *root->components->diffPins;
  EXPECT_DOUBLE_EQ(d.vdiff, 0.15);
  // A minimum given as NA becomes 0, not a copy of typ.
  EXPECT_DOUBLE_EQ(d.tdelayMin, 0.0);
  // A maximum given as NA takes the typ value, here 1 ns.
  EXPECT_DOUBLE_EQ(d.tdelayMax, 1e-9);
  // The state says given although the file wrote NA, so once the default has been filled in, the
  // state no longer tells whether the file supplied a maximum.
  EXPECT_EQ(d.tdelayMaxState, kValueGiven);
}

TEST(IbisPins, SeriesPinMappingAndSwitchGroups) {
  // Pins 1 and 2 use the ordinary input model m, because a pin joined by a series row may not
  // itself have a series model; one case below breaks that rule deliberately.
  const std::string pins = "[Pin] signal_name model_name\n1 A m\n2 B m\n3 C POWER\n";  // lines 10-13
  // The plain series type, which has no On and Off parts and for which a function table group has
  // no meaning.
  const std::string series = "[Model] ser\nModel_type Series\nC_comp 1p 1p 1p\n[Voltage Range] 1 1 1\n[R Series] 1 1 1\n";
  // The switched type, with one resistance for each state. Rows that use it need a function table
  // group to tie them to the switch groups.
  const std::string sw = "[Model] sw\nModel_type Series_switch\nC_comp 1p 1p 1p\n[Voltage Range] 1 1 1\n[On]\n[R Series] 1 1 1\n"
                         "[Off]\n[R Series] 1M 1M 1M\n";
  // A row's group decides which type its model must have: m without one is reported as not Series,
  // m with g2 as not Series_Switch. For a series model a group is only ignored with a warning,
  // while a switch model without one is an error. In the switch groups the limit is 20 characters,
  // so the name of 21 letters just exceeds it; On and Off are states and cannot be names; and the
  // Off group that reaches its slash with no name is reported where it began.
  RunMessageCases({
      {"header problems", Ibs(kComponent + pins + "[Series Pin Mapping]\n[Series Pin Mapping] pin_2 model_name x y\n"),
       {E(14, "Unable to find column headers after Series_Pin_Mapping keyword."),
        E(15, "Duplicate Series_Pin_Mapping keyword found."),
        E(15, "Unknown column header after 'function_table_group'"),
        E(15, "'function_table_group' column header not found or out of order.")}},
      {"rows", Ibs(kComponent + pins + "[Series Pin Mapping] pin_2 model_name\n1\n1 2\n1 2 ser g x\n1 2 ser g\n"),
       {E(15, "No Pin2 specified."), E(15, "No Model specified."),
        E(15, " [Series Pin Mapping] Data lines must contain either 3 or 4 columns."), E(16, "No Model specified."),
        E(17, "Extra data columns on this line."),
        E(18, "[Series Pin Mapping] When 4 columns are specified, the heading 'function_table_group' must be used.")}},
      {"models of the rows",
       Ibs(kComponent + pins + "[Series Pin Mapping] pin_2 model_name function_table_group\n1 2 ser g1\n1 2 sw\n1 2 m\n"
                               "1 2 m g2\n9 3 none\n" + kInputModel + series + sw),
       {W(0, "Component 'C': [Series Pin Mapping] Model 'ser' is of type Series so function_table_group 'g1' is ignored."),
        E(0, "Component 'C': [Series Pin Mapping] Model 'sw' is of type Series_Switch so function_table_group is required."),
        E(0, "Component 'C': [Series Pin Mapping] Model 'm' is not of type Series."),
        E(0, "Component 'C': [Series Pin Mapping] Model 'm' is not of type Series_Switch."),
        E(0, "Component 'C': [Series Pin Mapping] Pin1 '9' not previously declared in Pin section."),
        E(0, "Component 'C': [Series Pin Mapping] Model 'none' is not defined.")}},
      {"series model on a pin", Ibs(kComponent + "[Pin] signal_name model_name\n1 A ser\n2 B m\n"
                                    "[Series Pin Mapping] pin_2 model_name\n1 2 ser\n" + kInputModel + series),
       {E(0, "Component 'C': [Series Pin Mapping] Pin1 '1': model type cannot be Series or Series_switch.")}},
      {"no pins", Ibs(kComponent + "[Series Pin Mapping] pin_2 model_name\n1 2 ser\n"),
       {E(0, "Component 'C': [Series Pin Mapping] defined but [Pins] not defined.")}},
      {"switch groups",
       Ibs(kComponent + pins + "[Series Switch Groups] x\nOn g1 g2\ng3 /\nMaybe g1 /\nOff\n/\nOn " + std::string(21, 'n') +
           " Off g1 g1 /\n[Series Switch Groups]\n"),
       {E(14, "Incorrect Number of Line Items (2) For Series_Switch_Groups: Expecting 1"),
        E(17, "Unknown sub parameter 'Maybe'"), E(17, "Unable to add data for Series_Switch_Group keyword."),
        E(18, "No Group names specified on this line"),
        E(20, "Series switch Group name '" + std::string(21, 'n') + "' over 20 characters long"),
        E(20, "Series switch Group name cannot be 'On' or 'Off'"), E(20, "Duplicate Series switch Group name 'g1'"),
        E(21, "Duplicate [Series_Switch_Groups] keyword found.")}},
  });
  // The group is spread over two lines to show that the slash ends it and not the line break. The
  // log is dropped, as only the record is of interest.
  IbisCheckLogOfText(Ibs(kComponent + pins + "[Series Switch Groups]\nOn g1 g2\ng3 /\n[Series Pin Mapping] pin_2 model_name "
                                             "function_table_group\n1 2 sw g2\n1 2 sw g1\n" + kInputModel + sw));
  const IBIS* root = IBIS_GetCurrent();
  ASSERT_TRUE(root && root->components && root->components->seriesSwitchGroups);
  const SSWCH& group = *root->components->seriesSwitchGroups;
  EXPECT_EQ(group.state, "On");
  // Names from both lines end up in one list, in the order of the file.
  EXPECT_EQ(group.names, (std::vector<std::string>{"g1", "g2", "g3"}));
  // A second group here would mean that the continuation line had been taken as a new one.
  EXPECT_FALSE(group.next);
  // Both g1 and g2 are switched On, but the only mapping row carries g2, which leaves g1 without a
  // row that belongs to it.
  const std::string log = IbisCheckLogOfText(
      Ibs(kComponent + pins + "[Series Switch Groups]\nOn g1 g2 /\n[Series Pin Mapping] pin_2 model_name "
                              "function_table_group\n1 2 sw g2\n" + kInputModel + sw));
  EXPECT_EQ(CountLines(log, W(0, "Component: C Series Switch Function 'g1' is used but not defined")), 1) << log;
  // The absence is checked on a fragment of the message rather than the full line, so a complaint
  // about g2 with another severity or position would be caught too.
  EXPECT_EQ(log.find("Function 'g2'"), std::string::npos) << log;
}

}  // namespace
}  // namespace qv::test
