#pragma once
// Registers the kinds of this group with the solver: function, table, Laplace and
// frequency-table sources, lossy lines and IGBTs (routines, branch numbering, states,
// the step limit of the convolution and of the lines' delays).

namespace qv {

void InstallBehaviouralSourcesLinesAndIgbts();

}  // namespace qv
