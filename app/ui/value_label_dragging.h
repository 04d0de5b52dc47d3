#pragma once
// Connects the schematic view's value-label drag to the run's label tables: the labels of
// parts can be moved; the moved offsets go into the circuit's Condition Offsets section.
namespace qv {

void InstallValueLabelDragging(bool install);

}  // namespace qv
