#pragma once
// The range a logarithmic plot axis can show.
namespace qv {

// Makes low .. high a range a log axis shows: ascending, within 1e-50 .. 1e50; a top not
// above 0 becomes 1e-4, and a bottom not above the floor (data that reach 0, which the
// plot stores as 1e-50) becomes the top times 1e-5, five decades under it.
void LogAxisBounds(double& low, double& high);

}  // namespace qv
