#pragma once
// A RunSink that records what the analysis drivers hand over: the run kind, every
// accepted point with a copy of its solution, skipped points, DC branches and the result.
#include <vector>

#include "solver/run_sink.h"

namespace qv::test {

struct RecordedPoint {
  RunPoint point;
  std::vector<double> solution;
};

class RecordingSink : public RunSink {
 public:
  MessageId BeginRun(RunKind kind) override {
    began = true;
    runKind = kind;
    return beginResult;
  }
  void BeginBranch(const RunPoint& first) override { branches.push_back(first.sweep2); }
  MessageId AcceptPoint(const RunPoint& point) override {
    int width = point.kind == RunKind::Ac ? 2 : 1;
    points.push_back({point, std::vector<double>(point.solution, point.solution + width * (point.unknowns + 1))});
    return 0;
  }
  void SkippedPoint(const RunPoint& point, MessageId) override { skipped.push_back(point.sweep1); }
  void EndRun(MessageId r) override {
    ended = true;
    result = r;
  }
  MessageId beginResult = 0;  // what BeginRun answers
  bool began = false, ended = false;
  RunKind runKind = RunKind::Transient;
  MessageId result = -1;
  std::vector<RecordedPoint> points;
  std::vector<double> skipped;
  std::vector<double> branches;
};

}  // namespace qv::test
