// Help > Statistics as text: the program's lines, the run's around the circuit's parts,
// counts with thousands commas.
#include <gtest/gtest.h>

#include "app/run_statistics.h"

namespace qv {
namespace {

// No run fields are set here, and the exact vector comparison means a stray run or circuit line
// would fail the test.
TEST(StatisticsLines, ProgramLinesAloneBeforeAnyRun) {
  StatisticsFacts facts;
  facts.version = "1.0";
  facts.buildDate = "Dec 14 2026";
  // Memory prints with three decimals and no thousands comma, unlike the counts of a run.
  facts.ramMegabytes = 2048;
  EXPECT_EQ(StatisticsLines(facts), (std::vector<std::string>{"Version = 1.0", "Executable date = Dec 14 2026",
                                                             "RAM memory installed = 2048.000 MEG"}));
}

TEST(StatisticsLines, RunFiguresAroundTheCircuitsParts) {
  StatisticsFacts facts;
  facts.version = "1.0";
  facts.buildDate = "d";
  facts.run.hasRun = true;
  facts.run.setupSeconds = 0.25;
  facts.run.runSeconds = 1.5;
  facts.run.analogNodes = 12;
  facts.run.digitalNodes = 3;
  facts.run.iterations = 1234567;
  facts.run.rejected = 0;
  // 999 and 1000 sit on either side of the first comma: "999" but "1,000".
  facts.run.solutions = 999;
  facts.run.equations = 1000;
  // The first curve is flagged true, and the per-waveform figure is the 1,201 of the unflagged
  // ones, not its 10. The total still adds all three: 10 + 1201 + 1201 = 2,412. The last name is
  // cut to 25 characters, ending in a space, hence two spaces before its "=".
  facts.run.curves = {{"DIGITAL(Q)", 10, true},
                      {"V(OUT)", 1201, false},
                      {"a rather long expression over 25 characters", 1201, false}};
  // The component lines land between the data point total and the iteration count.
  facts.circuitOnTop = true;
  facts.components = 3;
  facts.componentsPerType = {{"Capacitor", 1}, {"Resistor", 2}};
  EXPECT_EQ(StatisticsLines(facts),
            (std::vector<std::string>{"Version = 1.0", "Executable date = d", "Setup Time = 0.25", "Run Time = 1.5",
                                      "Analog Nodes = 12", "Digital Nodes = 3",
                                      "Analog Data Points Per Waveform = 1,201", "DIGITAL(Q) = 10 Data Pts",
                                      "V(OUT) = 1,201 Data Pts", "a rather long expression  = 1,201 Data Pts",
                                      "Total Data Points = 2,412", "Components = 3", "Capacitor = 1",
                                      "Resistor = 2", "Total Iterations = 1,234,567", "Rejected Solutions = 0",
                                      "Total Solutions = 999", "Number of Equations = 1,000"}));
}

}  // namespace
}  // namespace qv
