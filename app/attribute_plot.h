#pragma once
// The document of the attribute plot: a hidden schematic on which the characteristic
// curve of the part being edited is built and run, its 2D analysis document (the plot),
// and what each curve choice remembers (whether its defaults apply, the analysis kind and
// limits texts last used), so that limits edited for one curve survive a change of curve.
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "app/attribute_plot_circuits.h"
#include "core/message_id.h"

namespace qv {

class CCirDoc;
class CG2DDoc;
struct CircuitElement;

inline constexpr int kAttributePlotCurveChoices = 4;
inline constexpr int kAttributePlotLimitsTexts = 10;

// What the part attribute dialog hands the plot: the circuit being edited, the working
// copy of the part, its model name and the chosen curve.
struct AttributePlotInput {
  CCirDoc* circuit = nullptr;
  const CircuitElement* part = nullptr;
  std::string modelName;
  // The model statement as the dialog's parameter grid holds it while edited; empty: the
  // circuit's or library's statement of the model name.
  std::string modelText;
  std::string level;  // the model's LEVEL field ("" or "UNDEFINED": level 1)
  // A stimulus's commands as the dialog's definition text holds them (before OK too);
  // empty: the part's COMMAND.
  std::string stimulusCommands;
  int curve = 0;
  std::string curveName;
  int plotWidth = 400;  // the plot's width in pixels
};

class AttributePlotDocument {
 public:
  AttributePlotDocument();
  ~AttributePlotDocument();
  AttributePlotDocument(const AttributePlotDocument&) = delete;
  AttributePlotDocument& operator=(const AttributePlotDocument&) = delete;

  // Test seam: the hidden test circuit the run was made from.
  CCirDoc& Schematic() { return *schematic_; }
  // The plot: the hidden schematic's analysis document.
  CG2DDoc& Plot();

  // Builds and runs the test circuit of the input's curve. 0 with a plot; otherwise the
  // reason (kMsgAlreadyReported after a report; kMsgNoCurve for a part or curve without
  // a test circuit, or without the model text it needs). A computation asked for while
  // one runs is ignored (kMsgBusy).
  MessageId ComputePlotData(const AttributePlotInput& input);
  // Leaves the hidden schematic's analysis and empties it.
  void EndPlotRun();
  bool Busy() const { return busy_; }
  bool AnalysisActive() const { return analysisActive_; }
  int Kind() const { return kind_; }

  // Per curve choice: the defaults flag, the kind and the limits texts last used.
  struct CurveChoice {
    bool useDefaults = true;
    int kind = -1;
    std::array<std::string, kAttributePlotLimitsTexts> texts{};
  };
  std::array<CurveChoice, kAttributePlotCurveChoices> choices{};
  // The limits dialog is open: its edits hold the limits, the defaults do not apply.
  bool limitsDialogOpen = false;

  // Called around the run so that a window can disable itself and follow the run.
  std::function<void(bool running)> onBusy;
  // Called with true before the hidden schematic's analysis starts or ends and with false
  // after: the plot window is not the analysis window the run entry would close.
  std::function<void(bool detach)> detachView;

  static constexpr MessageId kMsgNoCurve = 1, kMsgBusy = 2;

 private:
  void EmptySchematic();

  std::unique_ptr<CCirDoc> schematic_;
  bool busy_ = false;
  bool analysisActive_ = false;
  bool firstComputation_ = true;
  int kind_ = -1;
};

}  // namespace qv
