#pragma once
// The designer as the tests use it: reset state, messages recorded, no circuit built.
#include <gtest/gtest.h>

#include "core/state_registry.h"
#include "filter/filter_design.h"
#include "filter/filter_designer.h"
#include "tests/support/recording_ui.h"
#include "tests/support/temp_home.h"

namespace qv::test {

class DesignTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetAllState(); }
  void TearDown() override { ResetAllState(); }

  // Mode 2 low-pass or high-pass requirements.
  static void LowHighMode2(CFilterDesigner& d, int type, int response, int order, double cutoff, double ripple,
                           double gain = 0) {
    d.showCircuit = 0;
    d.spec.filterType = type;
    d.spec.response = response;
    d.spec.specMode[type] = 2;
    d.spec.lowHighMode2 = LowHighMode2Block{gain, cutoff, ripple, order, 1.5};
  }
  // The ids of the messages shown so far.
  std::vector<int> MessageIds() const {
    std::vector<int> ids;
    for (const MessageRecord& m : ui.messages) ids.push_back(m.messageId);
    return ids;
  }

  TempHome home;
  RecordingUi ui;
};

}  // namespace qv::test
