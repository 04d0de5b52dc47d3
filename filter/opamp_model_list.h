#pragma once
// The opamp models a design may use: the designer's own ideal opamp ("$IDEAL"), then the
// opamp models the model libraries define (NOM.LIB and the libraries it names), each once.
#include <string>
#include <vector>

namespace qv {

std::vector<std::string> OpampModelNames();

}  // namespace qv
