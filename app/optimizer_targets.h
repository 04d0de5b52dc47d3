#pragma once
// What a Find row of the optimizer names, and how its value is written into a SPICE
// text: a part's value, a parameter of the part's model, a model parameter named by model
// type and model name, or a symbolic .define. The optimizer's trials and Apply both edit
// the text through these, so a trial reaches the circuit exactly as an applied value does.
#include <string>
#include <vector>

#include "core/message_id.h"
#include "sweep/stepping_entry.h"

namespace qv {

// kSourceValue: "dc.value", "ac.magval" or "ac.phaseval" of an independent source.
enum class OptimizerTargetKind { kNone, kPartValue, kSourceValue, kPartModelParameter, kModelParameter, kDefine };

struct OptimizerTarget {
  OptimizerTargetKind kind = OptimizerTargetKind::kNone;
  std::string name;       // the part, the model or the define as written in the row
  std::string parameter;  // the model parameter (empty for values and defines)
  std::string modelType;  // the model type keyword of a model parameter row
  std::vector<std::string> tokens;  // the row's tokens, "(" and ")" included
  int nameToken = 0;                // index of the target name among the tokens
};

// Parses a Find row's parameter text: [DEC|OCT|LIN] then "PARAM name", "TYPE model(param)"
// or "part[(param)]". A text that is empty or begins with "*" gives kind kNone.
OptimizerTarget ParseOptimizerTarget(const std::string& text);

// The row text rebuilt from the tokens: one blank between tokens, none before "(" or ")".
std::string JoinOptimizerTokens(const std::vector<std::string>& tokens);

// The stepping entry a trial of the target borrows: a Component entry for a part's value,
// a source's value or a parameter of the part's model, a Model entry ("TYPE name") for a
// model parameter, a Symbolic entry for a define; enabled, List method, no value yet.
void FillTargetSteppingEntry(const OptimizerTarget& target, SteppingEntry& entry);

// The value text of a SPICE source: DC value, AC magnitude and phase, and a transient
// function with its argument texts (in the order of FormatSourceValue's indexes).
enum class SourceFunctionKind { kNone, kPulse, kSin, kExp, kPwl, kSffm, kNoise, kGaussian, kDefine };
struct SourceValueText {
  std::string dc, acMagnitude, acPhase;
  SourceFunctionKind function = SourceFunctionKind::kNone;
  std::vector<std::string> arguments;
  std::string points;  // a PWL's point list, kept as written
};
// "DC v", "AC mag [phase]" (a phase alone with magnitude 0), then the function's name and
// its arguments up to the last one given (an empty one before it written as 0); a Define
// value is its DC text alone.
std::string FormatSourceValue(const SourceValueText& source);

// Writes value (a number text) into the SPICE text for the target. A source's transient
// function argument ("pulse.v2") rebuilds the line's value text with FormatSourceValue. 0, or the message of
// what is not there (the target is named in `missing`).
MessageId SetTargetValueInText(std::string& text, const OptimizerTarget& target, const std::string& value,
                               std::string& missing);

// The model named by a part's line (the token after its name that names a .MODEL of the
// text); empty when none.
std::string ModelOfPart(const std::string& text, const std::string& part);

// --- Apply's own edits -------------------------------------------------------------
// Comments the .define line of name out ("*" for its first character) and adds
// ".define name value" before the .END line (or at the end). False when there is none.
bool ReplaceDefineInText(std::string& text, const std::string& name, const std::string& value);
// Adds ".define name value" before the .END line (or at the end).
void AddDefineToText(std::string& text, const std::string& name, const std::string& value);
// A copy of the .MODEL statement (with its continuation lines) of model under newName,
// added before the .END line; false when there is no such model.
bool CopyModelInText(std::string& text, const std::string& model, const std::string& newName);
// Every part line whose model token is oldName gets newName (only the named part when
// part is not empty). Returns how many lines changed.
int SwitchPartsToModel(std::string& text, const std::string& oldName, const std::string& newName,
                       const std::string& part);
bool TextHasModel(const std::string& text, const std::string& model);

}  // namespace qv
