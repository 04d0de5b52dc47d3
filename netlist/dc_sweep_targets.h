#pragma once
// What a DC sweep can drive in a compiled circuit: the DC value of an independent source
// named by its part name, and one parameter of the circuit's models named by type keyword,
// model name and parameter name. Installed into the DC sweep's look-ups at start-up.
#include <string_view>

#include "core/message_id.h"

namespace qv {

struct DcSweepVariable;
struct ModelDocument;

// The DC value of the compiled SPICE source whose part has the name (any case; a scoped
// name inside a subcircuit as it is printed); null when there is none.
double* FindDcSweepSource(const char* partName);

// The working value of the parameter in the first model instance of the type keyword and
// model name (any case). *known is set when such a model exists; null with *known set means
// the type has no real-valued parameter of that name.
double* FindDcSweepModelParameter(ModelDocument& models, std::string_view typeKeyword, std::string_view modelName,
                                  std::string_view parameterName, bool* known);

// Writes a model-parameter variable's value into every model instance it names (private
// copies included), checked as a .MODEL value is; 15055 after reporting a value the
// parameter does not accept.
MessageId SetDcSweepModelParameter(ModelDocument& models, const DcSweepVariable& variable);

void InstallDcSweepTargets();

}  // namespace qv
