/*
 * Finds where a row's comment starts and cuts a comment at its WATCH calls. The search runs on an
 * upper-cased copy of equal length, so positions found there also index the original, from which
 * the pieces are cut with their letter case kept.
 */
#include "editor/comment_text.h"

#include <cctype>

namespace qv {

std::size_t CommentColumn(std::string_view row) {
  for (std::size_t at = row.find(';'); at != std::string_view::npos; at = row.find(';', at + 1))
    if (row.substr(at, 5) != ";$QVE") return at;
  return std::string_view::npos;
}

std::optional<std::vector<WatchCommentPiece>> ParseWatchComment(std::string_view comment) {
  std::string text(comment);
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  std::vector<WatchCommentPiece> pieces;
  std::size_t done = 0;
  bool any = false;
  // In "; see watch (V(1)) ok" the word is found at 6, open is 12 and close 17, which gives "; see
  // ", the call V(1) and " ok". The search goes on from done, so a "watch" inside an expression
  // starts no call.
  for (std::size_t at = text.find("WATCH"); at != std::string::npos; at = text.find("WATCH", done)) {
    std::size_t open = at + 5;
    while (open < text.size() && std::isspace(static_cast<unsigned char>(text[open]))) ++open;
    if (open >= text.size() || text[open] != '(') return std::nullopt;
    int depth = 0;
    std::size_t close = open;
    for (; close < text.size(); ++close) {
      if (text[close] == '(') ++depth;
      else if (text[close] == ')' && --depth == 0) break;
    }
    if (close >= text.size()) return std::nullopt;
    if (at > done) pieces.push_back({false, std::string(comment.substr(done, at - done))});
    std::string expression(comment.substr(open + 1, close - open - 1));
    if (expression.size() > 100) expression.clear();
    pieces.push_back({true, expression});
    done = close + 1;
    any = true;
  }
  if (!any) return std::nullopt;
  if (done < comment.size()) pieces.push_back({false, std::string(comment.substr(done))});
  return pieces;
}

}  // namespace qv
