// What the 3D window shows in front: a raised block in one corner of a floor, built from
// the runs of a circuit stepped in two parameters, is drawn in the window and its pixels
// are compared with a depth-buffered drawing of the same patches made here. Where the
// block stands between the viewer and the floor the block's colour must show, never the
// floor's; the box's walls cover the surface where they lie between it and the viewer
// (the box seen from below) and lie behind it otherwise. A click on the block in Cursor
// mode picks the block's grid point, not one of the floor behind it.
//
// Depth: the box's axes are right-handed (X to the right, Y up, Z toward the viewer before
// turning), and the screen's too (x right, y down, depth into the screen), so the depth of
// a point is its product with the third column of the projection matrix, smaller nearer.
#include <QPainter>
#include <QPolygonF>
#include <QTest>
#include <cmath>
#include <limits>

#include "perf/ui/derived_documents.h"
#include "perf/ui/surface_view.h"
#include "tests/platform/dialog_controls.h"
#include "tests/plot/ui/plot_window_fixture.h"

namespace qv::test_plot {
namespace {

// A divider whose lower resistor is about 1 MOhm where both stepped values exceed 4.5 and
// 1 mOhm elsewhere (x^200 / (1 + x^200) of x = value / 4.5 is 0 or 1 to within 1e-9 at the
// stepped values): an 8 x 8 set of runs whose output (at 2 V in) is a block of nearly 2 V
// over the corner where X and Z are high, on a floor of nearly 0 V.
constexpr const char* kCornerBlock =
    "Block in a corner\r\n"
    "V1 IN 0 DC 1\r\n"
    "R1 IN OUT 1k\r\n"
    "R2 OUT 0 {1E-3+1E6*(RX/4.5)**200/(1+(RX/4.5)**200)*(RZ/4.5)**200/(1+(RZ/4.5)**200)}\r\n"
    ".PARAM RX=1\r\n"
    ".PARAM RZ=1\r\n"
    ".OPTIONS NUMDGT=10\r\n"
    ".DC V1 1 2 1\r\n"
    ".STEP PARAM RX LIST 1 2 3 4 5 6 7 8\r\n"
    ".STEP PARAM RZ LIST 1 2 3 4 5 6 7 8\r\n"
    ".PRINT DC V(OUT)\r\n"
    ".END\r\n";

enum PatchKind { kFloorPatch = 0, kBlockPatch = 1, kSlopePatch = 2 };

// One pixel of the depth-buffered drawing: the nearest patch and its point, and the depth
// of the nearest floor patch under the pixel.
struct DepthSample {
  double depth = std::numeric_limits<double>::infinity();
  double floorDepth = std::numeric_limits<double>::infinity();
  int kind = -1;
  double at[3] = {0, 0, 0};
};

class DepthPicture {
 public:
  DepthPicture(const SurfaceGrid& g, const SurfaceProjection& p, QSize size) : size_(size), samples_(static_cast<std::size_t>(size.width() * size.height())) {
    const double span = g.yMax - g.yMin;
    for (int k = 0; k < g.patchesZ; ++k)
      for (int j = 0; j < g.patchesX; ++j) {
        if (!g.Valid(k, j) || !g.Valid(k, j + 1) || !g.Valid(k + 1, j) || !g.Valid(k + 1, j + 1)) continue;
        const int rows[4] = {k, k, k + 1, k + 1}, columns[4] = {j, j + 1, j + 1, j};
        Corner c[4];
        double low = 1e300, high = -1e300;
        for (int i = 0; i < 4; ++i) {
          const double v[3] = {g.x[static_cast<std::size_t>(columns[i])], g.Y(rows[i], columns[i]), g.z[static_cast<std::size_t>(rows[i])]};
          const ScreenPoint s = p.Project(v[0], v[1], v[2]);
          c[i] = Corner{static_cast<double>(s.x), static_cast<double>(s.y), v[0] * p.m[0][2] + v[1] * p.m[1][2] + v[2] * p.m[2][2],
                        {v[0], v[1], v[2]}};
          low = std::min(low, v[1]), high = std::max(high, v[1]);
        }
        const int kind = high <= g.yMin + 0.01 * span ? kFloorPatch : low >= g.yMax - 0.01 * span ? kBlockPatch : kSlopePatch;
        Fill(c[0], c[1], c[2], kind);
        Fill(c[0], c[2], c[3], kind);
      }
  }
  const DepthSample& At(int x, int y) const { return samples_[static_cast<std::size_t>(y * size_.width() + x)]; }
  // The pixel and every one within `r` show the same kind of patch.
  bool Uniform(int x, int y, int r) const {
    if (x < r || y < r || x + r >= size_.width() || y + r >= size_.height()) return false;
    const int kind = At(x, y).kind;
    for (int dy = -r; dy <= r; ++dy)
      for (int dx = -r; dx <= r; ++dx)
        if (At(x + dx, y + dy).kind != kind) return false;
    return kind >= 0;
  }

