#pragma once
// Fixture of the solver tests that stamp the test devices into a matrix of their own:
// fresh state and the test device kinds before each test, the holder's matrix and handles
// freed after it.
#include <gtest/gtest.h>

#include "core/state_registry.h"
#include "solver/stamping.h"
#include "tests/solver/test_devices.h"

namespace qv::test {

class DeviceMatrixTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAllState();
    TestDevices::Install();
  }
  void TearDown() override {
    FreeMatrixAndHandles(holder);
    ResetAllState();
  }

  MatrixHolder holder;
};

}  // namespace qv::test
