#pragma once
// The transfer function: the small-signal gain from an independent source to an output
// expression at the DC operating point, the input impedance the source sees and the
// output impedance at the output, with the result text that names all three.
//
// Each is a difference quotient of the kind the dialog of the window version computes:
// (Y1 - Y0) / h for the gain, h / (X0 - X1) for the impedance a voltage source sees, and
// so on. The perturbed solutions are the operating point's linear responses (see
// solver/operating_point_response.h), so the quotients are the small-signal values, free
// of Newton's tolerance; the step h moves the largest unknown by 1e-6 of the largest
// unknown of the operating point.
#include <string>

#include "core/message_id.h"

namespace qv {

class CCTDoc;

inline constexpr MessageId kMsgNoTransferStatement = 14198;

struct TransferFunctionResults {
  std::string output;            // the output expression as given
  std::string source;            // the input source name as given
  bool sourceFound = false;      // a qualifying independent source of that name exists
  bool outputImpedancePossible = false;  // the output is V(node), V(node,node) or I(voltage source)
  double transfer = 0.0;         // output change over source change
  double inputImpedance = 0.0;
  double outputImpedance = 0.0;
  // The three result texts: "%g" of the value, "inf" for an impedance without change,
  // "Bad source." when the source does not qualify, "Error" after a failed run, or empty.
  std::string transferText, inputText, outputText;

  // "Output Expression =...", "Input Source Name =...", then a line per result text.
  std::string ResultText() const;
};

// Compiles the circuit, solves its operating point and computes the three results. An
// empty output takes the output and source of the circuit's .TF statement (the first
// entry of the output history and the remembered source); 14198 when it has none. The
// analysis is ended again afterwards. 15055 after a reported failure (the texts then say
// "Error").
MessageId CalculateTransferFunction(CCTDoc& document, const std::string& output, const std::string& source,
                                    TransferFunctionResults& results);

}  // namespace qv