 private:
  struct Corner {
    double x, y, depth;
    double at[3];
  };
  // The pixels whose centres lie in the triangle keep the nearest depth.
  void Fill(const Corner& a, const Corner& b, const Corner& c, int kind) {
    const double area = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
    if (std::fabs(area) < 1e-9) return;
    const int left = std::max(0, static_cast<int>(std::floor(std::min({a.x, b.x, c.x}))));
    const int right = std::min(size_.width() - 1, static_cast<int>(std::ceil(std::max({a.x, b.x, c.x}))));
    const int top = std::max(0, static_cast<int>(std::floor(std::min({a.y, b.y, c.y}))));
    const int bottom = std::min(size_.height() - 1, static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}))));
    for (int y = top; y <= bottom; ++y)
      for (int x = left; x <= right; ++x) {
        const double px = x + 0.5, py = y + 0.5;
        const double wa = ((b.x - px) * (c.y - py) - (c.x - px) * (b.y - py)) / area;
        const double wb = ((c.x - px) * (a.y - py) - (a.x - px) * (c.y - py)) / area;
        const double wc = 1.0 - wa - wb;
        if (wa < 0 || wb < 0 || wc < 0) continue;
        const double depth = wa * a.depth + wb * b.depth + wc * c.depth;
        DepthSample& s = samples_[static_cast<std::size_t>(y * size_.width() + x)];
        if (kind == kFloorPatch) s.floorDepth = std::min(s.floorDepth, depth);
        if (depth >= s.depth) continue;
        s.depth = depth;
        s.kind = kind;
        for (int i = 0; i < 3; ++i) s.at[i] = wa * a.at[i] + wb * b.at[i] + wc * c.at[i];
      }
  }
  QSize size_;
  std::vector<DepthSample> samples_;
};

// The spectrum's ends: red for the block's top, blue for the floor; anything else (slopes,
// axis titles) is neither.
int ShownPatchKind(QColor c) {
  if (c.red() > 180 && c.blue() < 100 && c.green() < 100) return kBlockPatch;
  if (c.blue() > 180 && c.red() < 100 && c.green() < 100) return kFloorPatch;
  return -1;
}

class SurfacePatchOrderTest : public PlotWindowTest {
 protected:
  void SetUp() override {
    PlotWindowTest::SetUp();
    // A message from the run would be a fault of the circuit: it is answered and shown.
    test_ui::BoxAnswerer messages(1);
    ASSERT_TRUE(OpenText("block.ckt", kCornerBlock));
    window->Command(cmd::kDc);
    ASSERT_TRUE(View()) << (messages.texts.empty() ? "" : messages.texts.front());
    window->Command(cmd::kRun);
    ASSERT_EQ(messages.count, 0) << messages.texts.front();
    ASSERT_EQ(Analysis()->BranchCount(), 64);
    test::WhenModalShows([](QWidget* dialog) {
      test::TypeIntoControl(dialog, 20556, "High_Y(V(OUT),1)");
      test::ClickControl(dialog, kIdOk);
    });
    window->OnIdle();
    window->Command(14600);
    QApplication::processEvents();
    const auto windows = DerivedWindowsOfKind(kWindowGraph3D);
    ASSERT_EQ(windows.size(), 1u);
    doc = dynamic_cast<Surface3DDoc*>(windows.front());
    ASSERT_TRUE(doc && doc->grid.HasData()) << (messages.texts.empty() ? "" : messages.texts.back());
    view = dynamic_cast<SurfaceView*>(DocumentWindowOf(*doc).mainView);
    ASSERT_TRUE(view);
    view->setFocus();
  }
  // The view turned from its start (30, 30) by the turn keys, ten degrees a press.
  void TurnTo(double xRot, double yRot) {
    QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
    for (int i = 0; i < static_cast<int>(std::lround(xRot - 30)) / 10; ++i) QTest::keyClick(view, Qt::Key_Q);
    for (int i = 0; i < static_cast<int>(std::lround(yRot - 30)) / 10; ++i) QTest::keyClick(view, Qt::Key_W);
    ASSERT_NEAR(doc->record.xRot, xRot, 1e-9);
    ASSERT_NEAR(doc->record.yRot, yRot, 1e-9);
  }
  // The window's picture and the projection it was drawn with (the same drawing made
  // again, which must give the same pixels).
  QImage Drawn(SurfaceProjection& projection) {
    const QImage picture = view->Picture();
    QImage again(picture.size(), QImage::Format_RGB32);
    QPainter painter(&again);
    DrawSurface(painter, again.rect(), doc->grid, doc->record, doc->Title(), nullptr, &projection, doc->viewFlags);
    painter.end();
    EXPECT_EQ(again, picture.convertToFormat(QImage::Format_RGB32));
    return picture;
  }

