// The analysis statements of a run written back into its SPICE text in each dialect: the
// program's run entry reads the written text back to the same analysis settings (time and
// frequency ranges, points, sweeps, temperature, stepping entries, watch lists, printed
// and plotted rows), within what each dialect can say.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "analysis/limits_data.h"
#include "app/run_entry.h"
#include "circuit/cir_doc.h"
#include "core/document_list.h"
#include "core/number_eval.h"
#include "core/text_utils.h"
#include "netlist/circuit_compile.h"
#include "netlist/reader/netlist_source.h"
#include "netlist/statements/statement_analysis_write.h"
#include "plot/g2d_doc.h"
#include "sweep/stepping_entry.h"
#include "tests/app/engine_fixture.h"

namespace qv {
namespace {

struct Settings {
  AnalysisLimitsData limits;
  SteppingTable stepping;
};

double Number(const std::string& text) { return EvaluateNumberTextOrZero(text.c_str()); }

// A range or list compared by value, item by item.
void ExpectSameNumbers(const std::string& a, const std::string& b, const std::string& what) {
  std::vector<double> x, y;
  std::string item;
  for (const std::string* text : {&a, &b}) {
    std::vector<double>& out = text == &a ? x : y;
    std::size_t start = 0;
    for (std::size_t comma; (comma = text->find(',', start)) != std::string::npos; start = comma + 1)
      out.push_back(Number(text->substr(start, comma - start)));
    out.push_back(Number(text->substr(start)));
  }
  ASSERT_EQ(x.size(), y.size()) << what << ": " << a << " / " << b;
  for (std::size_t i = 0; i < x.size(); ++i) EXPECT_NEAR(x[i], y[i], 1e-9 * std::max(1.0, std::fabs(x[i]))) << what;
}

// An output expression without the parentheses a dialect puts around a whole expression.
std::string Unwrapped(std::string text) {
  if (text.size() >= 2 && text.front() == '(' && text.back() == ')') {
    int depth = 0;
    bool whole = true;
    for (std::size_t i = 0; i < text.size(); ++i) {
      depth += text[i] == '(' ? 1 : text[i] == ')' ? -1 : 0;
      if (depth == 0 && i + 1 < text.size()) whole = false;
    }
    if (whole) return text.substr(1, text.size() - 2);
  }
  return text;
}

void ExpectSameSettings(const Settings& a, const Settings& b, int kind) {
  const AnalysisKindLimits& x = a.limits.kinds[kind];
  const AnalysisKindLimits& y = b.limits.kinds[kind];
  switch (kind) {
    case kLimitsTransient:
      EXPECT_EQ(x.fields[kTranTimeRange], y.fields[kTranTimeRange]);
      ExpectSameNumbers(x.fields[kTranPointCount], y.fields[kTranPointCount], "points");
      EXPECT_EQ(x.fields[kTranMaxTimeStep], y.fields[kTranMaxTimeStep]);
      EXPECT_EQ(x.optionFlags & 0xC0, y.optionFlags & 0xC0);
      break;
    case kLimitsAc:
      EXPECT_EQ(a.limits.acSweepMethod, b.limits.acSweepMethod);
      EXPECT_EQ(x.fields[kAcFrequencyRange], y.fields[kAcFrequencyRange]);
      ExpectSameNumbers(x.fields[kAcPointCount], y.fields[kAcPointCount], "points");
      EXPECT_EQ(x.fields[kAcNoiseInput], y.fields[kAcNoiseInput]);
      EXPECT_EQ(x.fields[kAcNoiseOutput], y.fields[kAcNoiseOutput]);
      break;
    case kLimitsDc:
      EXPECT_EQ(a.limits.dcSweep1Method, b.limits.dcSweep1Method);
      EXPECT_EQ(a.limits.dcSweep2Method, b.limits.dcSweep2Method);
      for (int f : {kDcName1, kDcName2}) EXPECT_EQ(x.fields[f], y.fields[f]);
      for (int f : {kDcRange1, kDcRange2}) ExpectSameNumbers(x.fields[f], y.fields[f], "DC range");
      break;
    default: break;
  }
  ExpectSameNumbers(x.fields[kTemperatureField[kind]], y.fields[kTemperatureField[kind]], "temperature");
  EXPECT_EQ(x.watchExpressions, y.watchExpressions);
  // The rows, matched by expression (the statements are written plots first, so rows may
  // come back in another order).
  ASSERT_EQ(x.rows.size(), y.rows.size());
  for (const LimitsRow& row : x.rows) {
    SCOPED_TRACE(row.yExpression);
    const LimitsRow* back = nullptr;
    for (const LimitsRow& candidate : y.rows)
      if (Unwrapped(candidate.yExpression) == Unwrapped(row.yExpression)) back = &candidate;
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(row.plotGroup, back->plotGroup);
    EXPECT_EQ(row.options & kRowNumericOutput, back->options & kRowNumericOutput);
    EXPECT_EQ(row.yRange, back->yRange);
  }
  for (int e = 0; e < kSteppingUserEntries; ++e) {
    const SteppingEntry& s = a.stepping.entries[kind][e];
    const SteppingEntry& t = b.stepping.entries[kind][e];
    EXPECT_EQ(s.flags, t.flags) << e;
    if (!(s.flags & kStepEnabled)) continue;
    EXPECT_EQ(s.name, t.name);
    EXPECT_TRUE(EqualNoCase(s.parameter, t.parameter)) << s.parameter << " / " << t.parameter;
    ExpectSameNumbers(s.fromText, t.fromText, "step from");
    if (!(s.flags & kStepList)) {
      ExpectSameNumbers(s.toText, t.toText, "step to");
      ExpectSameNumbers(s.stepText, t.stepText, "step");
    }
  }
}

class AnalysisWriteBack : public test::EngineFixture {
 protected:
  // The settings the run entry reads from the text for the kind, in the dialect.
  Settings Read(const std::string& text, int kind, int dialect) {
    auto* document = new CTxtDoc;
    g_documentList.Add(document);  // the reader finds the document's dialect through the list
    document->SetPathName((home.path() / "writeback.cir").string());
    document->spiceDialect = dialect;
    document->PageText(0)->SetText(text);
    EXPECT_EQ(RunAnalysis(*document, kind, false), kMsgOk) << Messages() << text;
    CG2DDoc& analysis = AnalysisDocumentOf(*document);
    Settings settings{analysis.limits, analysis.stepping};
    EndAnalysis(*document, false);
    ReleaseCompileData(*document);
    delete document;
    return settings;
  }
  // Read, write back in the dialect, read again: the same settings.
  void RoundTrip(const std::string& text, int kind, int dialect) {
    SCOPED_TRACE(dialect);
    const Settings first = Read(text, kind, dialect);
    TextBuffer written;
    written.SetText(text);
    AnalysisWriteContext context;
    context.dialect = dialect;
    ASSERT_EQ(WriteBackAnalysisLimits(written, first.limits, &first.stepping, kind, context), kMsgOk);
    const Settings second = Read(written.Text(), kind, dialect);
    SCOPED_TRACE(written.Text());
    ExpectSameSettings(first, second, kind);
  }
};

const int kDialects[] = {kDialectSpice2G, kDialectPSpice, kDialectSpice3, kDialectHSpice};

TEST_F(AnalysisWriteBack, TransientSettingsReadBackInEveryDialect) {
  const std::string text =
      "transient\nV1 1 0 PULSE(0 1 0 1U 1U 5U 10U)\nR1 1 2 1K\nC1 2 0 1N\n.PARAM RX=1K\n"
      ".TRAN 0.2U 20U 0 0.1U UIC\n.TEMP 35\n.STEP PARAM RX LIST 1K 2K 5K\n.STEP LIN R1 1K 3K 1K\n"
      ".WATCH TRAN V(2) I(R1)\n.PRINT TRAN V(2) V(1)-V(2)\n.PLOT TRAN V(1) V(2) (0,1)\n.END\n";
  for (int dialect : kDialects) RoundTrip(text, kLimitsTransient, dialect);
}

TEST_F(AnalysisWriteBack, AcSettingsReadBackInEveryDialect) {
  const std::string text =
      "ac\nV1 1 0 AC 1\nR1 1 2 1K\nC1 2 0 1N\n.AC DEC 10 1 1MEG\n.NOISE V(2) V1 10\n.TEMP 40\n"
      ".PRINT AC VDB(2) VP(2)\n.PLOT AC VM(2)\n.END\n";
  for (int dialect : kDialects) RoundTrip(text, kLimitsAc, dialect);
  RoundTrip("lin\nV1 1 0 AC 1\nR1 1 0 1K\n.AC LIN 20 1K 21K\n.PRINT AC VR(1)\n.END\n", kLimitsAc, kDialectPSpice);
}

TEST_F(AnalysisWriteBack, DcSettingsReadBackInEveryDialect) {
  const std::string text = "dc\nV1 1 0 DC 1\nV2 2 0 DC 1\nR1 1 2 1K\n.DC V1 0 5 0.5 V2 1 2 0.5\n.PRINT DC V(1) I(R1)\n.END\n";
  for (int dialect : kDialects) RoundTrip(text, kLimitsDc, dialect);
  // Logarithmic and list sweeps exist in PSpice only.
  RoundTrip("dclog\nV1 1 0 DC 1\nR1 1 0 1K\n.DC DEC V1 1 100 5\n.PRINT DC I(R1)\n.END\n", kLimitsDc, kDialectPSpice);
  RoundTrip("dclist\nV1 1 0 DC 1\nR1 1 0 1K\n.DC V1 LIST 1 3 7\n.PRINT DC I(R1)\n.END\n", kLimitsDc, kDialectPSpice);
}

}  // namespace
}  // namespace qv
