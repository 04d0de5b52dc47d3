#pragma once
// The AC measurement the filter tests ask of a generated circuit.
#include <gtest/gtest.h>

#include <string>

#include "analysis/limits_data.h"
#include "circuit/cir_doc.h"
#include "filter/design_entry.h"
#include "plot/g2d_doc.h"

namespace qv::test {

// The analysis the tests ask of a generated circuit: its AC rows replaced by the one
// measured (printed into the numeric output in plain scientific numbers) over 21 points
// from 100 Hz to 10 kHz, logarithmically, the points of the references.
inline void MeasureAc(CCirDoc& circuit, const std::string& y) {
  CG2DDoc* analysis = FilterAnalysisDocument(circuit);
  ASSERT_NE(analysis, nullptr);
  AnalysisKindLimits& ac = analysis->limits.kinds[kLimitsAc];
  ac.fields[kAcFrequencyRange] = "10000,100";
  ac.fields[kAcPointCount] = "21";
  analysis->limits.acSweepMethod = kSweepLog;
  ASSERT_EQ(analysis->limits.SetLimitsRowCount(kLimitsAc, 1), kMsgOk);
  LimitsRow& row = ac.rows[0];
  row.Init();
  row.xExpression = "F";
  row.yExpression = y;
  row.plotGroup = '1';
  row.options |= kRowNumericOutput | kRowLinearY;
  for (NumberFormat* f : {&row.formats.valueX, &row.formats.valueY}) f->SetSpec("10E");
  row.formats.scaleFactorX = row.formats.scaleFactorY = "None";
}

}  // namespace qv::test
