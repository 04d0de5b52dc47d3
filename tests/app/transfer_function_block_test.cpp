// The circuit's transfer function block: a .TF statement puts its output in front of the
// circuit's output history and sets its input source, the calculation takes them as its
// defaults and marks the block used, so a save keeps it in the circuit file's [TF].
#include <gtest/gtest.h>

#include <fstream>

#include "core/document_types.h"
#include "app/open_document.h"
#include "app/transfer_function.h"
#include "circuit/cct_doc.h"
#include "core/document_list.h"
#include "tests/app/engine_fixture.h"

namespace qv {
namespace {

class TransferFunctionBlockTest : public test::EngineFixture {
 protected:
  void TearDown() override {
    while (g_documentList.head) delete g_documentList.head;
    EngineFixture::TearDown();
  }
};

TEST_F(TransferFunctionBlockTest, TfStatementFillsTheCircuitsBlockAndTheCalculationMarksItUsed) {
  const std::filesystem::path path = home.path() / "divider.cir";
  std::ofstream(path, std::ios::binary) << "divider\nV1 IN 0 DC 1\nR1 IN OUT 3K\nR2 OUT 0 1K\n.TF V(OUT) V1\n.END\n";
  CCTDoc* document = OpenDocumentByType(path.string(), kDocumentSpiceText);
  ASSERT_NE(document, nullptr) << Messages();
  EXPECT_EQ(document->transferFunction.used, 0);
  TransferFunctionResults results;
  ASSERT_EQ(CalculateTransferFunction(*document, "", "", results), kMsgOk) << Messages();
  EXPECT_NEAR(results.transfer, 0.25, 1e-9);  // R2 / (R1 + R2)
  const TransferFunctionBlock& tf = document->transferFunction;
  EXPECT_EQ(tf.used, 1);
  EXPECT_EQ(tf.outputs.texts[0], "V(OUT)");
  EXPECT_EQ(tf.inputSource, "V1");
}

}  // namespace
}  // namespace qv
