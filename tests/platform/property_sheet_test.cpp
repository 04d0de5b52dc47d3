// Property sheets: OK asks the shown pages in order and a veto keeps the sheet open;
// Apply then Cancel puts the live values back; Cancel runs once; the start page follows
// the active tab; the common buttons prompt.
#include "platform/property_sheet.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>

#include "tests/platform/qt_test_support.h"

namespace qv {
namespace {

// A page that edits one live number and keeps the program's page convention.
class NumberPage : public CPropertyPage2 {
 public:
  // The page borrows live and log, so both have to outlive it.
  NumberPage(int* live, std::string caption, std::vector<std::string>* log) : CPropertyPage2(500, caption), live_(live), log_(log) {
    spin = new QSpinBox(this);
    spin->setRange(0, 100);
    (new QVBoxLayout(this))->addWidget(spin);
  }
  void OnInitDialog() override {
    CPropertyPage2::OnInitDialog();
    // The snapshot holds the value at opening, before an Apply can write to it; Cancel restores
    // from here, not from the last applied value.
    snapshot_.Take(*live_);
    spin->setValue(*live_);
  }
  void OnOK() override {
    CPropertyPage2::OnOK();
    // Logged before the veto is looked at, so a page that refuses still counts as asked.
    log_->push_back(Caption() + " OK");
    if (veto) {
      // A page refuses through this flag on the sheet, as OnOK returns nothing. Leaving early
      // keeps the live value unchanged.
      Sheet()->okVeto = 1;
      return;
    }
    *live_ = spin->value();
  }
  void OnCancel() override {
    CPropertyPage2::OnCancel();
    log_->push_back(Caption() + " Cancel");
    snapshot_.Restore();
  }
  QSpinBox* spin;
  bool veto = false;

