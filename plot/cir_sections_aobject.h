#pragma once
// The circuit file's [AObject] sections: the objects placed on the 2D analysis window of
// each analysis kind, one section per object after the section of the kind's window.
#include <vector>

#include "core/message_id.h"
#include "plot/plot_object.h"

namespace qv {

class CircuitFile;
class CG2DDoc;

MessageId SerializeAObjectSection(CircuitFile& file);
// Writes the objects of one analysis kind (called by the window sections).
MessageId WriteKindObjects(CircuitFile& file, CG2DDoc& document, int kind);
// Writes a list of objects: with the "Analysis" key (the 2D window's) and with the curve
// indices ("w", not for 3D and Monte Carlo windows).
MessageId WritePlotObjects(CircuitFile& file, const std::vector<PlotObject>& objects, int kind, bool analysisKey,
                           bool panels);
void InstallPlotObjectSections();

}  // namespace qv
