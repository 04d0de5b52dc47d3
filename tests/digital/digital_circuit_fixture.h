#pragma once
// Digital circuits compiled from SPICE text and run through the transient driver, with
// every digital node's changes recorded at the times of the output points (each digital
// change is a point of its own), and the reference event lists Icarus Verilog made for
// the same networks (tests/data/digital, make_reference.sh there).
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "digital/digital_state.h"
#include "digital/digital_store.h"
#include "solver/run_sink.h"
#include "tests/app/compiled_circuit_fixture.h"
#include "tests/support/temp_home.h"

namespace qv::test {

struct DigitalChange {
  double time = 0;
  std::string node;
  char value = 0;
};

// Records, at every accepted point, the changes of every digital node's display character.
class DigitalRecordingSink : public RunSink {
 public:
  MessageId BeginRun(RunKind) override {
    last_.clear();
    changes.clear();
    return 0;
  }
  MessageId AcceptPoint(const RunPoint& point) override {
    const DigitalStore& d = Digital();
    if (last_.size() != static_cast<std::size_t>(d.nodeCount) + 1) last_.assign(static_cast<std::size_t>(d.nodeCount) + 1, 0);
    for (int n = 1; n <= d.nodeCount; ++n) {
      const char c = DigitalNodeStateChar(d.states[static_cast<std::size_t>(n)]);
      if (c == last_[static_cast<std::size_t>(n)]) continue;
      last_[static_cast<std::size_t>(n)] = c;
      changes.push_back({point.time, d.nodeNames[static_cast<std::size_t>(n)], c});
    }
    ++points;
    return 0;
  }
  void EndRun(MessageId r) override { result = r; }

  // The node's value at time t (the last change at or before it).
  char ValueAt(const std::string& node, double t) const {
    char value = '?';
    for (const DigitalChange& c : changes)
      if (c.node == node && c.time <= t) value = c.value;
    return value;
  }
  std::vector<DigitalChange> Of(const std::string& node) const {
    std::vector<DigitalChange> out;
    for (const DigitalChange& c : changes)
      if (c.node == node) out.push_back(c);
    return out;
  }

  std::vector<DigitalChange> changes;
  MessageId result = -1;
  int points = 0;

 private:
  std::vector<char> last_;
};

// A reference event list: "time node value" lines.
inline std::vector<DigitalChange> ReadDigitalReference(const std::string& name) {
  std::ifstream in(TestDataDir() / "digital" / (name + ".ref"));
  std::vector<DigitalChange> out;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    DigitalChange c;
    std::string value;
    if (fields >> c.time >> c.node >> value) {
      c.value = value[0];
      out.push_back(c);
    }
  }
  return out;
}

inline std::string ReadDataText(const std::string& name) {
  std::ifstream in(TestDataDir() / "digital" / name);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class DigitalCircuitTest : public CircuitRunTest {
 protected:
  void TearDown() override {
    Release();
    CircuitRunTest::TearDown();
  }
  // Compiles a netlist text in a document of its own (each text may define the same
  // models); the compile's result.
  MessageId CompileText(const std::string& text) {
    Release();
    doc_ = std::make_unique<CTxtDoc>();
    doc_->PageText(0)->SetText(text);
    const MessageId r = CompileCircuitDocument(*doc_, true);
    if (r == kMsgOk) UpdateTemperatures();
    return r;
  }
  // Compiles and runs a netlist text for `stop` seconds; the run's result.
  MessageId RunText(const std::string& text, double stop, double maxStep = 0) {
    if (MessageId r = CompileText(text)) return r;
    TransientLimits limits;
    limits.stopTime = stop;
    limits.maxTimeStep = maxStep;
    limits.flagWord = 0x40;  // the operating point first
    return RunTransient(limits, digital);
  }
  MessageId RunFile(const std::string& name, double stop) { return RunText(ReadDataText(name + ".ckt"), stop); }

  // The changes of a node after `from` as "time value" texts (times in picoseconds); of
  // several changes at one instant the last stands.
  static std::vector<std::string> Timeline(const std::vector<DigitalChange>& changes, const std::string& node,
                                           double from) {
    std::vector<std::string> out;
    long long lastTime = -1;
    for (const DigitalChange& c : changes) {
      if (c.node != node || c.time <= from) continue;
      const long long ps = std::llround(c.time * 1e12);
      std::string text = std::to_string(ps) + " " + std::string(1, c.value);
      if (ps == lastTime) out.back() = text;
      else out.push_back(text);
      lastTime = ps;
    }
    return out;
  }

  DigitalRecordingSink digital;

 private:
  void Release() {
    if (doc_) ReleaseCompileData(*doc_);
    doc_.reset();
  }
  std::unique_ptr<CTxtDoc> doc_;
};

}  // namespace qv::test
