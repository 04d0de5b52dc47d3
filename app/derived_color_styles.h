#pragma once
// The display styles of the preferences that hold the colours of new 3D windows and
// Monte Carlo histograms, in the order of those windows' Color pages.
namespace qv {

extern const int k3DColorStyles[9];
extern const int kHistogramColorStyles[8];
// The styles (and the patch colouring) into DerivedColors(), as new windows take them.
void PublishDerivedColorDefaults();
// The colours the windows' "Set Default" chose (DerivedColors()) back into the styles.
void KeepDerivedColorDefaults();

}  // namespace qv
