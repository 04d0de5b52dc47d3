#include "models/mosfet/mosfet_install.h"

#include "models/mosfet/bsim12.h"
#include "models/mosfet/bsim3.h"
#include "models/mosfet/bsim4.h"
#include "models/mosfet/ekv.h"
#include "models/mosfet/mosfet_frame.h"
#include "models/mosfet/mosfet_level123.h"
#include "models/temperature_update.h"
#include "solver/integration.h"
#include "solver/solved_point_test.h"
#include "solver/solver_hooks.h"

namespace qv {

namespace {

// The accepted point of every level of the Mosfet kind (BSIM3's walk of the shared list
// only when the circuit holds a BSIM3 instance).
void AcceptMosfetPoints() {
  AcceptMosfetPoint();
  if (FamilyHasElements(SetUpStep::Bsim3Devices)) AcceptBsim3Point();
}

}  // namespace

void InstallMosfetDevices() {
  RegisterMosfetRoutines();
  IntegrationHookTable().acceptMosfetHistory = AcceptMosfetPoints;
  IntegrationHookTable().acceptEkvHistory = AcceptEkvPoint;
  IntegrationHookTable().acceptBsim4History = AcceptBsim4Point;
  IntegrationHookTable().bsim4TestedStates = Bsim4TestedStates;
  RegisterSolvedPointTest(DeviceKind::Bsim4Mosfet, Bsim4SolvedPointConverged);
  RegisterDeviceTemperatureStep(SetUpMosfetInstanceTemperatures);
  RegisterDeviceTemperatureStep(SetUpBsim12Instances);
  RegisterDeviceTemperatureStep(SetUpBsim3Instances);
  RegisterDeviceTemperatureStep(SetUpBsim4Instances);
  RegisterDeviceTemperatureStep(SetUpEkvInstances);
  // Set after the junction semiconductors' installation: the MOSFET codes, then theirs.
  Hooks().nonConvergenceValues = MosfetNonConvergenceValues;
}

}  // namespace qv
