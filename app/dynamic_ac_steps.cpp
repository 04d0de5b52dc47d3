/*
 * Walks through the pairings of a frequency list and a temperature list, with the frequency
 * changing fastest. Start parses both lists and keeps their texts. Next and Previous only move the
 * indices, so RunDynamicAcStep has to follow to show the new pair. It overwrites the list texts in
 * the analysis limits, which is why StopDynamicAcSteps puts the kept ones back.
 */
#include "app/dynamic_ac_steps.h"

#include <cstdio>

#include "app/dynamic_mode.h"
#include "app/run_entry.h"
#include "circuit/cir_doc.h"
#include "core/value_list.h"
#include "plot/g2d_doc.h"
#include "sweep/temperature_list.h"

namespace qv {
namespace {

std::string NumberText(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// The remainder of a negative index is negative or zero, hence the added n: index -1 with 3
// entries goes from -1 to 2.
int Wrap(int index, std::size_t count) {
  const int n = static_cast<int>(count);
  return n == 0 ? 0 : ((index % n) + n) % n;
}

}  // namespace

bool DynamicAcSteps::Start(const std::string& frequencyText, const std::string& temperatureText) {
  int count = 0;
  MessageId error = kMsgOk;
  std::vector<double> f = ParseNumberList(frequencyText.c_str(), count, error);
  if (error != kMsgOk) return false;
  if (count >= 0 && static_cast<std::size_t>(count) < f.size()) f.resize(static_cast<std::size_t>(count));
  std::vector<double> t;
  constexpr int kListMethod = 1;
  if (BuildTemperatureList(temperatureText, kListMethod, t) != kMsgOk) return false;
  if (f.empty() || t.empty()) return false;
  // The members change only after both lists have parsed, so a failed Start leaves the earlier
  // state as it was.
  frequencies = std::move(f);
  temperatures = std::move(t);
  frequencyIndex = temperatureIndex = 0;
  keptFrequencies = frequencyText;
  keptTemperatures = temperatureText;
  active = true;
  return true;
}

void DynamicAcSteps::Next() {
  if (++frequencyIndex >= static_cast<int>(frequencies.size())) {
    frequencyIndex = 0;
    temperatureIndex = Wrap(temperatureIndex + 1, temperatures.size());
  }
}

void DynamicAcSteps::Previous() {
  // With 3 frequencies and 2 temperatures, a step back from indices 0 and 0 lands on 2 and 1, the
  // last pair.
  if (--frequencyIndex < 0) {
    frequencyIndex = Wrap(-1, frequencies.size());
    temperatureIndex = Wrap(temperatureIndex - 1, temperatures.size());
  }
}

double DynamicAcSteps::Frequency() const {
  return frequencies.empty() ? 0.0 : frequencies[static_cast<std::size_t>(Wrap(frequencyIndex, frequencies.size()))];
}
double DynamicAcSteps::Temperature() const {
  return temperatures.empty() ? 0.0
                              : temperatures[static_cast<std::size_t>(Wrap(temperatureIndex, temperatures.size()))];
}

MessageId RunDynamicAcStep(CCirDoc& document, const DynamicAcSteps& steps) {
  if (!steps.active) return kMsgOk;
  CG2DDoc& analysis = AnalysisDocumentOf(document);
  analysis.limits.dynamicAcFrequencies = NumberText(steps.Frequency());
  analysis.limits.dynamicAcTemperature = NumberText(steps.Temperature());
  return RerunDynamicAnalysis(document);
}

void StopDynamicAcSteps(CCirDoc& document, DynamicAcSteps& steps) {
  if (!steps.active) return;
  CG2DDoc& analysis = AnalysisDocumentOf(document);
  analysis.limits.dynamicAcFrequencies = steps.keptFrequencies;
  analysis.limits.dynamicAcTemperature = steps.keptTemperatures;
  // This also clears the kept texts, so it has to come after they are restored.
  steps = DynamicAcSteps{};
}

}  // namespace qv
