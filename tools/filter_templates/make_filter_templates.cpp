// Writes the filter designer's stage template library (FILTER.BIN): every stage circuit
// of filter_template_list.h laid out on the schematic grid and wired. The build runs this
// and puts the file beside the program's other data files (build/share/quasivolt).
//
// Layout: the parts stand in one row, two-terminal parts horizontal; every pin that is
// not grounded rises on a column of its own to the horizontal bus of its net (one row per
// net above the parts), and the bus runs in pieces from one rising column to the next, so
// that wires meet only at their ends. Grounded pins drop to a ground symbol; opamp
// supplies carry the labels "VP" and "VM". The stage's input and output rise to a common
// row at the left and right edge, where the labels "In" and "Out" stand, so that stages
// chained end to end meet there.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/binary_file.h"
#include "tools/filter_templates/filter_template_list.h"

namespace qv::tools {
namespace {

constexpr int kRecordSize = 40;
constexpr int kMaxTemplates = 61;
constexpr int kKindGridText = -2, kKindWire = -1;
constexpr int kTypeResistor = 2, kTypeInductor = 3, kTypeCapacitor = 4, kTypeGround = 18, kTypeOpamp = 19;
constexpr int kPartRow = 60;   // the row the parts stand on
constexpr int kFirstColumn = 20;

struct Record {
  int kind = 0;
  std::string text;
  int x = 0, y = 0, x2 = 0, y2 = 0;
  int orientation = 0;
  int partOffset[2] = {0, -3}, valueOffset[2] = {0, 2};
};

struct Point {
  int x, y;
};

class Layout {
 public:
  explicit Layout(const StageTemplate& t) : template_(t) {}

  std::vector<Record> Build() {
    PlaceParts();
    RouteNets();
    return records_;
  }

 private:
  // A pin to be wired: where the wire from it starts rising, and the wire to that point.
  struct Tap {
    Point rise;
  };

  int TypeOf(char kind) const {
    switch (kind) {
      case 'R': return kTypeResistor;
      case 'C': return kTypeCapacitor;
      case 'L': return kTypeInductor;
      default: return kTypeOpamp;
    }
  }

  void Wire(Point a, Point b) {
    if (a.x == b.x && a.y == b.y) return;
    Record r;
    r.kind = kKindWire;
    r.x = a.x;
    r.y = a.y;
    r.x2 = b.x;
    r.y2 = b.y;
    records_.push_back(r);
  }

  void Label(const char* text, Point p) {
    Record r;
    r.kind = kKindGridText;
    r.text = text;
    r.x = p.x;
    r.y = p.y;
    records_.push_back(r);
  }

  void Ground(Point pin) {
    const Point foot{pin.x, kPartRow + 5};
    Wire(pin, foot);
    Record r;
    r.kind = kTypeGround;
    r.x = foot.x;
    r.y = foot.y;
    records_.push_back(r);
  }

  // A pin on a net: grounded, a supply label, or a tap rising from `rise` (reached from
  // the pin by a short wire when they differ).
  void Connect(const std::string& net, Point pin, Point rise) {
    if (net == "0") {
      Ground(pin);
      return;
    }
    Wire(pin, rise);
    taps_[net].push_back(rise);
  }

  void PlaceParts() {
    int x = kFirstColumn;
    for (const TemplatePart& part : template_.parts) {
      Record r;
      r.kind = TypeOf(part.kind);
      r.text = part.name;
      if (part.kind == 'O') {
        // Pins: plus (0,2), minus (0,0), VEE (2,3), output (4,1), VCC (2,-1).
        const int ox = x + 2;
        r.x = ox;
        r.y = kPartRow;
        r.partOffset[1] = -4;
        records_.push_back(r);
        Connect(part.nets[1], {ox, kPartRow}, {ox, kPartRow});
        Connect(part.nets[0], {ox, kPartRow + 2}, {x, kPartRow + 2});
        Connect(part.nets[2], {ox + 4, kPartRow + 1}, {x + 8, kPartRow + 1});
        Label("VP", {ox + 2, kPartRow - 1});
        Label("VM", {ox + 2, kPartRow + 3});
        x += 12;
      } else {
        r.x = x;
        r.y = kPartRow;
        records_.push_back(r);
        Connect(part.nets[0], {x, kPartRow}, {x, kPartRow});
        Connect(part.nets[1], {x + 4, kPartRow}, {x + 4, kPartRow});
        x += 8;
      }
    }
    rightEdge_ = x;
  }

