// Branches of a stepped run and object edits: Label Branches at the automatic place is
// one undo step ("Label Waveform"), and Go To Branch moves a cursor onto the same X of
// another branch.
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>

#include "plot/plot_labels.h"
#include "plot/plot_object_edit.h"
#include "plot/ui/plot_commands.h"
#include "plot/ui/plot_dialogs.h"
#include "plot/ui/plot_object_dialogs.h"
#include "tests/plot/ui/plot_window_fixture.h"

namespace qv::test_plot {
namespace {

// Both tests need a second branch to act on, so the stepped example is run first; a fatal failure
// in SetUp keeps the test body from running.
class BranchEditingTest : public PlotWindowTest {
 protected:
  void SetUp() override {
    PlotWindowTest::SetUp();
    ASSERT_TRUE(OpenExample("stepped_rc.ckt"));
    StartAndRun(cmd::kTransient);
    ASSERT_GE(Analysis()->BranchCount(), 2);
  }
};

TEST_F(BranchEditingTest, LabelBranchesIsUndoneAsOneStep) {
  CG2DView* view = View();
  CG2DDoc& doc = *Analysis();
  // Set up before the command, because a modal dialog holds Command until something closes it.
  test::WhenModalShows([](QWidget* dialog) {
    dynamic_cast<QRadioButton*>(FindControl(dialog, kControlAutomaticLocation))->setChecked(true);
    // 1 is QDialog::Accepted, so the dialog ends as if confirmed.
    static_cast<QDialog*>(dialog)->done(1);
  });
  ASSERT_TRUE(view->Command(plotcmd::kLabelBranches));
  ASSERT_EQ(static_cast<int>(PlotObjectsOf(doc).size()), doc.BranchCount());
  EXPECT_EQ(ObjectUndoLabel(doc, false), "Label Waveform");
  // One undo must clear every label: with three branches, a step per label would leave two behind.
  QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_TRUE(PlotObjectsOf(doc).empty());
  QTest::keyClick(view, Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(static_cast<int>(PlotObjectsOf(doc).size()), doc.BranchCount());
}

TEST_F(BranchEditingTest, GoToBranchKeepsTheCursorsX) {
  CG2DView* view = View();
  CG2DDoc& doc = *Analysis();
  ASSERT_TRUE(view->Command(plotcmd::kCursorMode));
  const PlotPanel& p = doc.Panel(doc.selectedPanel);
  const int target = doc.BranchCount() - 1;
  // Were the cursor already on the target, the branch check after the command would pass without
  // any move.
  ASSERT_NE(p.cursors[1].branch, target);
  // Copied by value, since p refers to the live panel whose cursor the command changes.
  const double x = p.cursors[1].x;
  test::WhenModalShows([target](QWidget* dialog) {
    EXPECT_EQ(dialog->windowTitle(), "Go To Branch");
    auto* branches = dynamic_cast<QComboBox*>(FindControl(dialog, kControlGoToBranch));
    ASSERT_TRUE(branches);
    branches->setCurrentIndex(target);
    // The right button acts on cursors[1], the cursor checked below; Close then ends the dialog.
    QTest::mouseClick(dynamic_cast<QPushButton*>(FindControl(dialog, kButtonGoToRight)), Qt::LeftButton);
    QTest::mouseClick(dynamic_cast<QPushButton*>(FindControl(dialog, kButtonGoToClose)), Qt::LeftButton);
  });
  ASSERT_TRUE(view->Command(plotcmd::kGoToBranch));
  EXPECT_EQ(p.cursors[1].branch, target);
  EXPECT_DOUBLE_EQ(p.cursors[1].x, x);
  // Its Y is the stored curve of that branch there.
  double cx = 0, cy = 0;
  ASSERT_TRUE(CurveValueAtX(doc, p, x, target, cx, cy));
  // The tolerance is relative above 1 and absolute below: 5e-9 for a cy of 5, 1e-9 for 0.2.
  EXPECT_NEAR(p.cursors[1].y, cy, 1e-9 * std::max(1.0, std::fabs(cy)));
}

}  // namespace
}  // namespace qv::test_plot
