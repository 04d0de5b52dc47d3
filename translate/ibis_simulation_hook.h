#pragma once
// The transient run the IBIS coefficient solver needs: the program's own simulator runs
// a SPICE text file and hands back its plotted curves. The run lives in the application
// layer; it installs this hook at start-up.
#include <string>
#include <utility>
#include <vector>

#include "core/message_id.h"

namespace qv::ibis {

// One plotted curve: (time, value) points in time order.
using IbisRunCurve = std::vector<std::pair<double, double>>;

struct IbisSimulationHooks {
  // Runs the transient analysis of the SPICE text file at path; fills the plotted curves
  // in plot order and the run's start time. Null: no simulator (no coefficients).
  MessageId (*runTransient)(const std::string& path, std::vector<IbisRunCurve>& curves, double& startTime) = nullptr;
};
IbisSimulationHooks& IbisSimulation();

}  // namespace qv::ibis
