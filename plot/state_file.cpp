#include "plot/state_file.h"

#include <bit>
#include <cstring>
#include <vector>

#include "circuit/cct_doc.h"
#include "core/binary_file.h"
#include "core/last_error.h"
#include "core/paths.h"
#include "core/report_message.h"
#include "devices/device_list.h"
#include "expr/run_data.h"
#include "models/inductors.h"
#include "solver/circuit_check.h"
#include "solver/solver_state.h"

namespace qv {
namespace {

constexpr std::int32_t kStateRevision = 3;
constexpr std::size_t kCheckBytes = 4 + 8;

// The block being packed or unpacked, field by field in little-endian order.
class Block {
 public:
  explicit Block(std::vector<unsigned char>& bytes) : bytes_(bytes) {}
  void PutInt(std::int32_t v) {
    unsigned char b[4];
    StoreInt32(b, v);
    bytes_.insert(bytes_.end(), b, b + 4);
  }
  void PutDouble(double v) {
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(v);
    for (int i = 0; i < 8; ++i) bytes_.push_back(static_cast<unsigned char>(bits >> (8 * i)));
  }
  void PutZeros(std::size_t n) { bytes_.insert(bytes_.end(), n, 0); }
  std::int32_t GetInt() {
    const std::int32_t v = LoadInt32(bytes_.data() + at_);
    at_ += 4;
    return v;
  }
  double GetDouble() {
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits |= static_cast<std::uint64_t>(bytes_[at_ + i]) << (8 * i);
    at_ += 8;
    return std::bit_cast<double>(bits);
  }
  void Skip(std::size_t n) { at_ += n; }

