#pragma once
// The circuit file's [Watch] and [Breakpoint] sections: per analysis kind the watch
// window's expressions, value format, column width and placements, and the breakpoint
// expressions with their enable flags.
#include "core/message_id.h"

namespace qv {

class CircuitFile;

MessageId SerializeWatchSection(CircuitFile& file);
MessageId SerializeBreakpointSection(CircuitFile& file);
void InstallWatchSections();

}  // namespace qv
