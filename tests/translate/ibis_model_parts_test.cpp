// The parts of a model beyond its tables: series element sets, [Driver Schedule],
// [Add Submodel] and the submodels, [Model Selector], [Model Spec].
#include <gtest/gtest.h>

#include "tests/translate/ibis_message_cases.h"
#include "translate/ibis/ibis_root.h"

namespace qv::test {
namespace {

using namespace qv::ibis;

const std::string kSwitch = "[Model] m\nModel_type Series_switch\nC_comp 1p 1p 1p\n[Voltage Range] 1 1 1\n";  // 4-7
const std::string kOutputModel = "[Model] o\nModel_type Output\nC_comp 1p 1p 1p\n[Voltage Range] 3 3 3\n[Ramp]\n"
                            "dV/dt_r 1/1n 1/1n 1/1n\ndV/dt_f 1/1n 1/1n 1/1n\n";

// Series elements of a Series_switch model belong to an [On] or an [Off] set, while a plain Series
// model has a single set without such a header. An element that comes before either header is put
// in [On] with an error, and a second [On] is refused even though the first was complete.
TEST(IbisSeries, Messages) {
  RunMessageCases({
      {"series keyword before [On]", Ibs(kSwitch + "[R Series] 1 1 1\n[Off]\n[R Series] 1M 1M 1M\n"),
       {E(8, "No preceding [On] or [Off] keyword found. Assuming [On]")}},
      {"series keywords elsewhere", Ibs(kOutputModel + "[On]\n[R Series] 1 1 1\n[Series Current]\n0 0 0 0\n"),
       {E(11, "Keyword is valid only for Series_switch models"),
        E(12, "Keyword is valid only for Series and Series_switch models"),
        E(13, "Keyword is valid only for Series and Series_switch models"),
        E(14, "Keyword is valid only for Series and Series_switch models")}},
      {"set given twice", Ibs(kSwitch + "[On] x\n[R Series] 1 1 1\n[On]\n[R Series] 1 1 1\n[Off]\n[L Series] 1n 1n 1n\n"),
       {E(8, "Incorrect Number of Line Items (2) For [On]: Expecting 1"),
        E(10, "[On] Series Info: Already Defined for this model")}},
      {"MOSFETs",
       Ibs(kSwitch + "[On]\n[Series MOSFET]\n0 0 0 0\n1 1 1 1\n[Series MOSFET]\nVds = -1\n0 0 0 0\n1 1 1 1\n"
                     "[Series MOSFET]\nVds 1\n[Series MOSFET]\nVds = 1.0\n0 0 0 0\n1 1 1 1\n[Series MOSFET]\nVds = 1.0000000001\n"
                     "0 1 1 1\n1 0 0 0\n[Off]\n[Series MOSFET]\nVds = 2\n0 0 0 0\n1 1 1 1\n"),
       {E(10, "Unknown data line in Series_MOSFET"), E(0, "Model m: Vds not specified for [Series MOSFET] defined on line 9"),
        E(0, "Model m: Vds should be >= 0 for [Series MOSFET] defined on line 12"), E(17, "Invalid Vds Line"),
        E(0, "Model m: Series_MOSFET has Decreasing Current"),
        E(0, "Model m [On]: Found two Series_MOSFETs with identical Vds value 1.000000e+00"),
        E(0, "Model m: [Series_MOSFET] is not allowed in conjunction with the [Off] keyword")}},
      {"set checks", Ibs("[Model] s\nModel_type Series\nC_comp 1p 1p 1p\n[Voltage Range] 1 1 1\n[Rl Series] 1 1 1\n"
                         "[Rc Series] 1 1 1\n" + kSwitch + "[On]\n[R Series] 1 1 1\n[Off]\n[Lc Series] 1n 1n 1n\n"),
       {E(0, "Model s : No series data found"), E(0, "Model s : Rl_series cannot be specified if L_series is not specified"),
        E(0, "Model s : Rc_series cannot be specified if C_series is not specified"),
        E(0, "Model m [Off]: No series data found"),
        E(0, "Model m [Off]: Lc_series cannot be specified if C_series is not specified")}},
  });
}

// The four delays of an entry stand in the order rise on, rise off, fall on, fall off. "o 1n NA NA
// 1n" thus sets the first and the last, a pair that is not allowed together. The model in is
// defined only after the schedule that names it, so whether an entry is defined and is an output
// model can be settled only once the later models are read.
TEST(IbisDriverSchedule, Messages) {
  const std::string input = "[Model] in\nModel_type Input\nVinl = 1\nVinh = 2\nC_comp 1p 1p 1p\n[Voltage Range] 3 3 3\n";
  // The number of entries decides the level: none is an error, one is a warning. The count in the
  // message for a too long line leaves out the model name, so "a" with five delays gives 5 where 4
  // are expected.
  RunMessageCases({
      {"entries", Ibs(kOutputModel + "[Driver Schedule] x\nx2\nin 1n 1n NA NA\no 1n NA NA 1n\nNC 1n NA 1n NA\n"
                                "a 1n NA -1n NA\na 1n 1n 1n 1n 1n\n" + input),
       {E(11, "Incorrect Number of Line Items (2) For Driver Schedule: Expecting 1"),
        E(12, "No Rise_off_dly Value Was Provided for x2"), E(12, "At least two delays must be specified"),
        E(14, "Model Name in Driver Schedule is the same as enclosing Model (\"o\")"),
        E(14, "Rise_on_dly and Fall_off_delay cannot be specified together"),
        E(15, "Invalid Model Name in Driver Schedule (\"NC\"); Reserved Word."), E(16, "Fall_on_dly is less than zero"),
        E(17, "Model Name (\"a\") previously used in this Driver Schedule"),
        E(17, "Incorrect Number of Line Items (5) For a: Expecting 4"),
        E(17, "Rise_off_dly and Fall_on_delay cannot be specified together"),
        E(0, "Model in used in the Driver Schedule of Model o should be an output model"),
        E(0, "Model x2 used in the Driver Schedule of Model o is not defined"),
        E(0, "Model o used in the Driver Schedule of Model o cannot itself have a Driver Schedule")}},
      {"one entry", Ibs(kOutputModel + "[Driver Schedule]\no2 1n NA 1n NA\n[Model] p\nModel_type Output\n"),
       {W(0, "Model 'o': The [Driver_Schedule] has only one model defined")}},
      {"none", Ibs(kOutputModel + "[Driver Schedule]\n[Model] p\n"), {E(0, "Model 'o': The [Driver_Schedule] has no models defined")}},
      {"twice", Ibs(kOutputModel + "[Driver Schedule]\na 1n NA 1n NA\nb 1n NA 1n NA\n[Driver Schedule]\n"),
       {E(14, "Driver Schedule: Already Defined for this model")}},
  });
  // A schedule marks its models referenced: no unreferenced-model warning for in.
  const std::string log = IbisCheckLogOfText(Ibs(kOutputModel + "[Driver Schedule]\nin 1n NA 1n NA\no 1n NA 1n NA\n" + input));
  // RunMessageCases can only require entries, so absence is tested by searching the log for the
  // bare message text.
  EXPECT_EQ(log.find("Model in not referenced"), std::string::npos) << log;
}

// Covers both sides of the link: the [Add Submodel] lines in a model and the [Submodel]
// definitions they name. A faulty line can still leave its name behind. Submodel b is looked up
// although its mode "driving" was refused, and "[Submodel] a b" still creates a, which is then
// found to have no type. Later entries of a case may depend on this.
TEST(IbisSubmodels, Messages) {
  const std::string dyn = "[Submodel] d\nSubmodel_type Dynamic_clamp\n";
  RunMessageCases({
      {"add submodel lines",
       Ibs(kOutputModel + "[Add Submodel] x\n\nb driving\nc Non-Driving\nGND All\nd\ne All extra\n" + std::string("[Add Submodel]\n")),
       {E(11, "Incorrect Number of Line Items (2) For Add Submodel: Expecting 1"),
        E(13, "Invalid Add Submodel Mode (\"driving\") (try \"Driving\")"),
        E(14, "Non-Driving mode is not valid for output model types"),
        E(15, "Invalid Submodel Name (\"GND\"); Reserved Word."), E(16, "Add Submodel Mode not found"),
        E(17, "Invalid Add Submodel Line. Expecting two items only"), E(18, "Add sub model: Already Defined for this model"),
        E(0, "Could not find definition for Submodel b of Model o")}},
      {"input model driving", Ibs("[Model] in\nModel_type Input\n[Add Submodel]\nb Driving\n"),
       {E(7, "Driving mode is not valid for input model types")}},
      {"series model", Ibs("[Model] s\nModel_type Series\n[Add Submodel]\n"),
       {E(6, "Add Submodel is not allowed for Series or Series_switch models")}},
      {"submodel names", Ibs("[Submodel]\n[Submodel] a b\n[Submodel] NC\n[Submodel] s\n[Submodel] s\n[Submodel] " +
                             std::string(21, 's') + "\n"),
       {E(4, "'Sub Model' Keyword Missing name"),
        E(5, "Incorrect Number of Line Items (2) For Keyword Sub Model: Expecting 1"),
        E(6, "Invalid Sub Model Name (\"NC\"); Reserved Word."), E(8, "SubModel Name Previously Defined (\"s\")"),
        E(9, "Sub Model Name Over 20 Characters Long"), E(0, "Submodel 'a': Submodel_type Not Defined")}},
      {"submodel lines", Ibs("[Submodel] s\nSubmodel_type Bus_Hold\nSubmodel_type Bus_hold\nOther\n"),
       {E(5, "Invalid Submodel_type (\"Bus_Hold\") (try \"Bus_hold\")"),
        E(6, "Submodel_type Already Defined For Submodel 's'"), E(7, "Unknown Line Among Sub Model Data")}},
      {"bus hold without its parts", Ibs("[Submodel] s\nSubmodel_type Bus_hold\n[Submodel] t\nSubmodel_type Bus_hold\n"
                                         "[Submodel Spec]\nOff_delay 1n 1n 1n\n"),
       {E(0, "Submodel s: [Submodel Spec] is required when Submodel_type is Bus_hold"),
        E(0, "Submodel s: [Ramp] is required when Submodel_type is Bus_hold"),
        E(0, "Submodel s: Either [Pullup] or [Pulldown] is required when Submodel_type is Bus_hold"),
        E(0, "Submodel t: [Submodel Spec] V_trigger_r is required when Submodel_type is Bus_hold"),
        E(0, "Submodel t: [Submodel Spec] V_trigger_f is required when Submodel_type is Bus_hold")}},
      {"dynamic clamp", Ibs(dyn + "[GND Pulse Table]\n0 0 0 0\n1n -1 0.1 0\n[Submodel] e\nSubmodel_type Dynamic_clamp\n"
                                  "[Submodel Spec]\nOff_delay 1n 1n 1n\n[Submodel Spec]\nV_trigger_r 1 1 1\nV_trigger_r 1 1 1\n"
                                  "V_trigger_f NA 1 1\nFoo 1 1 1\n"),
       {E(0, "Submodel d: [Submodel Spec] V_trigger_f is required when GND_Pulse is specified"),
        E(0, "First Typical Value should be the same as the Last for GND Pulse Table Waveform Beginning at Line 6"),
        E(0, "First Minimum Value should be the same as the Last for GND Pulse Table Waveform Beginning at Line 6"),
        W(0, "Found some GND Pulse Table (Typical) offsets less than 0 for Table Beginning at Line 6"),
        E(13, "Sub Model Specification: Already Defined for this sub model"),
        E(15, "V_trigger_r Already Defined For Submodel 'e'"), E(16, "'NA' not allowed for Typical value"),
        LogEntry('B', 17, "Should Not Be Here: ibis/SMSPEC, 1"),
        E(0, "Submodel e: GND Pulse Table or POWER Pulse Table or GND Clamp or POWER Clamp is required when Submodel_type is Dynamic_clamp")}},
      {"spec after the tables and empty", Ibs(dyn + "[GND Clamp]\n0 0 0 0\n1 1 1 1\n[Submodel Spec]\n[Submodel] t\n"),
       {E(9, "[Submodel Spec] should be specified before other keywords for a model"),
        E(0, "Submodel d: Empty Submodel Spec")}},
      {"triggers beyond the waveforms",
       Ibs("[Submodel] h\nSubmodel_type Bus_hold\n[Submodel Spec]\nV_trigger_r 0.5 NA 4\nV_trigger_f 2 2 NA\nOff_delay 1n 1n 1n\n"
           "[Pullup]\n0 0 0 0\n1 -1 -1 -1\n[Pulldown]\n0 0 0 0\n1 1 1 1\n[Ramp]\ndV/dt_r 1/1n 1/1n 1/1n\ndV/dt_f 1/1n 1/1n 1/1n\n"
           "[Rising Waveform]\nR_fixture = 50\nV_fixture = 0\n0 1 1 1\n1n 3 3 3\n[Falling Waveform]\nR_fixture = 50\n"
           "V_fixture = 0\n0 1 1 1\n1n 0 0 0\n"),
       {W(0, "Submodel h: V_trigger_r (Typ) is less than the start of Rising Waveform"),
        W(0, "Submodel h: V_trigger_r (Min) is less than the start of Rising Waveform"),
        W(0, "Submodel h: V_trigger_r (Max) is greater than the end of Rising Waveform"),
        W(0, "Submodel h: V_trigger_f (Typ) is greater than the start of Falling Waveform"),
        W(0, "Submodel h: V_trigger_f (Min) is greater than the start of Falling Waveform"),
        W(0, "Submodel h: V_trigger_f (Max) is greater than the start of Falling Waveform"),
        E(0, "SubModel h: Both Pullup and Pulldown cannot be specified when Off_delay is specified.")}},
      {"unreferenced submodel", Ibs(kOutputModel + "[Add Submodel]\nb All\n[Submodel] b\nSubmodel_type Bus_hold\n[Submodel] z\n"
                                              "Submodel_type Bus_hold\n"),
       {W(0, "Submodel z is not referenced by any model [Add Submodel] keyword")}},
  });
}

TEST(IbisModelSelector, Messages) {
  // One character more than the 70 that a description may have.
  const std::string desc71(71, 'd');
  RunMessageCases({
      {"names", Ibs("[Model Selector]\n[Model Selector] a b\n[Model Selector] NA\n[Model Selector] s\no x\n[Model Selector] s\n"),
       {E(4, "'Model Selector' Keyword Missing name"),
        E(5, "Incorrect Number of Line Items (2) For Keyword Model Selector: Expecting 1"),
        E(6, "Invalid Model SelectorName (\"NA\"); Reserved Word."), E(9, "Model Selector Name Previously Defined (\"s\")"),
        E(0, "Model Selector: 's' has no models defined"), W(0, "Model Selector: 's' has only one model defined")}},
      {"entries", Ibs("[Model Selector] s\no\nna x\no10chars_x " + desc71 + "\no d\n" + kOutputModel),
       {E(5, "Incorrect Number of Line Items (1) For Keyword Model Selector: Expecting 2"),
        E(6, "Invalid Model Name (\"NA\")"),
        E(7, "Model Descriptor string '" + desc71 + "' is too long, truncating to 70 characters."),
        E(8, "Model 'o'. already used in this Model Selector"),
        E(0, "Model 'o10chars_x' in Model Selector 's' is not defined in the file")}},
      {"selector named like a model", Ibs("[Model Selector] o\no d\no2 e\n" + kOutputModel),
       {E(0, "'o' is the name of a Model and a Model Selector")}},
  });
  // The model named by the selector is referenced: no warning for it.
  const std::string log = IbisCheckLogOfText(Ibs("[Model Selector] o\no d\no2 e\n" + kOutputModel));
  EXPECT_EQ(log.find("Model o not referenced"), std::string::npos) << log;
  // Run for the tree it leaves behind, not for its log; IBIS_GetCurrent then gives the root of
  // that file.
  IbisCheckLogOfText(Ibs("[Model Selector] s\na  first choice\nb\n"));
  const IBIS* root = IBIS_GetCurrent();
  // The fatal assertion ends the test here if a pointer is null, before the lines below follow it.
  ASSERT_TRUE(root && root->modelSelectors && root->modelSelectors->entries);
  // The run of blanks after the name is dropped, while the blank inside the description is kept.
  EXPECT_EQ(root->modelSelectors->entries->description, "first choice");
  ASSERT_TRUE(root->modelSelectors->entries->next);
  // An entry with no description is stored with an empty one and keeps its place in the list.
  EXPECT_EQ(root->modelSelectors->entries->next->description, "");
}

TEST(IbisModelSpec, Messages) {
  const std::string io = "[Model] m\nModel_type I/O\nVinl = 0.8\nVinh = 2.0\nC_comp 1p 1p 1p\n";  // lines 4-8
  const std::string tail = "[Voltage Range] 3 3 3\n[Ramp]\ndV/dt_r 1/1n 1/1n 1/1n\ndV/dt_f 1/1n 1/1n 1/1n\n";
  // An NA column is compared with the typical value: "Vinh- 2 NA 0.5" against Vinh+ of 1 warns for
  // typical and minimum, while the maximum passes since 1 is not below 0.5. In the same way
  // "S_overshoot_high -1 0 NA" warns for typical and maximum. The single Vinh of 2.0 serves all
  // three columns, so "Pulse_low 2.5 2.1 1" fails in the first two.
  RunMessageCases({
      {"lines", Ibs(kOutputModel.substr(0, kOutputModel.find("[Voltage")) + "[Model Spec] x\nFoo 1 1 1\nPulse_high 1 1 1\nVmeas 1 1 1\n"
                                                                   "Vmeas 2 2 2\nVinl NA 1 1\n"),
       {E(7, "Incorrect Number of Line Items (2) For Model Spec: Expecting 1"), E(8, "Unknown Line Among Model Spec Data"),
        W(9, "PulseHigh should not be specified for model type Output"), E(11, "Vmeas Already Defined For Model 'o'"),
        E(12, "'NA' not allowed for Typical value")}},
      {"hysteresis", Ibs(io + "[Model Spec]\nVinh+ 1 1 1\nVinh- 2 2 2\n" + tail),
       {W(0, "All  Hystereis Thresholds should be specified for Model Spec defined on line 9")}},
      {"hysteresis order", Ibs(io + "[Model Spec]\nVinh+ 1 1 1\nVinh- 2 NA 0.5\nVinl+ 1 1 1\nVinl- 0.5 0.5 0.5\n" + tail),
       {W(0, "Vinh+(Typ) is not greater than or equal to Vinh-(Typ) for Model Spec defined on line 9"),
        W(0, "Vinh+(Min) is not greater than or equal to Vinh-(Min) for Model Spec defined on line 9")}},
      {"overshoot", Ibs(io + "[Model Spec]\nS_overshoot_high -1 0 NA\nD_overshoot_low -2 -2 -2\nD_overshoot_time 1n 1n 1n\n" + tail),
       {W(0, "S_overshoot_high (Typ) is less than zero for Model Spec defined on line 9"),
        W(0, "S_overshoot_high (Max) is less than zero for Model Spec defined on line 9"),
        E(0, "D_overshoot_low requires S_overshoot_low to be specified for Model Spec defined on line 9")}},
      {"dynamic overshoot alone", Ibs(io + "[Model Spec]\nD_overshoot_low -2 -2 -2\n[Model] n\nModel_type I/O\n"
                                           "[Model Spec]\nD_overshoot_time 1n 1n 1n\n"),
       {E(0, "D_overshoot_low requires D_overshoot_time to be specified for Model Spec defined on line 9"),
        W(0, "orphan D_overshoot_time found for Model Spec defined on line 13")}},
      {"pulse immunity", Ibs(io + "[Model Spec]\nPulse_low 2.5 2.1 1\n[Model] n\nModel_type I/O\n[Model Spec]\n"
                                  "Pulse_high 3 3 3\nPulse_time 1n 1n 1n\n"),
       {E(0, "Pulse_low requires Pulse_time to be specified for Model Spec defined on line 9"),
        W(0, "PulseLow(Typ) is not less than Vinh(Typ) for Model Spec defined on line 9"),
        W(0, "PulseLow(Min) is not less than Vinh(Min) for Model Spec defined on line 9"),
        E(0, "Pulse_high requires Thresholds or Hysteresis Thresholds to be specified for Model Spec defined on line 13")}},
  });
  // All four thresholds are given and each plus value is at least its minus value, 2 against 1 and
  // 1 against 0.5.
  IbisCheckLogOfText(Ibs(io + "[Model Spec]\nVinh+ 2 2 2\nVinh- 1 1 1\nVinl+ 1 1 1\nVinl- 0.5 0.5 0.5\n" + tail));
  const IBIS* root = IBIS_GetCurrent();
  ASSERT_TRUE(root && root->models && root->models->modelSpec);
  // The complete set of thresholds must be recorded in the parsed spec as well, which the log
  // could not show.
  EXPECT_EQ(root->models->modelSpec->hysteresis, 1);
}

}  // namespace
}  // namespace qv::test
