// Every stage circuit of the template library, built into a design and run by the
// program's AC analysis, has the response of the analog filter its requirements
// describes (SciPy: tests/data/filter/designs.txt, made by make_references.py there).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "analysis/limits_data.h"
#include "app/run_entry.h"
#include "circuit/load_circuit.h"
#include "core/paths.h"
#include "filter/design_entry.h"
#include "filter/stage_library.h"
#include "filter/stage_writers.h"
#include "plot/g2d_doc.h"
#include "plot/plot_panel.h"
#include "tests/filter/filter_circuit_fixture.h"

namespace qv {
namespace {

struct DesignReference {
  std::string type, response;
  int order = 0;
  double frequency = 0, ripple = 0, steepness = 0, q = 0;
  std::vector<std::pair<double, double>> points;  // frequency, dB against the first point
  std::vector<double> phases;  // delay designs: degrees against the first point
};

std::vector<DesignReference> ReadDesigns() {
  std::ifstream in(test::TestDataDir() / "filter" / "designs.txt");
  std::vector<DesignReference> designs;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    if (line.rfind("design ", 0) == 0) {
      DesignReference d;
      std::string word;
      words >> word >> d.type >> d.response >> d.order >> d.frequency >> d.ripple >> d.steepness >> d.q;
      designs.push_back(d);
    } else {
      double f = 0, db = 0, degrees = 0;
      if (words >> f >> db) designs.back().points.emplace_back(f, db);
      if (words >> degrees) designs.back().phases.push_back(degrees);
    }
  }
  return designs;
}

int TypeOf(const std::string& name) {
  if (name == "lowpass") return kFilterLowPass;
  if (name == "highpass") return kFilterHighPass;
  if (name == "bandpass") return kFilterBandpass;
  if (name == "delay") return kFilterDelay;
  return kFilterNotch;
}

int ResponseOf(const std::string& name) {
  if (name == "butterworth") return kResponseButterworth;
  if (name == "chebyshev") return kResponseChebyshev;
  if (name == "elliptic") return kResponseElliptic;
  if (name == "bessel") return kResponseBessel;
  return kResponseInverseChebyshev;
}

void Specify(CFilterDesigner& d, const DesignReference& r, int circuit) {
  FilterRequirements& s = d.spec;
  s.filterType = TypeOf(r.type);
  s.response = ResponseOf(r.response);
  s.specMode[s.filterType] = 2;
  s.lowHighMode2 = LowHighMode2Block{0, r.frequency, r.ripple, r.order, r.steepness};
  s.bandNotchMode2 = BandNotchMode2Block{0, r.frequency, r.ripple, r.order, r.steepness, r.q};
  s.delayMode2 = DelayMode2Block{0, r.order, r.q, r.steepness};
  for (int k = 0; k < kStageSlots; ++k) s.stageCircuit[s.filterType][s.response][k] = circuit;
}

class StageTemplateTest : public test::FilterCircuitTest {
 protected:
  void Compare(CCirDoc& built, const DesignReference& r, const std::string& output);
  // The circuit's response at the frequencies (an AC list sweep run in this process):
  // the level of the output node in dB, and with `phases` its phase in degrees.
  std::vector<double> Response(CCirDoc& circuit, const std::vector<double>& frequencies,
                               std::vector<double>* phases = nullptr, const std::string& output = "V(OUT)") {
    CG2DDoc* analysis = FilterAnalysisDocument(circuit);
    AnalysisKindLimits& ac = analysis->limits.kinds[kLimitsAc];
    std::string list;
    for (double f : frequencies) list += (list.empty() ? "" : ",") + FormatToString("%.17g", f);
    ac.fields[kAcFrequencyRange] = list;
    analysis->limits.acSweepMethod = kSweepList;
    EXPECT_EQ(analysis->limits.SetLimitsRowCount(kLimitsAc, phases ? 2 : 1), kMsgOk);
    for (std::size_t row = 0; row < ac.rows.size(); ++row) {
      ac.rows[row].Init();
      ac.rows[row].xExpression = "F";
      ac.rows[row].yExpression = (row == 0 ? "DB(" : "PH(") + output + ")";
      ac.rows[row].plotGroup = '1';
      ac.rows[row].options |= kRowLinearY;
    }
    std::vector<double> levels;
    const MessageId compiled = RunAnalysis(circuit, 1, false);
    EXPECT_EQ(compiled, kMsgOk);
    for (const MessageRecord& m : ui.messages) ADD_FAILURE() << m.text;
    if (compiled != kMsgOk) return levels;
    CG2DDoc& run = AnalysisDocumentOf(circuit);
    const MessageId ran = run.ExecuteRun(1);
    EXPECT_EQ(ran, kMsgOk);
    for (const MessageRecord& m : ui.messages) ADD_FAILURE() << m.text;
    if (ran == kMsgOk)
      for (int i = 0; i < run.BranchPointCount(0, 0); ++i) {
        levels.push_back(run.BranchPointValue(0, 0, kAxisY, i));
        if (phases) phases->push_back(run.BranchPointValue(1, 0, kAxisY, i));
      }
    EndAnalysis(circuit, true);
    return levels;
  }
};

// The built circuit, read back from its file, against the reference: levels in dB
// against the reference's first frequency within 0.05 dB down to -50 dB (deeper ones
// must stay deep), and the phase of a delay design.
void StageTemplateTest::Compare(CCirDoc& built, const DesignReference& r, const std::string& output) {
  std::vector<std::pair<double, double>> points = r.points;
  std::sort(points.begin(), points.end());  // the list sweep runs in rising order
  std::vector<double> frequencies;
  for (const auto& p : points) frequencies.push_back(p.first);
  const std::string path = (home.path() / "stage.cir").string();
  ASSERT_EQ(SaveCircuitFileCurrent(built, path), kMsgOk);
  MessageId error = kMsgOk;
  CCirDoc* loaded = LoadCircuitFile(path, kDocKindSchematic, 0, error);
  ASSERT_NE(loaded, nullptr) << error;
  std::vector<double> phases;
  const bool delay = !r.phases.empty();
  const std::vector<double> levels = Response(*loaded, frequencies, delay ? &phases : nullptr, output);
  ASSERT_EQ(levels.size(), points.size());
  std::size_t reference = 0;
  for (std::size_t i = 0; i < points.size(); ++i)
    if (points[i].first == r.points.front().first) reference = i;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const double simulated = levels[i] - levels[reference], expected = points[i].second;
    if (expected > -50) EXPECT_NEAR(simulated, expected, 0.05) << "at " << points[i].first << " Hz";
    else EXPECT_LT(simulated, -45) << "at " << points[i].first << " Hz";
  }
  if (!delay) return;
  ASSERT_EQ(phases.size(), r.phases.size());
  for (std::size_t i = 0; i < phases.size(); ++i) {
    // The sections may invert: phases compare as turns against the first point.
    const double difference = std::remainder((phases[i] - phases[0]) - r.phases[i], 360.0);
    EXPECT_NEAR(difference, 0, 0.5) << "at " << points[i].first << " Hz";
  }
}

