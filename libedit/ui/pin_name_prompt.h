#pragma once
// The "Pin Name" prompt of the placement view, in the forms the own-pin types need: a
// macro or subcircuit pin (analog or digital, hidden with the node it joins), a
// constraint pin, a LOGICEXP input or output, a PINDLY enable or reference pin, a PINDLY
// path (input and output names) and a new PINDLY pin (path, enable or reference).
#include <string>

class QWidget;

namespace qv {

inline constexpr int kPromptMacroPin = 3109, kPromptConstraintPin = 3110, kPromptLogicPin = 3111,
                     kPromptDelayControlPin = 3112, kPromptDelayPath = 3113, kPromptNewDelayPin = 3114;
inline constexpr int kPromptOk = 1, kPromptCancel = 2, kPromptDelete = 25;

struct PinPromptRequest {
  int form = kPromptMacroPin;  // one of the kPrompt... forms; a new path comes back as 3113
  std::string name;            // the pin's name (a path's input)
  std::string second;          // a path's output, or the node a hidden pin joins
  char kind = 'a';             // 'a'/'d', 'i'/'o', 'e'/'r'
  bool hidden = false;         // a macro or subcircuit pin joined to a node
};

// Runs the prompt; kPromptOk, kPromptCancel or kPromptDelete.
int RunPinNamePrompt(QWidget* parent, PinPromptRequest& request);

}  // namespace qv
