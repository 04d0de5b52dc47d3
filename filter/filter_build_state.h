#pragma once
// What one build of a filter circuit works with: the designer, the loaded stage library,
// the components it places, the circuits it builds into, and the parts, labels and pin
// points of this build. Shared by the builder, the stage placement and the model text.
#include <map>
#include <string>
#include <vector>

#include "circuit/grid_rect.h"
#include "core/message_id.h"
#include "filter/stage_library.h"

namespace qv {

class CFilterDesigner;
class CCirDoc;
struct CircuitElement;
struct ComponentDefinition;
struct GridTextRecord;

// The geometry of a stage template once laid in its own coordinates.
struct StageGeometry {
  GridRect box{30000, 30000, 0, 0};  // part pins and wire ends
  GridPoint in{0, 0}, out{0, 0};
  bool hasIn = false, hasOut = false;
  int shiftX = 0;  // moves a template standing too close to the left edge
};

struct FilterBuild {
  explicit FilterBuild(CFilterDesigner& d) : designer(d) {}

  CFilterDesigner& designer;
  StageLibrary library;
  const ComponentDefinition* ground = nullptr;
  const ComponentDefinition* resistor = nullptr;
  const ComponentDefinition* capacitor = nullptr;
  const ComponentDefinition* inductor = nullptr;
  const ComponentDefinition* pulse = nullptr;
  const ComponentDefinition* opamp = nullptr;
  const ComponentDefinition* battery = nullptr;
  const ComponentDefinition* spdtSwitch = nullptr;
  CCirDoc* main = nullptr;
  CCirDoc* macro = nullptr;
  CCirDoc* target = nullptr;
  std::string macroPath;
  // The parts this build placed in the target, with the numeric value of resistors,
  // capacitors and inductors (the element row's scaled value before rounding).
  std::vector<CircuitElement*> placedParts;
  std::map<const CircuitElement*, double> partValues;
  std::vector<GridTextRecord*> placedTexts;
  std::vector<GridPoint> removedPoints;
  GridTextRecord* outLabel = nullptr;  // the target's current "Out"
  int firstRow = 0;
  int lowestRow = 0;                   // below the stages and their labels
  int leftEdge = 0;

  const ComponentDefinition* ComponentOfType(int electricalType) const;
};

// The template's geometry with the components of this build.
StageGeometry MeasureStageTemplate(const FilterBuild& build, const std::vector<StageRecord>& records);
// Copies the template's labels (not "In", "Out", those holding "Cell" or a blank) into
// the target, shifted.
void CopyStageLabels(FilterBuild& build, const std::vector<StageRecord>& records, int dx, int dy);
// Copies the template's wires and parts into the target, shifted, valuing resistors,
// capacitors and inductors from column `stage` of the element table.
MessageId PlaceStageParts(FilterBuild& build, const std::vector<StageRecord>& records, int dx, int dy, int stage);
// The describing label of a stage above it (active designs with polynomial text); the
// y of its lower edge, or y itself when no label is made.
int AddStageLabel(FilterBuild& build, bool afterGain, int stageNumber, int x0, int x1, int y, int labelKind,
                  int gainIndex);
// Appends a template at the target's current "Out"; false when it is not in the library.
bool PlaceStageAtOutput(FilterBuild& build, bool afterGain, const std::string& name, int stageNumber, int labelKind,
                        int gainIndex);
// Comments out (its first character made "*") the circuit's definition of the name a
// ".define" text declares: the first grid text of a schematic page, else the first line
// of a text page, that defines it.
void CommentOutDefine(CCirDoc& circuit, const std::string& text);
// A grid text of the target (a node name when it is a plain identifier).
GridTextRecord* AddBuildText(FilterBuild& build, CCirDoc& circuit, const std::string& text, int x, int y);
// A part of the component at the grid point, turned by the orientation, with the default
// attributes of its type; null when the component is missing or memory runs out.
CircuitElement* AddBuildPart(FilterBuild& build, CCirDoc& circuit, const ComponentDefinition* component, int x, int y,
                             int orientation, bool named);
// Places a two-pin part so that pin `pin` lands on the point, its other pin `length` grid
// steps in the direction the orientation gives.
CircuitElement* AddPartWithPinAt(FilterBuild& build, CCirDoc& circuit, const ComponentDefinition* component,
                                 int pin, GridPoint at, int orientation, bool named);
GridPoint PinPosition(const CircuitElement& part, int pin);
void AddBuildWire(CCirDoc& circuit, GridPoint a, GridPoint b);

// The first occurrence of the pattern (case ignored) from `from` on, or npos.
std::size_t FindTextNoCaseAt(const std::string& text, const char* pattern, std::size_t from);
// The models of the filter on the models page of the main circuit (and the macro's).
void WriteModelText(FilterBuild& build);
// The two-pin macro component "IN", "OUT" in Filter.cmp and its part in the main circuit.
MessageId PlaceMacroPart(FilterBuild& build);

}  // namespace qv
