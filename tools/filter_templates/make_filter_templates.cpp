// Writes the filter designer's stage template library (FILTER.BIN): every stage circuit
// of filter_template_list.h laid out on the schematic grid and wired. The build runs this
// and puts the file beside the program's other data files (build/share/quasivolt). The
// pins of the resistor, capacitor, inductor, opamp and ground are those of the program's
// component library (Demo.cmp, read from the path given), so the wires end on the pins of
// the parts the circuit builder places.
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

#include "circuit/component_library_file.h"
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

// The pin offsets (grid steps from the part's origin, in the type's pin order) of the
// parts the templates use.
struct PartPins {
  std::vector<Point> resistor, capacitor, inductor, ground;
  std::vector<Point> opamp;  // plus input, minus input, VEE, output, VCC
};

std::vector<Point> PinsOf(const ComponentLibraryFile& library, const char* name, std::size_t count) {
  for (const ComponentDefinition& d : library.definitions)
    if (d.name == name) {
      std::vector<Point> pins;
      for (const ComponentPin& p : d.pins) pins.push_back({p.x, p.y});
      if (pins.size() != count) {
        std::fprintf(stderr, "component '%s' has %zu pins, not %zu\n", name, pins.size(), count);
        return {};
      }
      return pins;
    }
  std::fprintf(stderr, "no component '%s' in the component library\n", name);
  return {};
}

// Reads the pins and checks what the layout relies on: two-terminal parts run left to
// right on one row, the opamp's inputs stand on its left edge (minus above plus) and its
// output right of them.
bool ReadPartPins(const std::string& path, PartPins& pins) {
  ComponentLibraryFile library;
  if (ReadComponentLibrary(library, path, false) != kMsgOk) {
    std::fprintf(stderr, "cannot read the component library %s\n", path.c_str());
    return false;
  }
  pins.resistor = PinsOf(library, "Resistor", 2);
  pins.capacitor = PinsOf(library, "Capacitor", 2);
  pins.inductor = PinsOf(library, "Inductor", 2);
  pins.ground = PinsOf(library, "Ground", 1);
  pins.opamp = PinsOf(library, "Opamp", 5);
  for (const auto* two : {&pins.resistor, &pins.capacitor, &pins.inductor})
    if (two->empty() || (*two)[0].y != (*two)[1].y || (*two)[0].x >= (*two)[1].x) {
      std::fprintf(stderr, "a two-terminal part whose pins do not run left to right\n");
      return false;
    }
  if (pins.ground.empty() || pins.opamp.empty()) return false;
  const std::vector<Point>& o = pins.opamp;
  const int left = std::min(o[0].x, o[1].x);
  if (o[0].x != o[1].x || o[1].y >= o[0].y || o[3].x <= left ||
      std::min({o[2].x, o[3].x, o[4].x}) <= left) {
    std::fprintf(stderr, "the opamp's inputs are not on its left edge\n");
    return false;
  }
  return true;
}

class Layout {
 public:
  Layout(const StageTemplate& t, const PartPins& pins) : template_(t), pins_(pins) {}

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

  // Parts drop to ground five rows below the part row (below the lowest opamp pin).
  void Ground(Point pin) {
    const Point foot{pin.x, std::max(kPartRow + 5, pin.y + 2)};
    Wire(pin, foot);
    Record r;
    r.kind = kTypeGround;
    r.x = foot.x - pins_.ground[0].x;
    r.y = foot.y - pins_.ground[0].y;
    records_.push_back(r);
  }

  const std::vector<Point>& TwoPins(char kind) const {
    return kind == 'C' ? pins_.capacitor : kind == 'L' ? pins_.inductor : pins_.resistor;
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
        // The minus input rises from its pin; the plus input runs two steps left and the
        // output two steps right before they rise, clear of the opamp's body. The supply
        // pins carry the labels.
        const std::vector<Point>& o = pins_.opamp;
        const int ox = x + 2 - o[1].x;
        auto at = [&](int pin) { return Point{ox + o[pin].x, kPartRow + o[pin].y}; };
        r.x = ox;
        r.y = kPartRow;
        r.partOffset[1] = -4;
        records_.push_back(r);
        const Point minus = at(1), plus = at(0), out = at(3);
        Connect(part.nets[1], minus, minus);
        Connect(part.nets[0], plus, {plus.x - 2, plus.y});
        Connect(part.nets[2], out, {out.x + 2, out.y});
        Label("VM", at(2));
        Label("VP", at(4));
        x = out.x + 6;
      } else {
        const std::vector<Point>& p = TwoPins(part.kind);
        r.x = x - p[0].x;
        r.y = kPartRow - p[0].y;
        records_.push_back(r);
        const Point a{x, kPartRow}, b{x + p[1].x - p[0].x, kPartRow};
        Connect(part.nets[0], a, a);
        Connect(part.nets[1], b, b);
        x = b.x + 4;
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
  const PartPins& pins_;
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

int Write(const std::string& componentPath, const std::string& path) {
  PartPins pins;
  if (!ReadPartPins(componentPath, pins)) return 1;
  const std::vector<StageTemplate> templates = FilterTemplates();
  if (templates.size() > kMaxTemplates) {
    std::fprintf(stderr, "%zu templates: the library holds at most %d\n", templates.size(), kMaxTemplates);
    return 1;
  }
  std::vector<std::vector<Record>> laid;
  for (const StageTemplate& t : templates) laid.push_back(Layout(t, pins).Build());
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
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_filter_templates <component library> <FILTER.BIN>\n");
    return 2;
  }
  return qv::tools::Write(argv[1], argv[2]);
}
