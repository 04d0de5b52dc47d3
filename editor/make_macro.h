#pragma once
// Make Macro: the boxed, selected part of a schematic page becomes a macro circuit file,
// a component "name" (the file's base name) with an AutoMacro pin box in Macro.cmp, and
// one part of that component in the region's place wired through its pins.
#include <functional>
#include <string>
#include <vector>

#include "circuit/attribute_ops.h"
#include "circuit/cir_doc.h"
#include "core/message_id.h"
#include "core/paths.h"

namespace qv {

inline constexpr int kMakeMacroCommand = 17224;
inline constexpr MessageId kMsgWireOnMacroBox = 12501;
inline constexpr MessageId kMsgMacroComponentExists = 12502;
inline constexpr MessageId kMsgMacroNameInOpenCircuit = 12504;
inline constexpr MessageId kMsgMacroBoxTooSmall = 12505;
inline constexpr MessageId kMsgMacroSameAsSource = 12516;
inline constexpr MessageId kMsgMacroFileExists = 13655;

// The questions of the command; unset ones take the default answer (overwrite: no;
// pin name: the first text).
struct MakeMacroQuestions {
  std::function<bool(MessageId id, const std::string& name)> overwrite;
  // Of several node-name texts of one node: the index chosen, -1 for none.
  std::function<int(const std::vector<std::string>& texts)> choosePinName;
  // Measures the title text of the macro page (unset: a line is 12 fine units high).
  TextMeasure titleMeasure;
};

// The proposed macro file: the circuit's path with the extension MAC.
std::string ProposedMacroPath(const CCirDoc& source);
// The file a typed macro file name stands for: the extension MAC added when it has none.
std::string MacroFilePath(const std::string& typed);
// The open document of the file (path compared without case), null when none.
CIODoc* OpenDocumentOfPath(const std::string& path);
// The title text of a macro page: "<name> Macro", and the line "Created on <stamp>" when
// the date and time stamp is not empty.
std::string MacroTitleText(const std::string& name, const std::string& stamp);

// Makes the macro of the selection inside the box region of the page. Any failure is
// reported (unless the user declined) and the source is restored. kMsgOk on success.
MessageId MakeMacro(CCirDoc& source, int page, const std::string& macroPath, const MakeMacroQuestions& questions);

// Names of pins without a text, "Pin1" ... with a counter that grows only on a clash,
// so that all names end unique (without regard to case).
void NameMacroPins(std::vector<std::string>& names);

// The box of the macro part, moved to the origin, shrunk by 2 on each side where a pin
// lies on or beyond it. Pins relative to the box's top-left.
GridRect ShrinkMacroBox(GridRect box, const std::vector<GridPoint>& pins);

}  // namespace qv
