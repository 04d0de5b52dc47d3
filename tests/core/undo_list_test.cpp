// The undo list of a document: steps made, walked, discarded and named in the menu.
#include <gtest/gtest.h>

#include "core/undo_list.h"

namespace qv {
namespace {

class Document : public CDoc {
 public:
  Document() { mainView = this; }
  void Change(int left, const char* label) {
    SaveUndo(label);
    box.left = left;
  }
};

TEST(UndoList, EmptyListMenuTexts) {
  Document doc;
  EXPECT_EQ(UndoMenuState(doc, false).text, "Can't Undo\tCtrl+Z");
  EXPECT_FALSE(UndoMenuState(doc, false).enabled);
  EXPECT_EQ(RedoMenuState(doc, false).text, "Can't Redo\tCtrl+Y");
  EXPECT_FALSE(UndoLastStep(doc));
}

TEST(UndoList, UndoAndRedoExchangeTheState) {
  Document doc;
  doc.Change(1, "One");
  doc.Change(2, "Two");
  EXPECT_EQ(UndoMenuState(doc, false).text, "&Undo Two\tCtrl+Z");
  EXPECT_FALSE(UndoMenuState(doc, true).enabled);  // the circuit's view during its analysis
  ASSERT_TRUE(UndoLastStep(doc));
  EXPECT_EQ(doc.box.left, 1);
  EXPECT_EQ(RedoMenuState(doc, false).text, "&Redo Two\tCtrl+Y");
  ASSERT_TRUE(UndoLastStep(doc));
  EXPECT_EQ(doc.box.left, 0);
  EXPECT_FALSE(UndoLastStep(doc));
  // With every step undone Redo offers the first step.
  EXPECT_EQ(RedoMenuState(doc, false).text, "&Redo One\tCtrl+Y");
  ASSERT_TRUE(RedoNextStep(doc));
  ASSERT_TRUE(RedoNextStep(doc));
  EXPECT_EQ(doc.box.left, 2);
  EXPECT_FALSE(RedoNextStep(doc));
}

TEST(UndoList, ANewStepDropsTheStepsThatCouldBeRedone) {
  Document doc;
  doc.Change(1, "One");
  doc.Change(2, "Two");
  doc.Change(3, "Three");
  UndoLastStep(doc);
  UndoLastStep(doc);
  doc.Change(9, "Nine");
  EXPECT_EQ(doc.undoList.count, 2);
  EXPECT_FALSE(RedoMenuState(doc, false).enabled);
  // After undoing everything a new step clears the whole list first.
  UndoLastStep(doc);
  UndoLastStep(doc);
  doc.Change(5, nullptr);
  EXPECT_EQ(doc.undoList.count, 1);
  EXPECT_EQ(UndoMenuState(doc, false).text, "&Undo \tCtrl+Z");  // no label
}

TEST(UndoList, NothingIsRecordedWithoutAViewOrWhileSuspended) {
  Document doc;
  doc.undoSuspended = 1;
  doc.Change(1, "One");
  EXPECT_EQ(doc.undoList.count, 0);
  doc.undoSuspended = 0;
  doc.mainView = nullptr;
  doc.Change(1, "One");
  EXPECT_EQ(doc.undoList.count, 0);
}

TEST(UndoList, DiscardWithdrawsTheCurrentStep) {
  Document doc;
  doc.Change(1, "One");
  doc.Change(2, "Two");
  doc.DiscardUndoStep(true);  // undone first: the box is back to 1
  EXPECT_EQ(doc.box.left, 1);
  EXPECT_EQ(doc.undoList.count, 1);
  EXPECT_EQ(UndoMenuState(doc, false).text, "&Undo One\tCtrl+Z");
  doc.DiscardUndoStep(false);
  EXPECT_EQ(doc.box.left, 1);
  EXPECT_EQ(doc.undoList.count, 0);
  EXPECT_EQ(doc.currentUndoStep, nullptr);
}

}  // namespace
}  // namespace qv
