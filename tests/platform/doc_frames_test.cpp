// Documents with views in frames: creation by kind, the links between document, view and
// frame, placements, print rules, closing; and the demo picture of a drawn view.
#include "platform/doc_frames.h"

#include <gtest/gtest.h>

#include <QMdiArea>
#include <QTest>
#include <cstdlib>
#include <iostream>

#include "core/message_hooks.h"
#include "platform/draw_context.h"
#include "platform/main_frame.h"
#include "platform/window_hooks.h"
#include "platform/window_layer.h"

namespace qv {
namespace {

class DemoDoc : public CPlotListDoc {
 public:
  // The kind matches the template the fixture registers for 12.
  DemoDoc() { windowKind = 12; }
};

// Draws the sixteen fixed colours as bars, a clipped box and a line of text.
class DemoView : public CMDIView {
 public:
  using CMDIView::CMDIView;
  void OnDraw(DrawContext& dc) override {
    ++draws;
    // Bars are 18 wide and start every 20 pixels, so bar i covers x from 10 + 20i to 27 + 20i, in
    // colour i. The picture test below samples these places.
    for (int i = 0; i < 16; ++i) dc.FillRectWithColor(QRect(10 + i * 20, 10, 18, 40), i);
    dc.painter->setClipRect(QRect(10, 150, 160, 40));
    // The fill is larger than the clip on purpose: of x 0 to 339 only 10 to 169 may turn blue, and
    // of y 140 to 199 only 150 to 189.
    dc.FillRectWithColor(QRect(0, 140, 340, 60), 12);
    // The text lies below the clip box and would not appear with clipping still on.
    dc.painter->setClipping(false);
    dc.painter->setPen(Qt::black);
    dc.painter->drawText(QRect(10, 200, 320, 30), Qt::AlignCenter, QStringLiteral("Quasivolt"));
  }
  // Counts paints, so a test can tell that the view was really drawn.
  int draws = 0;
};

// Gives each test a shown main frame and one template, for kind 12. Templates, the document list
// and the hooks are global, so whatever a test leaves in them would reach the next one.
class DocumentWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The entry holds the kind, a maker for the document, a maker for its view, the window flags
    // and a last step that may refuse the document. It is left empty here, so nothing can refuse.
    RegisterDocumentTemplate({12, [] { return new DemoDoc; }, [](CDoc& d) { return new DemoView(d); }, kDocPrintPreview, {}});
    frame.resize(800, 600);
    frame.show();
  }
  // Each close must take its document off the list, since the loop ends only when the head is
  // null. Documents go first, while their templates are still registered.
  void TearDown() override {
    while (g_documentList.head) CloseDocument(g_documentList.head);
    ClearDocumentTemplates();
    WindowHooks() = WindowServices{};
  }
  // As a member it outlives TearDown, so the documents' frames are closed while the MDI area that
  // holds them still exists.
  CMainFrame frame;
};

TEST_F(DocumentWindowTest, ADocumentOfAKindGetsItsViewInAFrame) {
  CDoc* doc = CreateDocumentOfKind(12, "/data/demo.cir");
  ASSERT_TRUE(doc);
  EXPECT_TRUE(g_documentList.Contains(doc));
  DocumentWindow& window = DocumentWindowOf(*doc);
  ASSERT_TRUE(window.mainView);
  EXPECT_EQ(window.mainView->Document(), doc);
  ASSERT_TRUE(window.mainView->Frame());
  EXPECT_EQ(window.mainView->Frame()->View(), window.mainView);
  EXPECT_EQ(window.mainView->Frame()->kind, 12);
  EXPECT_EQ(window.title, "/data/demo.cir");
  EXPECT_EQ(window.flags & kDocPrintPreview, kDocPrintPreview);
  EXPECT_EQ(frame.MdiArea()->subWindowList().size(), 1);
  EXPECT_EQ(GetTopDocument(), doc);

  // Installing fills the message hooks used below. They are global, so they are taken out again at
  // the end of the test.
  InstallWindowServices();
  EXPECT_EQ(MessageHooks().viewFilePath(window.mainView), "/data/demo.cir");
  EXPECT_EQ(MessageHooks().frameFilePath(window.mainView->Frame()), "/data/demo.cir");
  EXPECT_EQ(MessageHooks().viewFilePath(doc), "");  // a document is not a view
  UninstallWindowServices();
}

TEST_F(DocumentWindowTest, KindsWithoutATemplateOrAFailingStepGiveNothing) {
  EXPECT_EQ(CreateDocumentOfKind(5, "x"), nullptr);  // analysis documents come with their circuit
  EXPECT_EQ(CreateDocumentOfKind(13, "x"), nullptr);  // no template registered
  // Both makers succeed for kind 7 and only the last step returns false. The half-made document
  // must not stay behind, hence the count of 0 below.
  RegisterDocumentTemplate({7, [] { return new DemoDoc; }, [](CDoc& d) { return new DemoView(d); }, 0,
                            [](CDoc&) { return false; }});
  EXPECT_EQ(CreateDocumentOfKind(7, "x"), nullptr);
  EXPECT_EQ(g_documentList.count, 0);
}