  void RouteNets() {
    // One bus row per net, the input's highest, so its rise to the label row is short.
    std::vector<std::string> nets;
    for (const auto& [net, taps] : taps_) nets.push_back(net);
    std::stable_sort(nets.begin(), nets.end(), [](const std::string& a, const std::string& b) {
      auto rank = [](const std::string& n) { return n == "IN" ? 0 : n == "OUT" ? 1 : 2; };
      return rank(a) < rank(b);
    });
    const int labelRow = kPartRow - 6 - 2 * static_cast<int>(nets.size());
    for (std::size_t i = 0; i < nets.size(); ++i) {
      const std::string& net = nets[i];
      const int row = labelRow + 2 + 2 * static_cast<int>(i);
      std::vector<Point> taps = taps_[net];
      std::sort(taps.begin(), taps.end(), [](Point a, Point b) { return a.x < b.x; });
      for (Point t : taps) Wire(t, {t.x, row});
      for (std::size_t k = 1; k < taps.size(); ++k) Wire({taps[k - 1].x, row}, {taps[k].x, row});
      if (net == "IN") {
        const Point corner{kFirstColumn - 6, row};
        Wire(corner, {taps.front().x, row});
        Wire({corner.x, labelRow}, corner);
        inLabel_ = {corner.x, labelRow};
      }
      if (net == template_.outNet) {
        const Point corner{rightEdge_ + 2, row};
        Wire({taps.back().x, row}, corner);
        Wire(corner, {corner.x, labelRow});
        outLabel_ = {corner.x, labelRow};
      }
    }
    Label("In", inLabel_);
    Label("Out", outLabel_);
  }

  const StageTemplate& template_;
  std::vector<Record> records_;
  std::map<std::string, std::vector<Point>> taps_;
  int rightEdge_ = 0;
  Point inLabel_{0, 0}, outLabel_{0, 0};
};

void StoreRecord(unsigned char* out, const Record& r) {
  std::memset(out, 0, kRecordSize);
  StoreInt16(out, static_cast<std::int16_t>(r.kind));
  std::strncpy(reinterpret_cast<char*>(out + 2), r.text.c_str(), 5);
  StoreInt32(out + 8, r.x);
  StoreInt32(out + 12, r.y);
  if (r.kind == kKindWire) {
    StoreInt32(out + 32, r.x2);
    StoreInt32(out + 36, r.y2);
  } else if (r.kind != kKindGridText) {
    StoreInt32(out + 16, r.partOffset[0]);
    StoreInt32(out + 20, r.partOffset[1]);
    StoreInt32(out + 24, r.valueOffset[0]);
    StoreInt32(out + 28, r.valueOffset[1]);
    StoreInt16(out + 32, static_cast<std::int16_t>(r.orientation));
  }
}

int Write(const std::string& path) {
  const std::vector<StageTemplate> templates = FilterTemplates();
  if (templates.size() > kMaxTemplates) {
    std::fprintf(stderr, "%zu templates: the library holds at most %d\n", templates.size(), kMaxTemplates);
    return 1;
  }
  std::vector<std::vector<Record>> laid;
  for (const StageTemplate& t : templates) laid.push_back(Layout(t).Build());
  BinaryFile file;
  if (file.OpenWrite(path)) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return 1;
  }
  file.WriteHeader("BIN", 0x10000);
  int total = 0;
  for (const auto& records : laid) total += static_cast<int>(records.size());
  file.WriteInt32(static_cast<std::int32_t>(templates.size()));
  file.WriteInt32(total);
  for (const StageTemplate& t : templates) {
    char name[8] = {};
    std::strncpy(name, t.name, 7);
    file.Write(name, sizeof name);
  }
  for (const auto& records : laid) file.WriteInt32(static_cast<std::int32_t>(records.size()));
  int first = 0;
  for (const auto& records : laid) {
    file.WriteInt32(first);
    first += static_cast<int>(records.size());
  }
  for (const auto& records : laid)
    for (const Record& r : records) {
      unsigned char buffer[kRecordSize];
      StoreRecord(buffer, r);
      file.Write(buffer, sizeof buffer);
    }
  if (file.Close()) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return 1;
  }
  return 0;
}

}  // namespace
}  // namespace qv::tools

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_filter_templates <FILTER.BIN>\n");
    return 2;
  }
  return qv::tools::Write(argv[1]);
}
