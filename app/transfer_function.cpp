#include "app/transfer_function.h"

#include <cstdio>
#include <vector>

#include "app/analysis_run_context.h"
#include "app/output_test_source.h"
#include "netlist/source_lookup.h"
#include "circuit/cct_doc.h"
#include "circuit/node_names.h"
#include "core/report_message.h"
#include "core/text_utils.h"
#include "netlist/circuit_compile.h"
#include "solver/operating_point_response.h"

namespace qv {

namespace {

std::string FormatResult(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// The impedance a voltage source sees when its level steps by h and its current goes
// from `before` to `after`: h / (before - after), "inf" when the current does not move.
void SetSourceImpedance(double h, double before, double after, double& value, std::string& text) {
  if (after == before) {
    text = "inf";
    return;
  }
  value = h / (before - after);
  text = FormatResult(value);
}

// What the output expression allows for the output impedance: a voltage between two
// nodes (a test current is pushed in), or the current of a voltage source (that source
// is stepped); anything else has none.
struct OutputForm {
  bool voltage = false;
  int nodes[2] = {0, 0};
  bool sourceCurrent = false;
  IndependentSource source;
};

// The text inside "L(" ... ")" when the whole text has that form.
bool Argument(const std::string& text, char letter, std::string& inside) {
  if (text.size() < 4 || text[0] != letter || text[1] != '(' || text.back() != ')') return false;
  inside = text.substr(2, text.size() - 3);
  return inside.find_first_of("()") == std::string::npos && !inside.empty();
}

OutputForm ClassifyOutput(const std::string& output) {
  std::string text;
  for (char c : output)
    if (c != ' ' && c != '\t') text += UpperChar(c);
  OutputForm form;
  std::string inside;
  if (Argument(text, 'V', inside)) {
    const std::size_t comma = inside.find(',');
    const std::string first = inside.substr(0, comma);
    const std::string second = comma == std::string::npos ? "0" : inside.substr(comma + 1);
    form.nodes[0] = GetNodeNumber(first, 1, -1);
    form.nodes[1] = GetNodeNumber(second, 1, -1);
    form.voltage = form.nodes[0] >= 0 && form.nodes[1] >= 0;
  } else if (Argument(text, 'I', inside)) {
    form.source = FindIndependentSource(inside);
    form.sourceCurrent = form.source.found && !form.source.current;
  }
  return form;
}

// The solution x + h d.
std::vector<double> Moved(const std::vector<double>& x, double h, const std::vector<double>& d) {
  std::vector<double> moved = x;
  for (std::size_t i = 1; i < moved.size() && i < d.size(); ++i) moved[i] += h * d[i];
  return moved;
}

// The output evaluated at a solution (the devices loaded there first).
MessageId ValueAt(OperatingPointResponse& response, const std::vector<double>& solution, OutputExpression& expression,
                  double* value) {
  if (MessageId r = response.LoadAt(solution)) return r;
  return expression.Evaluate(value);
}

// The quotients, with the operating point held in the solver.
MessageId ComputeResults(CCTDoc& document, const IndependentSource& input, const OutputForm& form,
                         TransferFunctionResults& results, double& outputValue) {
  OutputExpression output, inputMeasure, outputMeasure;
  if (MessageId r = output.Compile(results.output, document)) return r;
  // A current source is measured by its voltage, a voltage source by its current.
  const std::string measured = std::string(input.current ? "V(" : "I(") + input.name + ")";
  if (MessageId r = inputMeasure.Compile(measured, document)) return r;

  OperatingPointResponse response;
  MessageId r = response.Begin();
  std::vector<double> nominal, inputResponse, outputResponse;
  if (!r) r = response.StepFromOperatingPoint(nominal);
  if (!r) r = response.Respond(input.UnitExcitation(), inputResponse);
  if (!r && form.voltage) r = response.Respond(CurrentInjection(form.nodes[0], form.nodes[1]), outputResponse);
  if (!r && form.sourceCurrent) r = response.Respond(form.source.UnitExcitation(), outputResponse);
  if (r) {
    response.End();
    return r;
  }
  const double hIn = PerturbationStep(response.OperatingPoint(), inputResponse);
  double y0 = 0.0, y1 = 0.0, x0 = 0.0, x1 = 0.0, z1 = 0.0;
  if (!r) r = ValueAt(response, nominal, output, &y0);
  if (!r) r = inputMeasure.Evaluate(&x0);
  if (!r) r = ValueAt(response, Moved(nominal, hIn, inputResponse), output, &y1);
  if (!r) r = inputMeasure.Evaluate(&x1);
  double hOut = 0.0;
  if (!r && !outputResponse.empty()) {
    hOut = PerturbationStep(response.OperatingPoint(), outputResponse);
    r = ValueAt(response, Moved(nominal, hOut, outputResponse), output, &z1);
  }
  response.End();
  if (r) return r;

  outputValue = y0;
  results.transfer = (y1 - y0) / hIn;
  results.transferText = FormatResult(results.transfer);
  if (input.current) {
    results.inputImpedance = (x0 - x1) / hIn;
    results.inputText = FormatResult(results.inputImpedance);
  } else {
    SetSourceImpedance(hIn, x0, x1, results.inputImpedance, results.inputText);
  }
  results.outputImpedancePossible = !outputResponse.empty();
  if (form.voltage) {
    // The voltage change over a test current pushed in; 0 at a node a source holds, where
    // no test source can be placed (it would face that source). Otherwise the test source
    // gives the value (OutputImpedanceByTestSource).
    results.outputImpedance = (z1 - y0) / hOut;
    results.outputText = FormatResult(results.outputImpedance);
  } else if (form.sourceCurrent) {
    SetSourceImpedance(hOut, y0, z1, results.outputImpedance, results.outputText);
  }
  return kMsgOk;
}

// The output impedance of a V(a) or V(a,b) output: the circuit compiled again with the
// test source between the nodes at the output's value, that source's level stepped and
// its current read: h / (I0 - I1).
MessageId OutputImpedanceByTestSource(CCTDoc& document, const OutputForm& form, double level,
                                      TransferFunctionResults& results) {
  OutputTestSourceRequest request(document, form.nodes[0], form.nodes[1], level);
  AnalysisRunContext context;
  if (MessageId r = context.Begin(document, kAnalysisTransferFunction)) return r;
  // The test source's current is its branch unknown (the part is the compile's, not the
  // circuit's: no expression names it).
  const IndependentSource test = FindIndependentSource(kOutputTestPartName);
  MessageId r = test.found && test.branch > 0 ? kMsgOk : kMsgAlreadyReported;
  OperatingPointResponse response;
  std::vector<double> nominal, stepped;
  if (!r) r = response.Begin();
  if (!r) r = response.StepFromOperatingPoint(nominal);
  if (!r) r = response.Respond(test.UnitExcitation(), stepped);
  const std::size_t branch = static_cast<std::size_t>(test.branch);
  if (!r && (branch >= nominal.size() || branch >= stepped.size())) r = kMsgAlreadyReported;
  const double h = r ? 0.0 : PerturbationStep(response.OperatingPoint(), stepped);
  const double i0 = r ? 0.0 : nominal[branch], i1 = r ? 0.0 : nominal[branch] + h * stepped[branch];
  response.End();
  context.End();
  if (r) return r;
  SetSourceImpedance(h, i0, i1, results.outputImpedance, results.outputText);
  return kMsgOk;
}

}  // namespace

std::string TransferFunctionResults::ResultText() const {
  std::string text = "Output Expression =" + output + "\r\nInput Source Name =" + source;
  if (!transferText.empty()) text += "\r\nTransfer Function =" + transferText;
  if (!inputText.empty()) text += "\r\nInput Impedance =" + inputText;
  if (!outputText.empty()) text += "\r\nOutput Impedance =" + outputText;
  return text;
}

MessageId CalculateTransferFunction(CCTDoc& document, const std::string& output, const std::string& source,
                                    TransferFunctionResults& results) {
  results = TransferFunctionResults{};
  results.output = output;
  results.source = source;
  AnalysisRunContext context;
  auto fail = [&](MessageId r) {
    results.transferText = "Error";
    results.inputText.clear();
    results.outputText.clear();
    context.End();
    if (!IsSilentMessage(r)) {
      ReportMessage("E", r);
      r = kMsgAlreadyReported;
    }
    return r;
  };
  if (MessageId r = context.Begin(document, kAnalysisTransferFunction)) return fail(r);
  if (results.output.empty()) {
    const TransferFunctionBlock& tf = document.transferFunction;
    results.output = tf.outputs.count > 0 ? tf.outputs.texts[0] : std::string();
    results.source = tf.inputSource;
    if (results.output.empty() || results.source.empty()) {
      context.End();
      results.transferText.clear();
      ReportMessage("E", kMsgNoTransferStatement);
      return kMsgAlreadyReported;
    }
  }
  const IndependentSource input = FindIndependentSource(results.source);
  results.sourceFound = input.found;
  if (!input.found) {
    results.transferText = "Bad source.";
    context.End();
    return kMsgOk;
  }
  const OutputForm form = ClassifyOutput(results.output);
  double outputValue = 0.0;
  if (MessageId r = ComputeResults(document, input, form, results, outputValue)) return fail(r);
  context.End();
  if (form.voltage && results.outputImpedance != 0.0)
    if (MessageId r = OutputImpedanceByTestSource(document, form, outputValue, results)) return fail(r);
  document.transferFunction.used = 1;  // the circuit file keeps it from now on
  return kMsgOk;
}

}  // namespace qv