TEST_F(DocumentWindowTest, EscReturnsToSelectModeAndRemembersTheModeBefore) {
  CDoc* doc = CreateDocumentOfKind(12, "");
  CMDIView* view = DocumentWindowOf(*doc).mainView;
  // Any mode but kModeSelect would do; Esc has to move it into previousModeId.
  view->SetMode(17564);
  QTest::keyClick(view, Qt::Key_Escape);
  EXPECT_EQ(DocumentWindowOf(*doc).modeId, kModeSelect);
  EXPECT_EQ(DocumentWindowOf(*doc).previousModeId, 17564);
}

TEST_F(DocumentWindowTest, PlacementsMaximizeOrStayInsideTheClient) {
  CDoc* doc = CreateDocumentOfKind(12, "");
  CMDIView* view = DocumentWindowOf(*doc).mainView;
  WindowPlacement none;
  // A placement that was never filled in maximizes the frame, so a document without a stored
  // position opens large.
  view->RestorePlacement(none);
  EXPECT_TRUE(view->Frame()->isMaximized());
  WindowPlacement placement;
  placement.length = 44;
  placement.showCommand = kShowNormal;
  // The left edge of -30 is outside the client and is brought to 0, while the top of 20 stays. The
  // correction is written back into the caller's record, which is why the placement read from the
  // frame can be compared with it below.
  placement.normal = {-30, 20, 270, 220};
  view->RestorePlacement(placement);
  EXPECT_FALSE(view->Frame()->isMaximized());
  EXPECT_EQ(view->Frame()->geometry().topLeft(), QPoint(0, 20));
  EXPECT_EQ(placement.normal.left, 0);
  WindowPlacement read;
  view->GetFramePlacement(read);
  EXPECT_EQ(read.length, 44);
  EXPECT_EQ(read.showCommand, kShowNormal);
  EXPECT_EQ(read.normal, placement.normal);
  // showCommand is still kShowNormal, so the flag alone is enough to maximize.
  placement.flags = kPlaceRestoreToMaximized;
  view->RestorePlacement(placement);
  EXPECT_TRUE(view->Frame()->isMaximized());
}

TEST_F(DocumentWindowTest, PrintRulesFollowRunsKindsAndTheShowAllPathsDialog) {
  CDoc* doc = CreateDocumentOfKind(12, "");
  // The hooks capture these flags by reference, so changing one alters the next answer without
  // installing the hooks again.
  bool running = false, paused = false, paths = false;
  WindowHooks().runInProgress = [&] { return running; };
  WindowHooks().runPaused = [&] { return paused; };
  WindowHooks().showAllPathsOpen = [&] { return paths; };
  EXPECT_TRUE(CanPrintDocument(*doc));
  EXPECT_TRUE(CanPreviewDocument(*doc));
  running = true;
  EXPECT_FALSE(CanPrintDocument(*doc));
  EXPECT_FALSE(CanPreviewDocument(*doc));
  // The run is still going; pausing it is what allows printing again.
  paused = true;
  EXPECT_TRUE(CanPrintDocument(*doc));
  running = false;
  // No run is going now, so the refusal comes from the dialog alone.
  paths = true;
  EXPECT_FALSE(CanPrintDocument(*doc));
  paths = false;
  // Built directly, not through a template, so it never receives the preview flag. Kind 3 may not
  // print even with no run and no dialog in the way.
  DemoDoc library;
  library.windowKind = 3;
  EXPECT_FALSE(CanPrintDocument(library));
  EXPECT_FALSE(CanPreviewDocument(library));  // no preview flag
  // Closing a null document must be accepted and do nothing.
  CloseDocument(nullptr);
}

TEST_F(DocumentWindowTest, ClosingTheFrameClosesTheDocumentUnlessShowAllPathsIsOpen) {
  CDoc* doc = CreateDocumentOfKind(12, "");
  // Made the default so that the close can be seen to clear it and leave no pointer to a closed
  // document.
  DefaultDocument() = doc;
  CMDIFrame* f = DocumentWindowOf(*doc).mainView->Frame();
  bool paths = true;
  WindowHooks().showAllPathsOpen = [&] { return paths; };
  // While the dialog is open the frame refuses to close and the document stays listed. Events are
  // processed after each attempt so that any work the close puts off is done before the checks.
  f->close();
  QCoreApplication::processEvents();
  EXPECT_TRUE(g_documentList.Contains(doc));
  paths = false;
  f->close();
  QCoreApplication::processEvents();
  EXPECT_FALSE(g_documentList.Contains(doc));
  EXPECT_EQ(DefaultDocument(), nullptr);
  EXPECT_TRUE(frame.MdiArea()->subWindowList().isEmpty());
}

