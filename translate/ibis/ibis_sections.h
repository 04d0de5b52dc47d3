#pragma once
// R/L/C sections ("Len=... L=... C=... /"): the section reader that sectioned package
// pins and board description paths share.
#include <memory>
#include <string_view>

#include "translate/ibis/ibis_records.h"

namespace qv::ibis {

// Reads one section up to its '/'. 1 with the section (or none when the text holds no
// values) and the text after it; 0 on a token error or a section left open.
int SECT_Parse(std::string_view text, std::unique_ptr<SECT>& section, std::string_view& rest);

}  // namespace qv::ibis
