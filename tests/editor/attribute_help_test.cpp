// The help text the attribute dialog shows for a "Param:" attribute comes from the .HELP
// lines of the circuit's text pages; other attributes and unknown keys have none.
#include <gtest/gtest.h>

#include "circuit/cir_doc.h"
#include "editor/attribute_help.h"

namespace qv {
namespace {

TEST(AttributeHelp, ParamAttributesTakeTheirHelpLine) {
  CCirDoc doc;
  doc.PageText(1)->SetText(".help GAIN \"Voltage gain of the stage\"\r\n.HELP FC corner frequency\r\nR1 1 0 1k\r\n");
  EXPECT_EQ(ParameterHelpText(doc, "Param:GAIN"), "Voltage gain of the stage");
  EXPECT_EQ(ParameterHelpText(doc, "PARAM:gain"), "Voltage gain of the stage");
  EXPECT_EQ(ParameterHelpText(doc, "Param:FC"), "Warning Missing Quotes on .help command for 'FC'.");
  EXPECT_EQ(ParameterHelpText(doc, "Param:OTHER"), "");
  EXPECT_EQ(ParameterHelpText(doc, "GAIN"), "");
  EXPECT_EQ(ParameterHelpText(doc, "Param:"), "");
}

}  // namespace
}  // namespace qv
