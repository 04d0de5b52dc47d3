/*
 * Runs the text prompt in the shared shape text font and writes the font back only after OK with
 * some text, so other endings leave it unchanged.
 */
#include "libedit/ui/new_shape_text.h"

#include "libedit/shape_edit_steps.h"
#include "platform/dialog2.h"
#include "platform/small_dialogs.h"

namespace qv {
namespace {

constexpr int kTextTemplate = 3105;

}  // namespace

std::string AskNewShapeText(QWidget* owner) {
  TextPromptRequest prompt;
  prompt.templateId = kTextTemplate;
  prompt.owner = owner;
  prompt.font = ShapeTextFont();
  prompt.flags = kPromptUseFont | kPromptFocusText;
  if (prompt.Run() != kIdOk || prompt.text.empty()) return {};
  ShapeTextFont() = prompt.font;
  return prompt.text;
}

}  // namespace qv
