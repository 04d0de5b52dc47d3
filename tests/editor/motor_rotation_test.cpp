// The drawn shaft of an animated DC motor: it points at the angle the motor has turned to,
// RPSPV x armature volts revolutions a second over the run time between drawings.
#include <gtest/gtest.h>

#include <cmath>

#include "circuit/animation_states.h"
#include "editor/motor_rotation.h"
#include "editor/shape_drawing.h"
#include "tests/editor/editor_fixture.h"

namespace qv {
namespace {

// A motor display of 64 x 64 units centred on (32, 32): the shaft is 24 units long.
struct MotorUnderTest {
  CircuitElement part;
  DcMotorAnimationState* state = nullptr;
  std::unique_ptr<ShapeRecord> shape = test::MakeShape("Motor", {test::Prim(kPrimMotor, MakeRectPayload({0, 0, 64, 64}))},
                                                       {0, 0, 64, 64});
  MotorUnderTest() {
    state = new DcMotorAnimationState;
    state->rpspv = 0.5;
    part.Extras().animation.reset(state);
  }
  // The shaft's far end as drawn.
  GridPoint ShaftEnd() {
    test::RecordingCanvas canvas;
    ShapePainter painter;
    InitShapePainter(painter, canvas, kShapeFullColor);
    painter.part = &part;
    DrawShapeTree(painter, *shape, 0, 0, 0, kShapeDraw);
    for (const test::DrawCall& call : canvas.calls)
      if (call.what == "line" && call.points.size() == 2) return call.points[1];
    return {-1, -1};
  }
};

GridPoint ShaftEndAt(double degrees) {
  const double a = degrees * 3.14159265358979323846 / 180.0;
  return {32 + static_cast<int>(std::lround(24 * std::cos(a))), 32 - static_cast<int>(std::lround(24 * std::sin(a)))};
}

TEST(MotorRotation, TheShaftTurnsBySpeedTimesRunTimeBetweenDrawings) {
  struct Case {
    const char* what;
    int run;
    double volts, time;
    double angle;  // degrees after the drawing
  };
  // RPSPV 0.5: 3 V turn the shaft 540 degrees a second.
  const Case cases[] = {
      {"before any run", -1, 0.0, 0.0, 0.0},
      {"a quarter second at 3 V", 1, 3.0, 0.25, 135.0},
      {"the same point drawn again", 1, 3.0, 0.25, 135.0},
      {"on to 0.5 s at 1 V", 1, 1.0, 0.5, 180.0},
      {"past a full turn", 1, 3.0, 1.0, 90.0},
      {"a new run counts from its start, backwards at -1 V", 2, -1.0, 0.25, 45.0},
      {"a stepped run's next branch starts again at zero", 2, -1.0, 0.1, 27.0},
      {"backwards through zero wraps to 360", 2, -3.0, 0.2, 333.0},
  };
  MotorUnderTest motor;
  for (const Case& c : cases) {
    if (c.run >= 0) ShowMotorRunPoint(*motor.state, c.run, c.volts, c.time);
    EXPECT_EQ(motor.ShaftEnd(), ShaftEndAt(c.angle)) << c.what;
    EXPECT_NEAR(motor.state->angle, c.angle, 1e-9) << c.what;
  }
}

// By the wall clock the shaft turns between drawings at the shown point's speed; the
// first drawing by that clock only starts it.
TEST(MotorRotation, TheWallClockTurnsTheShaftBetweenDrawings) {
  MotorUnderTest motor;
  ShowMotorRunPoint(*motor.state, 1, 2.0, 0.0);
  SetMotorRealTime(true);
  motor.ShaftEnd();
  EXPECT_EQ(motor.state->angle, 0.0);
  const double start = motor.state->lastTime;
  while (motor.state->lastTime - start < 0.01) motor.ShaftEnd();
  EXPECT_NEAR(motor.state->angle, 360.0 * (motor.state->lastTime - start), 1e-9) << "one turn a second";
  SetMotorRealTime(false);
  ShowMotorRunPoint(*motor.state, 2, 2.0, 0.125);
  const double before = motor.state->angle;
  motor.ShaftEnd();
  EXPECT_NEAR(motor.state->angle, before + 45.0, 1e-9) << "the next run by simulation time counts from zero";
}

}  // namespace
}  // namespace qv