  Surface3DDoc* doc = nullptr;
  SurfaceView* view = nullptr;
};

TEST_F(SurfacePatchOrderTest, TheBlockHidesTheFloorBehindItFromEveryAngle) {
  const SurfaceGrid& g = doc->grid;
  // The runs made the block: the far floor corner low, the near block corner high.
  EXPECT_NEAR(g.Y(0, 0), 2 * 1e-3 / (1e3 + 1e-3), 1e-9);
  EXPECT_NEAR(g.Y(g.patchesZ, g.patchesX), 2 * 1e6 / (1e3 + 1e6), 1e-6);
  Graph3DWindow& w = doc->record;
  w.isolines = 0, w.axes = 0, w.grid = 0, w.axisBackground = 0, w.scales = 0, w.contour = 0;
  w.colorScheme = 1;  // the spectrum: the block red, the floor blue
  struct Case {
    double xRot, yRot;
    int hiddenAtLeast;  // floor pixels the block must cover at this view
  } cases[] = {
      {30, 30, 0}, {60, 30, 10000}, {30, 60, 0}, {30, 120, 0}, {30, 210, 0}, {30, 300, 0}, {330, 30, 0}, {300, 210, 0},
  };
  for (const Case& c : cases) {
    TurnTo(c.xRot, c.yRot);
    SurfaceProjection projection;
    const QImage picture = Drawn(projection);
    const DepthPicture truth(g, projection, picture.size());
    int checked = 0, shown = 0, wrong = 0, hidden = 0;
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x) {
        if (!truth.Uniform(x, y, 3)) continue;
        const DepthSample& s = truth.At(x, y);
        if (s.kind == kSlopePatch) continue;
        ++checked;
        const int kind = ShownPatchKind(picture.pixelColor(x, y));
        shown += kind == s.kind;
        wrong += kind >= 0 && kind != s.kind;
        hidden += s.kind == kBlockPatch && std::isfinite(s.floorDepth);
      }
    SCOPED_TRACE(testing::Message() << "turned to " << c.xRot << ", " << c.yRot);
    EXPECT_EQ(wrong, 0) << "pixels showing the patch behind";
    EXPECT_GT(checked, 10000);
    EXPECT_GE(shown, checked * 97 / 100);
    EXPECT_GE(hidden, c.hiddenAtLeast);
  }
  if (const char* folder = std::getenv("QV_SCREENSHOT_DIR")) {
    TurnTo(30, 30);
    view->Picture().save(QString::fromLocal8Bit(folder) + "/graph3d-block.png");
  }
}

