#pragma once
// The fixture of the tests that run whole circuits: a fresh engine state with every
// subsystem connected (InstallEngine), a user folder of its own, the recorded messages,
// and the simulation data released at the end.
#include <gtest/gtest.h>

#include <string>

#include "app/engine_startup.h"
#include "core/state_registry.h"
#include "solver/newton.h"
#include "solver/stamping.h"
#include "tests/support/recording_ui.h"
#include "tests/support/temp_home.h"

namespace qv::test {

class EngineFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAllState();
    InstallEngine();
  }
  void TearDown() override {
    FreeSecondaryMatrices();
    FreeSimulationData();
    ResetAllState();
  }
  // Every message shown so far, one after another (for failure output).
  std::string Messages() const {
    std::string all;
    for (const MessageRecord& m : ui.messages) all += m.text + "\n";
    return all;
  }
  TempHome home;
  RecordingUi ui;
};

}  // namespace qv::test
