// A user source plays a waveform saved into a user waveform file: a saved triangle is
// read back by the source, followed point by point, and repeated for ever with REPEAT=-1
// or held at its last value after its end with REPEAT=1.
#include <gtest/gtest.h>

#include <cmath>

#include "sweep/user_waveform_file.h"
#include "tests/app/schematic_fixture.h"

namespace qv {
namespace {

class UserSourceTest : public test::SchematicCircuitTest {
 protected:
  MessageId Compile(const std::string& repeat) {
    UserWaveformBlock triangle;
    triangle.label = "Ramp vs T";
    triangle.labelX = "T";
    triangle.labelY = "V(OUT)";
    triangle.rows = {{0, 0}, {0.5e-3, 1}, {1e-3, 0}};
    EXPECT_EQ(SaveUserWaveform((home.path() / "wave").string(), triangle), kMsgOk);
    return CompileSchematic(
        {{"User source", "U1", {"OUT", "0"},
          {{"FILE", (home.path() / "wave.USR").string()}, {"EXPRESSION", "ramp vs t"}, {"REPEAT", repeat}}},
         {"Resistor", "R1", {"OUT", "0"}, {{"VALUE", "1k"}}}},
        "");
  }
};

double Triangle(double t) {
  const double u = std::fmod(t, 1e-3);
  return u <= 0.5e-3 ? u / 0.5e-3 : (1e-3 - u) / 0.5e-3;
}

TEST_F(UserSourceTest, SavedWaveformRepeatsForEver) {
  ASSERT_EQ(Compile("-1"), kMsgOk) << Messages();
  ASSERT_EQ(Transient(3.5e-3, 10e-6), kMsgOk) << Messages();
  for (double t : {0.1e-3, 0.25e-3, 0.75e-3, 1.25e-3, 2.6e-3, 3.4e-3})
    EXPECT_NEAR(VoltageAt(Node("OUT"), t), Triangle(t), 1e-6) << t;
}

TEST_F(UserSourceTest, OnePlayHoldsTheLastValue) {
  ASSERT_EQ(Compile("1"), kMsgOk) << Messages();
  UserWaveformBlock rising;  // the same file, a ramp that ends at 1
  rising.label = "Ramp vs T";
  rising.labelX = "T";
  rising.labelY = "V(OUT)";
  rising.rows = {{0, 0}, {1e-3, 1}};
  ASSERT_EQ(SaveUserWaveform((home.path() / "wave").string(), rising), kMsgOk);
  ASSERT_EQ(Transient(3e-3, 10e-6), kMsgOk) << Messages();
  EXPECT_NEAR(VoltageAt(Node("OUT"), 0.5e-3), 0.5, 1e-6);
  EXPECT_NEAR(VoltageAt(Node("OUT"), 2.5e-3), 1.0, 1e-9);
}

}  // namespace
}  // namespace qv
