#pragma once
// The circuit file's [AObject] sections: the objects placed on the 2D analysis window of
// each analysis kind, one section per object after the section of the kind's window.
#include "core/message_id.h"

namespace qv {

class CircuitFile;
class CG2DDoc;

MessageId SerializeAObjectSection(CircuitFile& file);
// Writes the objects of one analysis kind (called by the window sections).
MessageId WriteKindObjects(CircuitFile& file, CG2DDoc& document, int kind);
void InstallPlotObjectSections();

}  // namespace qv
