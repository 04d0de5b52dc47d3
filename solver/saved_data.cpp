#include "solver/saved_data.h"

#include <sys/stat.h>

#include <bit>
#include <cstring>
#include <initializer_list>
#include <new>

#include "core/binary_file.h"
#include "core/last_error.h"
#include "core/report_message.h"
#include "core/state_registry.h"
#include "devices/controlled_source_records.h"
#include "devices/device_list.h"
#include "devices/line_records.h"
#include "devices/passive_records.h"
#include "devices/semiconductor_records.h"
#include "devices/source_records.h"
#include "devices/switch_records.h"
#include "devices/timed_part_records.h"
#include "solver/circuit_check.h"
#include "solver/solver_state.h"

namespace qv {
namespace {

const bool kRegistered = RegisterStateReset([] {
  CloseSavedAnalysisFile();
  SavedData() = SavedDataState{};
});

constexpr std::size_t kHeaderBytes = kBinaryHeaderSize + 3 * 4 + 4 + 8 + 8;
const char kKindLetters[] = "TADWxxFx";

std::string Signature(int kind) {
  return std::string(1, kind >= 0 && kind < 8 ? kKindLetters[kind] : 'T') + "SA";
}

// The cursor over one record: each value is copied in the transfer's direction.
class Transfer {
 public:
  Transfer(int direction, double* values) : direction_(direction), values_(values) {}
  void Value(double& v) {
    if (direction_ == 1) values_[count_] = v;
    else if (direction_ == 0) v = values_[count_];
    ++count_;
  }
  void Pair(ComplexValue& c) {
    Value(c.real);
    Value(c.imaginary);
  }
  void Int(std::int32_t& v) {
    double d = v;
    Value(d);
    if (direction_ == 0) v = static_cast<std::int32_t>(d);
  }
  std::size_t Count() const { return count_; }