 private:
  std::vector<unsigned char>& bytes_;
  std::size_t at_ = 0;
};

// Section sizes of the compiled circuit.
struct Sizes {
  std::size_t vector = 0;    // doubles of one solution vector
  std::size_t charges = 0;   // doubles of the charge-state array
  std::size_t couplings = 0; // doubles of the coupling states
  std::size_t Length() const {
    // N; three vectors; couplings; two charge arrays; no bridges or converters; three
    // digital arrays of one node (D2 = 2 bytes); two output arrays (P2 = 2 bytes); the
    // step; the history; the events (count only); the pin delays (tick and stop time);
    // the spare byte.
    return 4 + 3 * 8 * vector + 8 * couplings + 2 * 8 * charges + 3 * 2 + 2 * 2 + 8 + 64 + 4 + 16 + 1;
  }
};

Sizes CircuitSizes() {
  const SolverState& s = Solver();
  Sizes z;
  z.vector = s.g_solution.size();
  z.charges = s.g_chargeHistory.size();
  z.couplings = static_cast<std::size_t>(SaveInductorCouplingStates(nullptr, 2));
  return z;
}

void Pack(std::vector<unsigned char>& bytes, const Sizes& z) {
  const SolverState& s = Solver();
  Block b(bytes);
  b.PutInt(0);  // no digital node-change events
  for (const std::vector<double>* v : {&s.g_solution, &s.g_acceptedSolution, &s.g_priorAcceptedSolution})
    for (std::size_t i = 0; i < z.vector; ++i) b.PutDouble(i < v->size() ? (*v)[i] : 0.0);
  std::vector<double> couplings(z.couplings);
  if (!couplings.empty()) SaveInductorCouplingStates(couplings.data(), 0);
  for (double c : couplings) b.PutDouble(c);
  for (double q : s.g_chargeHistory) b.PutDouble(q);
  for (double i : s.g_currentHistory) b.PutDouble(i);
  b.PutZeros(3 * 2 + 2 * 2);  // digital states and outputs of a circuit without digital parts
  b.PutDouble(s.g_timeStep);
  // The history: the double before it (not kept by this solver), then the seven entries.
  b.PutDouble(0.0);
  for (int i = 0; i < 7; ++i) b.PutDouble(s.g_timeStepHistory[i]);
  b.PutInt(0);  // events
  b.PutDouble(s.g_digitalTick);
  b.PutDouble(s.g_stopTime);
  b.PutZeros(1);
}

void Unpack(std::vector<unsigned char>& bytes, const Sizes& z) {
  SolverState& s = Solver();
  Block b(bytes);
  b.GetInt();
  for (std::vector<double>* v : {&s.g_solution, &s.g_acceptedSolution, &s.g_priorAcceptedSolution}) {
    v->resize(z.vector);
    for (std::size_t i = 0; i < z.vector; ++i) (*v)[i] = b.GetDouble();
  }
  std::vector<double> couplings(z.couplings);
  for (double& c : couplings) c = b.GetDouble();
  if (!couplings.empty()) SaveInductorCouplingStates(couplings.data(), 1);
  for (double& q : s.g_chargeHistory) q = b.GetDouble();
  for (double& i : s.g_currentHistory) i = b.GetDouble();
  b.Skip(3 * 2 + 2 * 2);
  s.g_timeStep = b.GetDouble();
  b.GetDouble();
  for (int i = 0; i < 7; ++i) s.g_timeStepHistory[i] = b.GetDouble();
}

// Every history entry of 0 takes the largest entry (the largest step when all are 0).
void RepairHistory() {
  SolverState& s = Solver();
  double m = 0.0;
  for (int i = 0; i < 7; ++i) m = std::max(m, s.g_timeStepHistory[i]);
  if (m == 0.0) m = s.g_maxTimeStep;
  for (int i = 0; i < 7; ++i)
    if (s.g_timeStepHistory[i] == 0.0) s.g_timeStepHistory[i] = m;
}

MessageId ReportObsolete(const std::string& path) {
  SetLastErrorText(path);
  ReportMessage("PE", nullptr, kMsgObsoleteStateFile);
  return kMsgAlreadyReported;
}

MessageId WriteState(const std::string& path) {
  const Sizes z = CircuitSizes();
  std::vector<unsigned char> bytes;
  try {
    bytes.reserve(z.Length());
  } catch (const std::bad_alloc&) {
    return kMsgOutOfMemory;
  }
  Pack(bytes, z);
  unsigned char check[kCheckBytes];
  std::memcpy(check, kCircuitCheckTag, 4);
  const std::uint64_t h = CircuitIdentityHash();
  for (int i = 0; i < 8; ++i) check[4 + i] = static_cast<unsigned char>(h >> (8 * i));
  BinaryFile file;
  if (MessageId r = file.OpenWrite(path)) return r;
  file.WriteHeader("TOP", kStateRevision);
  file.WriteInt32(static_cast<std::int32_t>(bytes.size()));
  file.Write(bytes.data(), bytes.size());
  file.Write(check, sizeof check);
  return file.Close();
}

MessageId ReadState(const std::string& path) {
  const Sizes z = CircuitSizes();
  BinaryFile file;
  if (MessageId r = file.OpenRead(path)) return r;
  std::int32_t revision = 0;
  if (file.ReadHeader("TOP", &revision) != kMsgOk) {
    const MessageId why = file.error;
    file.Close();
    SetLastErrorText(path);
    ReportMessage("PE", nullptr, why, path.c_str());
    return kMsgAlreadyReported;
  }
  const std::int32_t length = file.ReadInt32();
  // The length, the bytes there and the circuit check must all fit this circuit before a
  // single value is taken.
  if (file.error || revision != kStateRevision || length < 0 || static_cast<std::size_t>(length) != z.Length() ||
      file.BytesLeft() != static_cast<long long>(z.Length() + kCheckBytes)) {
    file.Close();
    return ReportObsolete(path);
  }
  std::vector<unsigned char> bytes;
  unsigned char check[kCheckBytes] = {};
  try {
    bytes.resize(z.Length());
  } catch (const std::bad_alloc&) {
    file.Close();
    return kMsgOutOfMemory;
  }
  file.Read(bytes.data(), bytes.size());
  file.Read(check, sizeof check);
  const MessageId readError = file.error;
  file.Close();
  if (readError) return readError;
  std::uint64_t h = 0;
  for (int i = 0; i < 8; ++i) h |= static_cast<std::uint64_t>(check[4 + i]) << (8 * i);
  if (std::memcmp(check, kCircuitCheckTag, 4) != 0 || h != CircuitIdentityHash()) return ReportObsolete(path);
  Unpack(bytes, z);
  RepairHistory();
  return kMsgOk;
}

}  // namespace

std::string StateFilePath(const std::string& circuitPath) {
  std::string path = circuitPath;
  const std::size_t slash = path.find_last_of("/\\");
  const std::size_t dot = path.rfind('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) path.resize(dot);
  path += ".TOP";
  if (slash == std::string::npos) return UserFilePath(path);
  return path;
}

MessageId SaveSimulationState(int write, const std::string& path) {
  std::string name = path;
  if (name.empty()) {
    const CCTDoc* circuit = CurrentCircuit().g_currentCircuitDoc;
    if (!circuit) return kMsgAlreadyReported;
    name = StateFilePath(circuit->pathName.empty() ? circuit->fileName : circuit->pathName);
  }
  return write ? WriteState(name) : ReadState(name);
}

MessageId ReadStateFileForRun() { return SaveSimulationState(0, std::string()); }

}  // namespace qv
