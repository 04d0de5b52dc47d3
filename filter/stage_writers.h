#pragma once
// The stage writers: one per filter type, each walking the stages of a design once. For
// every stage a writer fills the stage list (or rebuilds the stage from an edited list),
// computes the normalised element values of the stage's circuit in an active design, and
// writes the stage's factor into the response texts and its own text (transfer
// function, poles, zeros). The texts are expressions in the normalised frequency U
// (".define U (S/(2*PI*fc))"); the delay writer's factors are in S.
#include <string>

#include "core/message_id.h"

namespace qv {

class CFilterDesigner;

// Arguments of every writer: the prototype order, the band's Q (bandpass and notch; 1
// for low-pass and high-pass; the delay for the delay type), the ripple in dB, the
// passband gain as a linear factor, the steepness and the attenuation in dB.
struct StageWriterArguments {
  int order = 2;
  double bandRatio = 1;
  double rippleDb = 0;
  double gain = 1;
  double steepness = 1;
  double attenuationDb = 0;
};

MessageId WriteLowPassStages(CFilterDesigner& designer, const StageWriterArguments& a);
MessageId WriteHighPassStages(CFilterDesigner& designer, const StageWriterArguments& a);
MessageId WriteBandpassStages(CFilterDesigner& designer, const StageWriterArguments& a);
MessageId WriteNotchStages(CFilterDesigner& designer, const StageWriterArguments& a);
MessageId WriteDelayStages(CFilterDesigner& designer, const StageWriterArguments& a);

// The circuit of stage k (from 1): the stage list's choice in an active design, the
// ladder form in a passive one.
int GetStageCircuit(const CFilterDesigner& designer, int k);

// A number of the texts in the designer's polynomial (or component) number format.
std::string FormatPolyNumber(const CFilterDesigner& designer, double x);
std::string FormatCompNumber(const CFilterDesigner& designer, double x);

// |(U^2 + zs)/(U^2 + b U + c)| at U = j 2 pi f.
double StageMagnitudeAt(double f, double zs, double b, double c);
// The magnitude at f of the Sallen-Key zero stage k built from its element rows.
double GainAdjustedStageMagnitude(CFilterDesigner& designer, double f, int k);

// printf into a text.
std::string FormatToString(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace qv
