// The write-back of the in-place attribute editor: an unchanged text records nothing, a
// changed one is stored; model names are cut to 49 characters and a gate becomes one
// upper-case letter.
#include <gtest/gtest.h>

#include "circuit/attribute_names.h"
#include "editor/attribute_text_edit.h"
#include "tests/editor/editor_fixture.h"

namespace qv {
namespace {

TEST(AttributeTextEdit, StoredTextsAreSanitized) {
  struct Case {
    int key;
    std::string typed, stored;
  };
  const std::string longName(60, 'M');
  const Case cases[] = {
      {kAttrModel, longName, std::string(49, 'M')},
      {kAttrTimingModel, "IO_STD", "IO_STD"},
      {43, "b", "B"},
      {43, "7", "A"},
      {43, "", "A"},
      {kAttrValue, longName, longName},
  };
  for (const Case& c : cases) EXPECT_EQ(SanitizedAttributeText(c.key, c.typed), c.stored) << c.key << " " << c.typed;
}

TEST(AttributeTextEdit, OnlyAChangedTextIsWritten) {
  test::Drawing d;
  CircuitElement& r = d.Part(*d.lib.resistor, 10, 10);
  AttributeRecord* value = SetAttributeValue(d.doc.circuit, r, kAttrValue, std::string_view("1k"));
  ASSERT_NE(value, nullptr);
  EXPECT_FALSE(CommitAttributeText(d.doc, r, *value, "1k"));
  EXPECT_TRUE(CommitAttributeText(d.doc, r, *value, "2k2"));
  EXPECT_EQ(GetAttributeValue(&r, kAttrValue), "2k2");
}

TEST(AttributeTextEdit, SpiceSourcesEditOnSeveralLines) {
  EXPECT_TRUE(EditsAttributeOnLines(30));
  EXPECT_TRUE(EditsAttributeOnLines(11));
  EXPECT_FALSE(EditsAttributeOnLines(2));
}

}  // namespace
}  // namespace qv
