#pragma once
// The program's texts (UTF-8 std::string) as Qt texts.
#include <QString>
#include <string_view>

namespace qv {

inline QString Utf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace qv
