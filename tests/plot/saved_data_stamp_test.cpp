// The circuit stamp kept with saved analysis data: the same circuit gives the stamp files
// written earlier hold (a stored number), and any change of a text page, a part's place or
// an attribute gives another.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "circuit/attribute_names.h"
#include "circuit/cct_doc.h"
#include "core/state_registry.h"
#include "core/text_buffer.h"
#include "plot/g2d_doc.h"
#include "plot/saved_data_settings.h"

namespace qv {
namespace {

class SavedDataStampTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAllState();
    CircuitPage page;
    page.type = kPageText;
    page.text = std::make_shared<TextBuffer>();
    page.text->SetText("stamp\r\nR1 1 0 1K\r\n.END\r\n");
    circuit_.circuit.pages.push_back(std::move(page));
    CircuitElement* part = circuit_.circuit.NewElement();
    part->x1 = -120;
    part->y1 = 48;
    part->x2 = 2147483647;
    part->y2 = -2147483647 - 1;
    AttributeRecord* name = circuit_.circuit.NewAttribute(*part);
    name->keyId = kAttrPart;
    name->value = "R1";
    AttributeRecord* free = circuit_.circuit.NewAttribute(*part);
    free->keyName = std::string("Param:X");
    free->value = "1.5K";
    CircuitElement* wire = circuit_.circuit.NewElement();
    wire->kind = kElementWire;
    wire->x1 = 7;
    doc_.circuit = &circuit_;
  }
  void TearDown() override { ResetAllState(); }
  CCTDoc circuit_;
  CG2DDoc doc_;
};

TEST_F(SavedDataStampTest, SameCircuitKeepsTheStoredStampAndChangesMakeAnother) {
  // The stamp files saved by earlier builds hold for this circuit.
  constexpr std::uint64_t kStored = 0xef4245e156315dbdull;
  const std::uint64_t stamp = CircuitTextStamp(doc_);
  EXPECT_EQ(stamp, kStored);
  EXPECT_EQ(CircuitTextStamp(doc_), stamp);

  CircuitElement& part = circuit_.circuit.elements.front();
  part.x1 = -121;
  EXPECT_NE(CircuitTextStamp(doc_), stamp);
  part.x1 = -120;
  part.attributes.back().value = "1.6K";
  EXPECT_NE(CircuitTextStamp(doc_), stamp);
  part.attributes.back().value = "1.5K";
  ASSERT_EQ(CircuitTextStamp(doc_), stamp);
  circuit_.circuit.pages.front().text->SetText("stamp\r\nR1 1 0 2K\r\n.END\r\n");
  EXPECT_NE(CircuitTextStamp(doc_), stamp);
}

}  // namespace
}  // namespace qv