TEST_F(StageTemplateTest, EveryStageCircuitHasTheDesignResponse) {
  StageLibrary library;
  ASSERT_EQ(ReadStageLibrary(ProgramFilePath("FILTER.BIN"), library), kMsgOk);
  const std::vector<DesignReference> designs = ReadDesigns();
  ASSERT_GT(designs.size(), 10u);
  for (const DesignReference& r : designs) {
    const int type = TypeOf(r.type);
    const bool zeros = ResponseHasZeros(ResponseOf(r.response));
    for (int circuit = 0; circuit < kFilterCircuitCount; ++circuit) {
      const char* code = ActiveStageCircuitCode(zeros ? 1 : 0, circuit, type);
      // Every circuit the type offers; all of them are in the template library.
      if (!IsOfferedCircuitCode(code)) continue;
      ASSERT_NE(library.Find(code), nullptr) << code;
      SCOPED_TRACE(r.type + " " + r.response + " order " + std::to_string(r.order) + " on " + code);
      ActiveFilterDesigner d;
      Specify(d, r, circuit);
      CCirDoc* built = Build(d);
      ASSERT_NE(built, nullptr);
      Compare(*built, r, "V(OUT)");
      CloseFilterDocumentsOfTest();
    }
  }
}

// The first-order stage of an odd low-pass or high-pass, each of the three choices, behind
// Sallen-Key stages.
TEST_F(StageTemplateTest, EveryOddStageChoiceHasTheDesignResponse) {
  int checked = 0;
  for (const DesignReference& r : ReadDesigns()) {
    const int type = TypeOf(r.type);
    if ((type != kFilterLowPass && type != kFilterHighPass) || r.order % 2 == 0) continue;
    for (int choice = 0; choice < 3; ++choice) {
      SCOPED_TRACE(r.type + " " + r.response + " order " + std::to_string(r.order) + " odd stage " +
                   std::to_string(choice + 1));
      ActiveFilterDesigner d;
      Specify(d, r, kCircuitSallenKey);
      d.spec.oddLowPassStage = d.spec.oddHighPassStage = choice;
      CCirDoc* built = Build(d);
      ASSERT_NE(built, nullptr);
      Compare(*built, r, "V(OUT)");
      CloseFilterDocumentsOfTest();
      ++checked;
    }
  }
  EXPECT_GE(checked, 12);
}

// The passive ladders, Standard and Dual, of every Butterworth and (odd) Chebyshev design:
// twice the output, behind the source and load divider, is the response.
TEST_F(StageTemplateTest, EveryLadderHasTheDesignResponse) {
  for (const DesignReference& r : ReadDesigns()) {
    const int response = ResponseOf(r.response), type = TypeOf(r.type);
    if (type == kFilterDelay || response > kResponseChebyshev) continue;
    if (response == kResponseChebyshev && r.order % 2 == 0) continue;
    for (int dual = 0; dual <= 1; ++dual) {
      SCOPED_TRACE(r.type + " " + r.response + " order " + std::to_string(r.order) + (dual ? " Dual" : " Standard"));
      PassiveFilterDesigner d;
      Specify(d, r, 0);
      d.spec.passiveCircuit = dual;
      CCirDoc* built = Build(d);
      ASSERT_NE(built, nullptr);
      Compare(*built, r, "2*V(OUT)");
      CloseFilterDocumentsOfTest();
    }
  }
}

}  // namespace
}  // namespace qv
