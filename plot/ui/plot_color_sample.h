#pragma once
// The miniature plot of the Colors, Fonts, and Lines page, drawn in the edited colours,
// line styles and general text font: the scale's labels left of a small graph with a
// pulse and the baseline, the curve's name below. Its margins come from the font, so the
// labels read whole at any size the page offers.
#include <QString>
#include <QFont>
#include <QRect>
#include <QWidget>
#include <vector>

namespace qv {

struct PlotSheetData;

class PlotColorSample : public QWidget {
 public:
  PlotColorSample(PlotSheetData& data, QWidget* parent);
  int curve = 0;  // the curve drawn and named

  // A text as the sample draws it: into its rectangle, in the general text font.
  struct Text {
    QString text;
    QRect box;
  };
  std::vector<Text> Texts() const;
  QRect Graph() const;
  QFont TextFont() const;  // the edited general text font
  QSize minimumSizeHint() const override;
  QSize sizeHint() const override { return minimumSizeHint(); }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  PlotSheetData& data_;
};

}  // namespace qv