TEST_F(SurfacePatchOrderTest, WallsBetweenTheViewerAndTheSurfaceCoverIt) {
  Graph3DWindow& w = doc->record;
  w.isolines = 0, w.axes = 0, w.grid = 0, w.axisBackground = 1, w.scales = 0, w.contour = 0;
  w.colorScheme = 1;
  w.backgroundX = 10, w.backgroundY = 13, w.backgroundZ = 11;
  const int fills[3] = {10, 13, 11};
  const SurfaceGrid& g = doc->grid;
  // From above at the start the three low walls are behind; turned to 210 degrees the
  // box is seen from below and they are in front; other turns mix them.
  struct Case {
    double xRot, yRot;
    int inFront;  // how many of the three low walls face the viewer
  } cases[] = {{30, 30, 0}, {30, 210, 3}, {30, 120, -1}, {60, 300, -1}, {330, 30, -1}};
  for (const Case& c : cases) {
    TurnTo(c.xRot, c.yRot);
    SurfaceProjection projection;
    const QImage picture = Drawn(projection);
    const DepthPicture truth(g, projection, picture.size());
    int facing = 0, compared = 0;
    for (int wall = 0; wall < 3; ++wall) {
      // The wall at the low end of its axis is nearer than the box when the depth grows
      // along the axis.
      const bool front = projection.m[wall][2] > 0;
      facing += front;
      double corners[4][3];
      for (int i = 0; i < 4; ++i) {
        // The wall's square: its own axis at the low end, the other two over their ranges.
        const int u = (wall + 1) % 3, v = (wall + 2) % 3;
        corners[i][wall] = g.low[wall];
        corners[i][u] = (i == 1 || i == 2) ? g.high[u] : g.low[u];
        corners[i][v] = (i >= 2) ? g.high[v] : g.low[v];
      }
      QPolygonF outline;
      for (const auto& p : corners) {
        const ScreenPoint s = projection.Project(p[0], p[1], p[2]);
        outline << QPointF(s.x, s.y);
      }
      // Pixels well inside the wall where the surface lies well away from its plane.
      const double away = 0.1 * (g.high[wall] - g.low[wall]);
      int checked = 0, wallShown = 0;
      for (int y = 4; y < picture.height() - 4; ++y)
        for (int x = 4; x < picture.width() - 4; ++x) {
          bool inside = true;
          for (const QPointF d : {QPointF(0, 0), QPointF(-4, -4), QPointF(4, -4), QPointF(-4, 4), QPointF(4, 4)})
            inside = inside && outline.containsPoint(QPointF(x + 0.5, y + 0.5) + d, Qt::OddEvenFill);
          if (!inside || !truth.Uniform(x, y, 2) || std::fabs(truth.At(x, y).at[wall] - g.low[wall]) < away) continue;
          ++checked;
          wallShown += picture.pixelColor(x, y) == ColorTable::Get().Color(fills[wall]);
        }
      SCOPED_TRACE(testing::Message() << "turned to " << c.xRot << ", " << c.yRot << ", wall " << wall);
      // Seen along a wall's plane, or with the surface lying in it, there is nothing to
      // compare.
      if (checked < 200) continue;
      ++compared;
      if (front) {
        EXPECT_GE(wallShown, checked * 95 / 100);
      } else {
        EXPECT_LE(wallShown, checked / 100);
      }
    }
    EXPECT_GE(compared, 2) << c.xRot << ", " << c.yRot;
    if (c.inFront >= 0) {
      EXPECT_EQ(facing, c.inFront) << c.xRot << ", " << c.yRot;
    }
  }
}

TEST_F(SurfacePatchOrderTest, ACursorClickOnTheBlockPicksTheBlock) {
  Graph3DWindow& w = doc->record;
  w.isolines = 0, w.scales = 0;
  TurnTo(60, 30);
  SurfaceProjection projection;
  const QImage picture = Drawn(projection);
  const DepthPicture truth(doc->grid, projection, picture.size());
  // A point of the block's top with floor behind it.
  QPoint click(-1, -1);
  for (int y = 0; y < picture.height() && click.x() < 0; ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      if (truth.Uniform(x, y, 6) && truth.At(x, y).kind == kBlockPatch && std::isfinite(truth.At(x, y).floorDepth)) {
        click = QPoint(x, y);
        break;
      }
    }
  }
  ASSERT_GE(click.x(), 0);
  QTest::keyClick(view, Qt::Key_F8);
  if (!view->CursorMode()) view->SetMode(17577);
  ASSERT_TRUE(view->CursorMode());
  QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, click);
  const SurfaceCursor& left = doc->cursors[0];
  EXPECT_NEAR(doc->grid.Y(left.row, left.column), 2 * 1e6 / (1e3 + 1e6), 1e-6) << "row " << left.row << ", column " << left.column;
}

}  // namespace
}  // namespace qv::test_plot
