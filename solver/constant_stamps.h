#pragma once
// Constant stamps: the matrix contributions of elements whose values hold for a whole
// time loop (a resistor given by a number), summed once per matrix element and added to
// the matrix in one walk over contiguous arrays, where the device kind would otherwise
// recompute and stamp every device on every load pass.
//
// A kind builds the base on the first load pass of a time loop: it loads as always and
// hands each constant stamp to a ConstantStampBuilder, in stamping order. On the later
// passes it adds the base in place of its constant devices' stamps and moves the stamp
// cursor past their handles. Each element's sum keeps the kind's stamping order, so an
// element that only the kind's constant devices touch gets exactly the value it had; one
// that an earlier kind also touches gets (earlier + sum) instead of ((earlier + s1) +
// s2), a difference of round-off (a few units in the last place).
#include <cstdint>
#include <vector>

namespace qv {

struct ElementHandle;

struct ConstantStamps {
  std::vector<double*> elements;  // matrix element values, by address
  std::vector<double> values;     // the sum of the constant stamps of each
  bool built = false;
  // Devices of the kind that still need their own pass (values computed on every pass,
  // currents or powers asked for): false lets the kind skip its list altogether.
  bool walkNeeded = true;
  // Where the stamp cursor stands after the kind's elements.
  ElementHandle* cursorAfter = nullptr;

  void Clear();
  // Adds every sum into its element.
  void Apply() const {
    const std::size_t n = elements.size();
    double* const* e = elements.data();
    const double* v = values.data();
    for (std::size_t i = 0; i < n; ++i) *e[i] += v[i];
  }
};

// What a kind reads of each device on every pass of a time loop where it holds for the
// whole loop (a plain capacitor's nodes, capacitance and initial voltage), packed in
// device order so a pass reads it in sequence instead of from scattered instance records.
// Made on the loop's first pass and dropped with the constant stamps.
struct DeviceTable {
  std::vector<std::int32_t> nodes;
  std::vector<double> values;
  bool built = false;   // made on this matrix in this time loop
  bool usable = false;  // every device of the kind qualified (otherwise they load as before)
  void Clear() {
    std::vector<std::int32_t>().swap(nodes);
    std::vector<double>().swap(values);
    built = usable = false;
  }
};

// For tests: no kind uses constant stamps; every load pass loads every device.
extern bool g_constantStampsOff;

class ConstantStampBuilder {
 public:
  // One constant stamp, in the order of the load pass.
  void Add(double* element, double value) noexcept;
  // Sums the stamps per element in the order they came and stores the base; false when
  // memory runs out (the base then stays unbuilt and the kind keeps loading as before).
  bool Finish(ConstantStamps& base, bool walkNeeded, ElementHandle* cursorAfter);

 private:
  struct Entry {
    double* element;
    double value;
    std::uint32_t sequence;
  };
  std::vector<Entry> entries_;
  std::uint32_t sequence_ = 0;
  bool failed_ = false;  // memory ran out while adding
};

}  // namespace qv