 private:
  int direction_;
  double* values_;
  std::size_t count_ = 0;
};

// The solution a record holds: the AC run's (real, imaginary) pairs, else the real one.
std::vector<double>& RecordSolution(const SavedDataState& d) {
  return d.analysisKind == kSavedAcKind ? Solver().g_acSolution : Solver().g_solution;
}

template <class T, class F>
void EachDevice(DeviceKind kind, F f) {
  for (T* d : Devices<T>(kind)) f(*d);
}

// The device blocks, kind by kind in the record's order; `all` adds the save-all values.
// An AC record adds each device's AC pin currents: a two-pin device its AC current (real,
// imaginary) after its present one; a transistor the real parts of its AC pin currents
// and then their imaginary parts after its present pin currents.
// The power record the save-all record reads and restores: resistors, capacitors and
// inductors get their own here (zero while they computed none). Should memory run out, a
// zero record stands in.
DevicePowers& SavedPowers(DeviceKind kind, DeviceInstance& h) {
  if (DevicePowers* own = OwnDevicePowers(kind, h)) return *own;
  static DevicePowers none;
  none = DevicePowers{};
  return none;
}

void TransferDevices(Transfer& t, bool all, bool ac) {
  const auto pin = [&t, ac](DeviceInstance& h) {
    t.Value(h.deviceCurrent.real);
    if (ac) t.Pair(h.acDeviceCurrent);
  };
  const auto acPins = [&t, ac](std::initializer_list<ComplexValue*> currents) {
    if (!ac) return;
    for (ComplexValue* c : currents) t.Value(c->real);
    for (ComplexValue* c : currents) t.Value(c->imaginary);
  };
  // The dissipated and stored power pairs of the save-all record.
  const auto powers = [&t](DeviceInstance& h) {
    t.Pair(h.powers->dissipatedPower);
    t.Pair(h.powers->storedPower);
  };
  EachDevice<Mosfet>(DeviceKind::Mosfet, [&](Mosfet& m) {
    for (double* c : {&m.gateCurrent, &m.drainCurrent, &m.sourceCurrent, &m.bulkCurrent}) t.Value(*c);
    if (ac) {
      MosfetAcCurrents& currents = AcCurrentsToWrite(m);  // an AC run made them already
      acPins({&currents.gate, &currents.drain, &currents.source, &currents.bulk});
    }
    if (!all) return;
    powers(m.header);
    for (double* c : {&m.capgs, &m.capgd, &m.capgb, &m.capbd, &m.capbs}) t.Value(*c);
  });
  const auto junctionFet = [&](JunctionFet& j) {
    // Outside AC the pins keep their present currents as real parts; in AC the same
    // cells hold the AC currents, whose real parts then come twice.
    for (ComplexValue& c : j.terminalCurrents) t.Value(c.real);
    acPins({&j.terminalCurrents[0], &j.terminalCurrents[1], &j.terminalCurrents[2]});
    if (!all) return;
    powers(j.header);
    t.Value(j.capgs);
    t.Value(j.capgd);
  };
  EachDevice<JunctionFet>(DeviceKind::GaasFet, junctionFet);
  EachDevice<JunctionFet>(DeviceKind::Jfet, junctionFet);
  EachDevice<Bjt>(DeviceKind::Bjt, [&](Bjt& q) {
    for (ComplexValue& c : q.terminalCurrents) t.Value(c.real);
    acPins({&q.terminalCurrents[0], &q.terminalCurrents[1], &q.terminalCurrents[2], &q.terminalCurrents[3]});
    if (!all) return;
    powers(q.header);
    t.Value(q.capbe);
    t.Value(q.capbc);
    t.Value(q.capcs);
  });
  EachDevice<Diode>(DeviceKind::Diode, [&](Diode& d) {
    pin(d.header);
    t.Value(d.id.real);
    if (ac) t.Value(d.id.imaginary);
    if (!all) return;
    t.Value(d.capacitance);
    powers(d.header);
  });
  EachDevice<Capacitor>(DeviceKind::Capacitor, [&](Capacitor& c) {
    pin(c.header);
    if (!all) return;
    t.Value(c.v.effectiveValue);
    t.Pair(SavedPowers(DeviceKind::Capacitor, c.header).storedPower);
  });
  EachDevice<Inductor>(DeviceKind::Inductor, [&](Inductor& l) {
    pin(l.header);
    if (!all) return;
    t.Value(l.v.effectiveValue);
    t.Pair(SavedPowers(DeviceKind::Inductor, l.header).storedPower);
  });
  EachDevice<Resistor>(DeviceKind::Resistor, [&](Resistor& r) {
    pin(r.header);
    t.Value(r.v.effectiveValue);
    if (all) t.Pair(SavedPowers(DeviceKind::Resistor, r.header).dissipatedPower);
  });
  if (all)
    EachDevice<InductorCoupling>(DeviceKind::InductorCoupling, [&](InductorCoupling& c) {
      if (!c.first || !c.first->core) return;
      t.Value(c.first->core->M);
      t.Value(c.first->core->H);
    });
  EachDevice<VoltageSwitch>(DeviceKind::VoltageSwitch, [&](VoltageSwitch& w) {
    pin(w.header);
    if (!all) return;
    t.Value(w.resistance);
    t.Pair(w.header.powers->dissipatedPower);
  });
  EachDevice<CurrentSwitch>(DeviceKind::CurrentSwitch, [&](CurrentSwitch& w) {
    pin(w.header);
    if (!all) return;
    t.Value(w.resistance);
    t.Pair(w.header.powers->dissipatedPower);
  });
  const auto generator = [&](DeviceInstance& h) {
    pin(h);
    if (all) t.Pair(h.powers->generatedPower);
  };
  EachDevice<DeviceInstance>(DeviceKind::SineSource, generator);
  EachDevice<SpiceSource>(DeviceKind::SpiceSource, [&](SpiceSource& v) {
    t.Value(v.value);
    generator(v.header);
  });
  EachDevice<PolySource>(DeviceKind::PolySource, [&](PolySource& p) {
    t.Value(p.outputValue);
    generator(p.header);
  });
  EachDevice<DeviceInstance>(DeviceKind::PulseSource, generator);
  EachDevice<DeviceInstance>(DeviceKind::TransmissionLine, [&](DeviceInstance& h) {
    pin(h);
    if (all) t.Pair(h.powers->storedPower);
  });
  EachDevice<DeviceInstance>(DeviceKind::UserSource, generator);
  EachDevice<DeviceInstance>(DeviceKind::SampleAndHold, generator);
  EachDevice<DependentSource>(DeviceKind::DependentSource, [&](DependentSource& d) {
    t.Value(d.outputValue);
    generator(d.header);
  });
}

MessageId Refuse(MessageId id, const std::string& path) {
  SavedDataState& d = SavedData();
  d.ended = true;
  if (d.file) std::fclose(d.file);
  d.file = nullptr;
  if (d.probeState == 0) {
    SetLastErrorText(path);
    ReportMessage("PE", nullptr, id, path.c_str());
  }
  return kMsgAlreadyReported;
}

// Stale: the circuit's file is newer than the data.
bool IsStale(const SavedDataState& d) {
  struct stat circuit {}, data {};
  if (d.circuitPath.empty() || ::stat(d.circuitPath.c_str(), &circuit) != 0) return false;
  if (::stat(d.path.c_str(), &data) != 0) return true;
  return data.st_mtim.tv_sec < circuit.st_mtim.tv_sec ||
         (data.st_mtim.tv_sec == circuit.st_mtim.tv_sec && data.st_mtim.tv_nsec < circuit.st_mtim.tv_nsec);
}

MessageId OpenForRetrieve(SavedDataState& d, int noiseFlag) {
  BinaryFile file;
  if (MessageId r = file.OpenRead(d.path)) return Refuse(r, d.path);
  std::int32_t version = 0;
  if (file.ReadHeader(Signature(d.analysisKind), &version) != kMsgOk) {
    const MessageId why = file.error;
    file.Close();
    return Refuse(why, d.path);
  }
  const std::int32_t kind = file.ReadInt32();
  const std::int32_t equations = file.ReadInt32();
  const std::int32_t noise = file.ReadInt32();
  unsigned char check[20] = {};
  file.Read(check, sizeof check);
  std::uint64_t hash = 0, stamp = 0;
  for (int i = 0; i < 8; ++i) hash |= static_cast<std::uint64_t>(check[4 + i]) << (8 * i);
  for (int i = 0; i < 8; ++i) stamp |= static_cast<std::uint64_t>(check[12 + i]) << (8 * i);
  const long long left = file.BytesLeft();
  const bool headerRead = file.error == kMsgOk;
  file.Close();
  d.fileSaveKind = kind;
  if (!headerRead || version != kSavedDataVersion || (kind != 1 && kind != 2) || equations != Solver().g_equationCount ||
      noise != noiseFlag || std::memcmp(check, kCircuitCheckTag, 4) != 0 || hash != CircuitIdentityHash() || stamp != d.circuitStamp ||
      IsStale(d))
    return Refuse(kMsgObsoleteDataFile, d.path);
  if (kind == 1 && d.probeState == 0 && d.analysisKind != kSavedAcKind) return Refuse(kMsgVoltageOnlyDataFile, d.path);
  d.saveKind = kind;
  d.valuesPerPoint = TransferPointValues(2, 0.0, nullptr);
  const long long recordBytes = static_cast<long long>(d.valuesPerPoint * 8);
  // Only whole records are data: a cut file is refused before anything is read.
  if (left <= 0 || recordBytes <= 0 || left % recordBytes != 0) return Refuse(kMsgObsoleteDataFile, d.path);
  // A later case goes on where the previous one stopped.
  const long start = d.continuingCase && d.resumeOffset > static_cast<long>(kHeaderBytes) ? d.resumeOffset
                                                                                           : static_cast<long>(kHeaderBytes);
  d.recordsLeft = (left - (start - static_cast<long>(kHeaderBytes))) / recordBytes;
  d.file = std::fopen(d.path.c_str(), "rb");
  if (!d.file || std::fseek(d.file, start, SEEK_SET) != 0)
    return Refuse(ErrnoValueToMessageId(errno ? errno : EIO), d.path);
  return kMsgOk;
}

MessageId OpenForSave(SavedDataState& d, int noiseFlag) {
  if (d.continuingCase && d.fileSaveKind == d.saveKind) {
    // A later case appends its records to the file its first case began.
    d.file = std::fopen(d.path.c_str(), "ab");
    if (!d.file) return ErrnoValueToMessageId(errno ? errno : EIO);
    d.valuesPerPoint = TransferPointValues(2, 0.0, nullptr);
    return kMsgOk;
  }
  BinaryFile file;
  if (MessageId r = file.OpenWrite(d.path)) return r;
  file.WriteHeader(Signature(d.analysisKind), kSavedDataVersion);
  file.WriteInt32(d.saveKind);
  file.WriteInt32(Solver().g_equationCount);
  file.WriteInt32(noiseFlag);
  unsigned char check[20];
  std::memcpy(check, kCircuitCheckTag, 4);
  const std::uint64_t hash = CircuitIdentityHash();
  for (int i = 0; i < 8; ++i) check[4 + i] = static_cast<unsigned char>(hash >> (8 * i));
  for (int i = 0; i < 8; ++i) check[12 + i] = static_cast<unsigned char>(d.circuitStamp >> (8 * i));
  file.Write(check, sizeof check);
  if (MessageId r = file.Close()) return r;
  d.file = std::fopen(d.path.c_str(), "ab");
  if (!d.file) return ErrnoValueToMessageId(errno ? errno : EIO);
  d.valuesPerPoint = TransferPointValues(2, 0.0, nullptr);
  d.fileSaveKind = d.saveKind;
  return kMsgOk;
}

MessageId WriteRecord(SavedDataState& d, double x, const double* solution) {
  std::vector<double>& present = RecordSolution(d);
  // The point's own solution (a pending point's remembered one) goes into the record.
  std::vector<double> keep;
  if (solution && solution != present.data()) {
    keep = present;
    std::copy(solution, solution + std::min(keep.size(), d.pendingSolution.size()), present.begin());
  }
  TransferPointValues(1, x, d.buffer.data());
  if (!keep.empty()) present = keep;
  unsigned char bytes[8];
  for (double v : d.buffer) {
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(v);
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(bits >> (8 * i));
    if (std::fwrite(bytes, 1, 8, d.file) != 8) {
      std::fclose(d.file);
      d.file = nullptr;
      return kMsgWriteFailed;
    }
  }
  return kMsgOk;
}

}  // namespace

SavedDataState& SavedData() {
  (void)kRegistered;
  static SavedDataState state;
  return state;
}

std::size_t TransferPointValues(int direction, double x, double* values) {
  SolverState& s = Solver();
  SavedDataState& d = SavedData();
  Transfer t(direction, values);
  t.Value(x);
  double pointKind = s.g_pointKind;
  t.Value(pointKind);
  if (direction == 0) s.g_pointKind = static_cast<int>(pointKind);
  // An AC solution holds (real, imaginary) pairs from ground on and its equation count is
  // already doubled: the record takes ground's imaginary part and then every pair.
  const bool ac = d.analysisKind == kSavedAcKind;
  std::vector<double>& solution = RecordSolution(d);
  const int equations = s.g_equationCount + (ac ? 1 : 0);
  if (direction == 0 && static_cast<int>(solution.size()) <= equations) solution.resize(static_cast<std::size_t>(equations) + 1);
  for (int i = 1; i <= equations; ++i) {
    double scratch = 0.0;
    t.Value(i < static_cast<int>(solution.size()) ? solution[static_cast<std::size_t>(i)] : scratch);
  }
  const bool all = d.saveKind == 2;
  const std::size_t states = s.g_chargeHistory.size() / 4;
  for (std::size_t k = 0; k < states; ++k) {
    t.Value(s.g_currentHistory[4 * k]);
    if (all) t.Value(s.g_chargeHistory[4 * k]);
  }
  if (all && !ac) {
    t.Pair(s.g_generatedTotal);
    t.Pair(s.g_dissipatedTotal);
    t.Pair(s.g_storedTotal);
  }
  TransferDevices(t, all, ac);
  if (direction == 0 && !solution.empty()) solution[0] = 0.0;
  (void)x;
  return t.Count();
}

MessageId OpenSavedAnalysisFile(int noiseFlag) {
  SavedDataState& d = SavedData();
  CloseSavedAnalysisFile();
  d.ended = false;
  d.pending = false;
  d.acceptedPoints = 0;
  d.readAny = false;
  if (!d.continuingCase) {
    d.resumeOffset = 0;
    d.savingAnew = false;
  }
  if (d.savingAnew && d.saveMode == 2) d.saveMode = 1;
  if (d.saveMode != 1 && d.saveMode != 2) return kMsgOk;
  MessageId r = d.saveMode == 2 ? OpenForRetrieve(d, noiseFlag) : OpenForSave(d, noiseFlag);
  if (r && d.saveMode == 2 && d.probeState == 0) {
    // A file that cannot serve (reported) is replaced: the run solves and saves anew.
    d.saveMode = 1;
    d.ended = false;
    d.savingAnew = true;
    d.continuingCase = false;  // a new file, from its header
    r = OpenForSave(d, noiseFlag);
  }
  if (r) return r;
  try {
    d.buffer.assign(d.valuesPerPoint, 0.0);
  } catch (const std::bad_alloc&) {
    CloseSavedAnalysisFile();
    return kMsgOutOfMemory;
  }
  return kMsgOk;
}

MessageId WriteSavedAnalysisPoint(double x, const double* solution) {
  SavedDataState& d = SavedData();
  if (d.saveMode != 1 || !d.file) return kMsgOk;
  ++d.acceptedPoints;
  const int interval = d.saveInterval > 1 ? d.saveInterval : 1;
  if (Solver().g_pointKind != 0 || (d.acceptedPoints - 1) % interval == 0) {
    d.pending = false;
    return WriteRecord(d, x, nullptr);
  }
  // The latest point not written yet; the flush writes it at the end of the run.
  d.pending = true;
  d.pendingX = x;
  d.pendingSolution.assign(solution, solution + RecordSolution(d).size());
  return kMsgOk;
}

MessageId FlushSavedAnalysisPoint() {
  SavedDataState& d = SavedData();
  if (d.saveMode != 1 || !d.pending || !d.file) return kMsgOk;
  d.pending = false;
  return WriteRecord(d, d.pendingX, d.pendingSolution.data());
}

bool ReadSavedAnalysisPoint(double& x) {
  SavedDataState& d = SavedData();
  if (!d.file || d.ended || d.recordsLeft <= 0) {
    d.ended = true;
    return false;
  }
  unsigned char bytes[8];
  for (double& v : d.buffer) {
    if (std::fread(bytes, 1, 8, d.file) != 8) {
      // Cannot happen with whole records checked at the open; never taken as data.
      d.ended = true;
      return false;
    }
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits |= static_cast<std::uint64_t>(bytes[i]) << (8 * i);
    v = std::bit_cast<double>(bits);
  }
  x = d.buffer.empty() ? 0.0 : d.buffer[0];
  // A transient case ends where the next case's records begin (its time starts again).
  if (d.analysisKind == 0 && d.readAny && x < d.lastReadX) {
    std::fseek(d.file, -static_cast<long>(d.buffer.size() * 8), SEEK_CUR);
    d.ended = true;
    return false;
  }
  d.readAny = true;
  d.lastReadX = x;
  --d.recordsLeft;
  TransferPointValues(0, x, d.buffer.data());
  return true;
}

void CloseSavedAnalysisFile() {
  SavedDataState& d = SavedData();
  if (d.file && d.saveMode == 2) d.resumeOffset = std::ftell(d.file);
  if (d.file) std::fclose(d.file);
  d.file = nullptr;
  d.buffer.clear();
  d.pendingSolution.clear();
  d.pending = false;
}

}  // namespace qv