// A maximized window that goes away (a plot window whose analysis ends, a closed circuit)
// leaves the window under it maximized, not shrunk to its never-used normal size.
TEST_F(DocumentWindowTest, TheWindowUnderAClosedMaximizedOneStaysMaximized) {
  // The upper window can go in two ways, by its frame alone or with its document, and both must
  // leave the lower one maximized.
  for (const bool keepDocument : {true, false}) {
    SCOPED_TRACE(keepDocument ? "frame closed, document kept" : "document closed");
    CDoc* below = CreateDocumentOfKind(12, "/data/below.cir");
    CMDIFrame* belowFrame = DocumentWindowOf(*below).mainView->Frame();
    belowFrame->showMaximized();
    CDoc* top = CreateDocumentOfKind(12, "/data/top.cir");
    CMDIFrame* topFrame = DocumentWindowOf(*top).mainView->Frame();
    topFrame->showMaximized();
    frame.MdiArea()->setActiveSubWindow(topFrame);
    QCoreApplication::processEvents();
    if (keepDocument) {
      // Closing only the frame leaves the document to the caller, so it is deleted here; the other
      // branch needs no delete after CloseDocument.
      CloseFrameKeepDocument(top);
      delete top;
    } else {
      CloseDocument(top);
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(belowFrame->isMaximized());
    // The state flag alone could be set on a frame of the wrong size, so its size is compared with
    // the whole client area too.
    EXPECT_EQ(belowFrame->size(), frame.MdiArea()->viewport()->size());
    CloseDocument(below);
  }
}

TEST_F(DocumentWindowTest, BackgroundAndMonochromeColours) {
  CDoc* doc = CreateDocumentOfKind(12, "");
  CMDIView* view = DocumentWindowOf(*doc).mainView;
  // The image only gives the painter something to open on. It is declared first so that it
  // outlives the painter.
  QImage image(4, 4, QImage::Format_RGB32);
  QPainter painter(&image);
  DrawContext screen;
  screen.Attach(&painter);
  EXPECT_EQ(view->BackgroundColor(screen), 64);
  // In preview the background turns from 64 to 15, unless the hook says that backgrounds are
  // printed.
  DocumentWindowOf(*doc).printPreviewActive = 1;
  EXPECT_EQ(view->BackgroundColor(screen), 15);  // previewed without "Print Background"
  WindowHooks().printBackground = [] { return true; };
  EXPECT_EQ(view->BackgroundColor(screen), 64);
  int color = 9;
  // The return value tells whether the colour was changed. Without blackAndWhite 9 is left alone;
  // with it 9 becomes 0 on background 64, but 15 on background 0, where 0 would not show.
  EXPECT_FALSE(view->AdjustColorForMonochrome(screen, color, 64));
  DocumentWindowOf(*doc).blackAndWhite = 1;
  EXPECT_TRUE(view->AdjustColorForMonochrome(screen, color, 64));
  EXPECT_EQ(color, 0);
  color = 9;
  view->AdjustColorForMonochrome(screen, color, 0);  // a black background printed: white
  EXPECT_EQ(color, 15);
  // Not every colour is mapped: 74 comes through unchanged with blackAndWhite still set.
  color = 74;
  view->AdjustColorForMonochrome(screen, color, 64);
  EXPECT_EQ(color, 74);
}

// The demo: a document with a view in a frame, drawn offscreen and saved as a picture
// (QV_DEMO_PNG names the file; the test's temporary folder otherwise).
TEST_F(DocumentWindowTest, ADrawnViewIsSavedAsAPicture) {
  CDoc* doc = CreateDocumentOfKind(12, "Drawing context demo");
  // The cast holds because the fixture's template for kind 12 makes a DemoView.
  auto* view = static_cast<DemoView*>(DocumentWindowOf(*doc).mainView);
  view->MaximizeAndActivate();
  QCoreApplication::processEvents();
  // The fixed format makes every pixel opaque, so pixel values can be compared directly with qRgb.
  const QImage image = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_GE(view->draws, 1);
  // The samples and the drawing must fit: the last bar ends at x 327, the wide fill at 339 and the
  // text box at y 229.
  ASSERT_GE(image.width(), 340);
  ASSERT_GE(image.height(), 240);
  // This is x 195, inside bar 9, which covers 190 to 207; the next sample is x 255, inside bar 12,
  // which covers 250 to 267.
  EXPECT_EQ(image.pixel(10 + 9 * 20 + 5, 30), qRgb(255, 0, 0));    // colour 9
  EXPECT_EQ(image.pixel(10 + 12 * 20 + 5, 30), qRgb(0, 0, 255));   // colour 12
  EXPECT_EQ(image.pixel(12, 160), qRgb(0, 0, 255));                 // inside the clip
  // The point is within the blue fill but beyond the clip's right edge at 169, so only clipping
  // can keep it from being blue.
  EXPECT_NE(image.pixel(200, 160), qRgb(0, 0, 255));                // outside it
  const char* named = std::getenv("QV_DEMO_PNG");
  const std::string path = named ? named : testing::TempDir() + "quasivolt_window_demo.png";
  ASSERT_TRUE(image.save(QString::fromStdString(path), "PNG"));
  std::cout << "demo picture: " << path << "\n";
}

}  // namespace
}  // namespace qv
