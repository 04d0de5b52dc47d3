#pragma once
// The titles of the distortion analysis's plots: "Amplitude of V(OUT) vs Frequency" and its
// siblings, one over each plotted row, as text objects of the window (the user may move,
// change or delete them). A title the program placed stays centred just above its plot
// as the plot moves; one the user moved stays where it was put.
namespace qv {

class CG2DDoc;

// Places (or keeps, or removes) the four rows' titles: a row whose panel is plotted gets
// its title while the kind's Place Text option is on; otherwise its title goes. A title
// made for an earlier output expression gives way to the new one.
void PlaceDistortionTitles(CG2DDoc& document);

}  // namespace qv
