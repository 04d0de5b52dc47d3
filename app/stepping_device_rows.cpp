#include "app/stepping_device_rows.h"

#include "core/text_utils.h"
#include "devices/bsim4_records.h"
#include "devices/ekv_records.h"
#include "devices/igbt_records.h"
#include "devices/line_records.h"
#include "devices/semiconductor_records.h"
#include "netlist/builders/build_lines.h"
#include "netlist/builders/build_support.h"

namespace qv {
namespace {

// A row of a family whose instance values carry a given mark (EkvValue, IgbtValue and
// LineInstanceValue share the layout: the double, then the mark).
template <class Record, class Value>
struct MarkedRow {
  const char* name;
  Value Record::*field;
  double offset;
};

template <class Record, class Value, std::size_t N>
DeviceRowTarget FindMarked(DeviceInstance* device, const std::string& name, const MarkedRow<Record, Value> (&rows)[N],
                           bool regenerate) {
  auto* record = reinterpret_cast<Record*>(device);
  for (const auto& row : rows) {
    if (!EqualNoCase(name, row.name)) continue;
    Value& v = record->*row.field;
    return {&v.value, &v.given, row.offset, regenerate};
  }
  return {};
}

// The EKV MOSFET's steppable rows; its effective sizes and terminal voltages are read-only
// and never bound. TEMP is held in kelvin.
constexpr MarkedRow<EkvMosfet, EkvValue> kEkvRows[] = {
    {"l", &EkvMosfet::length, 0.0},           {"w", &EkvMosfet::width, 0.0},
    {"ad", &EkvMosfet::drainArea, 0.0},       {"as", &EkvMosfet::sourceArea, 0.0},
    {"pd", &EkvMosfet::drainPerimeter, 0.0},  {"ps", &EkvMosfet::sourcePerimeter, 0.0},
    {"nrd", &EkvMosfet::drainSquares, 0.0},   {"nrs", &EkvMosfet::sourceSquares, 0.0},
    {"np", &EkvMosfet::parallelCount, 0.0},   {"ns", &EkvMosfet::seriesCount, 0.0},
    {"nrb", &EkvMosfet::bulkSquares, 0.0},    {"nrg", &EkvMosfet::gateSquares, 0.0},
    {"scale", &EkvMosfet::scale, 0.0},        {"geo", &EkvMosfet::geometry, 0.0},
    {"temp", &EkvMosfet::temperature, 273.15},
};

constexpr MarkedRow<Igbt, IgbtValue> kIgbtRows[] = {
    {"area", &Igbt::area, 0.0}, {"wb", &Igbt::wb, 0.0}, {"agd", &Igbt::agd, 0.0},
    {"kp", &Igbt::kp, 0.0},     {"tau", &Igbt::tau, 0.0},
};
// The initial conditions, in the order of Igbt::ic.
constexpr const char* kIgbtInitialRows[] = {"vds", "vgs", "vae", "veb"};

// The lines' rows by their slot in the instance's values array.
constexpr const char* kLosslessRows[] = {"z0", "td", "f", "nl"};  // kLineZo ... kLineNl
constexpr const char* kLossyRows[] = {"len", "r", "l", "g", "c"};  // LossyLine::values order

template <std::size_t N>
int RowIndex(const std::string& name, const char* const (&rows)[N]) {
  for (std::size_t i = 0; i < N; ++i)
    if (EqualNoCase(name, rows[i])) return static_cast<int>(i);
  return -1;
}

// The size rows of a level 1-3 or BSIM1-3 MOSFET (no given marks: the set-up reads the
// sizes themselves).
struct MosfetRow {
  const char* name;
  double Mosfet::*field;
};
constexpr MosfetRow kMosfetRows[] = {{"m", &Mosfet::m},     {"l", &Mosfet::l},     {"w", &Mosfet::w},
                                     {"ad", &Mosfet::ad},   {"as", &Mosfet::as},   {"pd", &Mosfet::pd},
                                     {"ps", &Mosfet::ps},   {"nrd", &Mosfet::nrd}, {"nrs", &Mosfet::nrs},
                                     {"nrb", &Mosfet::nrb}, {"nrg", &Mosfet::nrg}};

// The BSIM4 MOSFET's rows, each with its given mark: an unmarked value takes its default
// again at every temperature update, a marked one stays as written (MIN is read as an
// integer).
struct Bsim4Row {
  const char* name;
  double Bsim4Mosfet::*field;
  std::int32_t Bsim4Mosfet::*given;
};
constexpr Bsim4Row kBsim4Rows[] = {
    {"l", &Bsim4Mosfet::l, &Bsim4Mosfet::lGiven},         {"w", &Bsim4Mosfet::w, &Bsim4Mosfet::wGiven},
    {"nf", &Bsim4Mosfet::nf, &Bsim4Mosfet::nfGiven},      {"min", &Bsim4Mosfet::min, &Bsim4Mosfet::minGiven},
    {"ad", &Bsim4Mosfet::ad, &Bsim4Mosfet::adGiven},      {"as", &Bsim4Mosfet::as, &Bsim4Mosfet::asGiven},
    {"pd", &Bsim4Mosfet::pd, &Bsim4Mosfet::pdGiven},      {"ps", &Bsim4Mosfet::ps, &Bsim4Mosfet::psGiven},
    {"nrd", &Bsim4Mosfet::nrd, &Bsim4Mosfet::nrdGiven},   {"nrs", &Bsim4Mosfet::nrs, &Bsim4Mosfet::nrsGiven},
    {"rbdb", &Bsim4Mosfet::rbdb, &Bsim4Mosfet::rbdbGiven}, {"rbsb", &Bsim4Mosfet::rbsb, &Bsim4Mosfet::rbsbGiven},
    {"rbpb", &Bsim4Mosfet::rbpb, &Bsim4Mosfet::rbpbGiven}, {"rbps", &Bsim4Mosfet::rbps, &Bsim4Mosfet::rbpsGiven},
    {"rbpd", &Bsim4Mosfet::rbpd, &Bsim4Mosfet::rbpdGiven},
};

}  // namespace

DeviceRowTarget FindDeviceRow(DeviceKind kind, DeviceInstance* device, const std::string& parameter, bool& hasTable) {
  hasTable = true;
  const bool prefixed = parameter.size() > 6 && EqualNoCase(parameter.substr(0, 6), "value.");
  const std::string name = prefixed ? parameter.substr(6) : std::string();
  switch (kind) {
    case DeviceKind::Mosfet: {
      if (!prefixed) return {};
      auto* mosfet = reinterpret_cast<Mosfet*>(device);
      for (const MosfetRow& row : kMosfetRows)
        if (EqualNoCase(name, row.name)) return {&(mosfet->*row.field), nullptr, 0.0, false};
      return {};
    }
    case DeviceKind::EkvMosfet:
      return prefixed ? FindMarked(device, name, kEkvRows, false) : DeviceRowTarget{};
    case DeviceKind::Bsim4Mosfet: {
      if (!prefixed) return {};
      auto* mosfet = reinterpret_cast<Bsim4Mosfet*>(device);
      for (const Bsim4Row& row : kBsim4Rows)
        if (EqualNoCase(name, row.name)) return {&(mosfet->*row.field), &(mosfet->*row.given), 0.0, false};
      return {};
    }
    case DeviceKind::Igbt: {
      if (!prefixed) return {};
      DeviceRowTarget row = FindMarked(device, name, kIgbtRows, true);
      const int ic = RowIndex(name, kIgbtInitialRows);
      if (!row.value && ic >= 0) {
        IgbtValue& v = reinterpret_cast<Igbt*>(device)->ic[ic];
        row = {&v.value, &v.given, 0.0, true};
      }
      return row;
    }
    case DeviceKind::TransmissionLine: {
      const int i = prefixed ? RowIndex(name, kLosslessRows) : -1;
      if (i < 0) return {};
      LineInstanceValue& v = reinterpret_cast<TransmissionLine*>(device)->values[i];
      return {&v.value, &v.given, 0.0, true};
    }
    case DeviceKind::LossyLine: {
      const int i = prefixed ? RowIndex(name, kLossyRows) : -1;
      if (i < 0) return {};
      LineInstanceValue& v = reinterpret_cast<LossyLine*>(device)->values[i];
      return {&v.value, &v.given, 0.0, true};
    }
    default:
      hasTable = false;
      return {};
  }
}

MessageId RefreshDeviceRow(DeviceKind kind, DeviceInstance* device, bool report) {
  // A lossless line's impedance and delay are settled from its values and its model
  // (a delay from F and NL) when it is built; a stepped value settles them again, and a
  // delay the builder would refuse is refused here too.
  if (kind == DeviceKind::TransmissionLine) {
    auto* line = reinterpret_cast<TransmissionLine*>(device);
    if (line->values[kLineTd].given && line->values[kLineTd].value <= 1e-16)
      return ReportPartMessage(report, line->header.part, kMsgLineDelayTooSmall);
    if (MessageId r = CopyLosslessLineValues(*line)) return report ? r : kMsgOk;
  }
  // The EKV's own TEMP replaces the run temperature when its part is built; without it the
  // temperature update of every branch sets the run's again.
  if (kind == DeviceKind::EkvMosfet) {
    auto* ekv = reinterpret_cast<EkvMosfet*>(device);
    if (ekv->temperature.given) ekv->deviceTemperature = ekv->temperature.value;
  }
  return kMsgOk;
}

}  // namespace qv