 private:
  int* live_;
  std::vector<std::string>* log_;
  LiveValueSnapshot<int> snapshot_;
};

// The pages keep pointers to a, b, c and log, and the sheet one to start. These are declared
// before the sheet so that they are destroyed after it, and the struct must not be copied or
// moved.
struct ThreePages {
  int a = 1, b = 2, c = 3;
  std::vector<std::string> log;
  int start = 0;
  CPropertySheet2 sheet{"Properties", nullptr, nullptr, &start};
  NumberPage* pages[3];
  ThreePages() {
    pages[0] = new NumberPage(&a, "A", &log);
    pages[1] = new NumberPage(&b, "B", &log);
    pages[2] = new NumberPage(&c, "C", &log);
    for (NumberPage* p : pages) sheet.AddPage(p);
  }
  void ShowAll() {
    sheet.show();
    // Going from last to first shows every page and leaves A active. OK and Cancel deal only with
    // pages that have been shown.
    for (int i : {2, 1, 0}) sheet.SetActivePage(i);
  }
};

TEST(PropertySheet, OkVetoedByAPageKeepsTheSheetOpen) {
  ThreePages s;
  s.pages[1]->veto = true;
  test::WhenModalShows([&s](QWidget*) {
    // Visited backwards on purpose of the check below: the log still reads A, B, so pages are
    // asked in sheet order, not in the order they were shown.
    for (int i : {2, 1, 0}) s.sheet.SetActivePage(i);
    QTest::mouseClick(s.sheet.Button(kIdOk), Qt::LeftButton);
    EXPECT_TRUE(s.sheet.isVisible());
    EXPECT_EQ(s.log, (std::vector<std::string>{"A OK", "B OK"}));  // C was not asked
    // The sheet has cleared the flag again, so the refusal does not carry over to the second OK.
    EXPECT_EQ(s.sheet.okVeto, 0);
    s.pages[1]->veto = false;
    QTest::mouseClick(s.sheet.Button(kIdOk), Qt::LeftButton);
  });
  EXPECT_EQ(s.sheet.DoModal(), kIdOk);
  // Two entries from the refused attempt (A, B) and three from the accepted one (A, B, C).
  EXPECT_EQ(s.log.size(), 5u);
}

TEST(PropertySheet, ApplyThenCancelRestoresTheLiveValues) {
  ThreePages s;
  s.ShowAll();
  s.pages[0]->spin->setValue(40);
  // NumberPage does not connect its spin box to the sheet, so the change has to be announced by
  // hand before Apply is enabled.
  s.pages[0]->SetModified();
  EXPECT_TRUE(s.sheet.Button(kIdApply)->isEnabled());
  QTest::mouseClick(s.sheet.Button(kIdApply), Qt::LeftButton);
  EXPECT_EQ(s.a, 40);  // applied
  EXPECT_TRUE(s.sheet.isVisible());
  EXPECT_EQ(s.pages[0]->applied, 1);
  EXPECT_FALSE(s.sheet.Button(kIdApply)->isEnabled());
  QTest::mouseClick(s.sheet.Button(kIdCancel), Qt::LeftButton);
  EXPECT_EQ(s.a, 1);  // back to the value the page was opened with
  EXPECT_FALSE(s.sheet.isVisible());
  EXPECT_EQ(s.sheet.result(), kIdCancel);
}

TEST(PropertySheet, CancelRunsOnceAndOnlyOverShownPages) {
  ThreePages s;
  s.sheet.show();
  s.sheet.SetActivePage(1);  // pages A (first shown) and B
  QTest::keyClick(&s.sheet, Qt::Key_Escape);
  // Escape has already cancelled the pages, so this second call must add nothing to the log.
  s.sheet.CancelAllPages();  // the close box after the button
  EXPECT_EQ(s.log, (std::vector<std::string>{"A Cancel", "B Cancel"}));
  EXPECT_EQ(s.pages[2]->shown, 0);
}

TEST(PropertySheet, TheStartPageFollowsTheActiveTab) {
  ThreePages s;
  // Set before show, because the sheet reads its first page through the pointer it was given and
  // later writes the active index back to it.
  s.start = 2;
  s.sheet.show();
  EXPECT_EQ(s.sheet.ActiveIndex(), 2);
  s.sheet.SetActivePage(1);
  EXPECT_EQ(s.start, 1);
}

TEST(PropertySheet, TheCommonButtonsPrompt) {
  ThreePages s;
  s.sheet.show();
  s.sheet.PromptBar().AttachToSheet(&s.sheet);
  QEvent enter(QEvent::Enter);
  QCoreApplication::sendEvent(s.sheet.Button(kIdOk), &enter);
  EXPECT_EQ(s.sheet.PromptBar().PaneText(0), "Closes this dialog box and saves any changes you have made.");
  QCoreApplication::sendEvent(s.sheet.Button(kIdCancel), &enter);
  EXPECT_EQ(s.sheet.PromptBar().PaneText(0), "Closes this dialog box without saving any changes you have made.");
  // Entering the sheet itself, outside any button, empties the pane.
  QCoreApplication::sendEvent(&s.sheet, &enter);
  EXPECT_EQ(s.sheet.PromptBar().PaneText(0), "");
}

TEST(PropertySheet, AnEmbeddedSheetAnswersThroughItsHostPage) {
  ThreePages outer;
  int inner = 7;
  std::vector<std::string> log;
  auto* host = outer.pages[0];
  auto* embedded = new CPropertySheet2("Inner", nullptr);
  auto* innerPage = new NumberPage(&inner, "Inner", &log);
  embedded->AddPage(innerPage);
  embedded->CreateInPage(host);
  EXPECT_EQ(outer.sheet.hasEmbeddedSheet, 1);
  EXPECT_EQ(innerPage->promptBar, &outer.sheet.PromptBar());
  // The 9 survives only because CreateInPage has already initialised the page: OnInitDialog sets
  // the box to the live value, 7, and would overwrite it if it ran later.
  innerPage->spin->setValue(9);
  // Only the outer OK is pressed; the host page passes it on to the inner page, which then writes
  // its value.
  test::WhenModalShows([&outer](QWidget*) { QTest::mouseClick(outer.sheet.Button(kIdOk), Qt::LeftButton); });
  EXPECT_EQ(outer.sheet.DoModal(), kIdOk);
  EXPECT_EQ(inner, 9);
  EXPECT_EQ(log, std::vector<std::string>{"Inner OK"});
}

}  // namespace
}  // namespace qv
