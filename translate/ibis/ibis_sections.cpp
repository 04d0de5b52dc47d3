/*
 * Reads tokens from the text until the closing '/', gathering the values in local pointers and
 * moving them into a section only when the '/' arrives. Negative, repeated or misplaced values are
 * reported but still used, so the caller gets a section and can read on.
 */
#include "translate/ibis/ibis_sections.h"

#include "translate/ibis/ibis_common.h"
#include "translate/ibis/ibis_log.h"

namespace qv::ibis {

int SECT_Parse(std::string_view text, std::unique_ptr<SECT>& section, std::string_view& rest) {
  section.reset();
  rest = text;
  std::unique_ptr<double> len, l, r, c;
  bool any = false;
  while (true) {
    double value = 0.0;
    std::string_view after;
    const int token = CMN_GetRlcToken(rest, value, after);
    rest = after;
    if (token == kRlcError) return 0;
    if (token == kRlcNothing) {
      if (any) {
        IBIS_ErrorAtLine("Premature end of R/L/C section. Trailing '/' missing");
        return 0;
      }
      return 1;
    }
    if (token == kRlcEnd) {
      // With Len=0 a section may leave out L or C; with Len=2 both are needed.
      if (len && *len != 0 && (!c || !l)) IBIS_ErrorAtLine(" L and C must be specified when Len != 0");
      section = std::make_unique<SECT>();
      // A lone '/' still yields a section, but one without any values, and counts as success.
      if (!len && !r && !c && !l) {
        IBIS_ErrorAtLine("Empty R/L/C section found");
        return 1;
      }
      section->len = std::move(len);
      section->l = std::move(l);
      section->r = std::move(r);
      section->c = std::move(c);
      return 1;
    }
    any = true;
    if (token == kRlcLen) {
      if (len) IBIS_ErrorAtLine("Duplicate Len sub param in R/L/C section");
      if (value < 0) IBIS_ErrorAtLine("Len should not be less than zero");
      len = std::make_unique<double>(value);
      continue;
    }
    // Len, end and error tokens are handled above, so a token that is neither R nor C is taken as
    // L. A duplicate replaces the earlier value.
    std::unique_ptr<double>& slot = token == kRlcR ? r : token == kRlcC ? c : l;
    const char* name = token == kRlcR ? "R" : token == kRlcC ? "C" : "L";
    if (!len) IBIS_ErrorAtLine("Len should be specified before %s", name);
    if (slot) IBIS_ErrorAtLine("Duplicate %s sub param in R/L/C section", name);
    if (value < 0) IBIS_ErrorAtLine("%s should not be less than zero", name);
    slot = std::make_unique<double>(value);
  }
}

}  // namespace qv::ibis
