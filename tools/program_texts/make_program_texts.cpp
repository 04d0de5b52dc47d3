// Writes the program's text files from their sources beside this file: the tips of the
// day (tip.qv8) and the message help texts (help.qv8). The build runs it and puts the
// files beside the program's other data (build/share/quasivolt).
//
// Both sources are plain text: a line starting with "@" opens a block (for help texts
// followed by the message id), the lines up to the next "@" are its text, and lines
// starting with "#" before the first block are comments.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/tip_file.h"

namespace {

struct Block {
  std::string head;  // what follows the "@"
  std::string text;
};

bool ReadBlocks(const char* path, std::vector<Block>& blocks) {
  std::ifstream in(path);
  if (!in) return false;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == '@') {
      blocks.push_back({line.substr(1), {}});
      continue;
    }
    if (blocks.empty()) continue;  // the comment lines of the head
    std::string& text = blocks.back().text;
    if (!text.empty()) text += '\n';
    text += line;
  }
  for (Block& b : blocks)
    while (!b.text.empty() && b.text.back() == '\n') b.text.pop_back();
  return true;
}

void PutInt32(std::FILE* f, std::int32_t value) {
  const auto u = static_cast<std::uint32_t>(value);
  const unsigned char bytes[4] = {static_cast<unsigned char>(u), static_cast<unsigned char>(u >> 8),
                                  static_cast<unsigned char>(u >> 16), static_cast<unsigned char>(u >> 24)};
  std::fwrite(bytes, 1, 4, f);
}

// The help file: a count, then per entry its text's offset and its message id, then per
// entry the text's length and bytes.
bool WriteHelpFile(const char* path, const std::vector<Block>& blocks) {
  std::FILE* f = std::fopen(path, "wb");
  if (!f) return false;
  const auto count = static_cast<std::int32_t>(blocks.size());
  PutInt32(f, count);
  std::int32_t offset = 4 + 8 * count;
  for (const Block& b : blocks) {
    PutInt32(f, offset);
    PutInt32(f, std::atoi(b.head.c_str()));
    offset += 4 + static_cast<std::int32_t>(b.text.size());
  }
  for (const Block& b : blocks) {
    PutInt32(f, static_cast<std::int32_t>(b.text.size()));
    std::fwrite(b.text.data(), 1, b.text.size(), f);
  }
  return std::fclose(f) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: make_program_texts tips.txt help.txt tip.qv8 help.qv8\n");
    return 2;
  }
  std::vector<Block> tips, help;
  if (!ReadBlocks(argv[1], tips) || tips.empty()) {
    std::fprintf(stderr, "make_program_texts: no tips in %s\n", argv[1]);
    return 1;
  }
  if (!ReadBlocks(argv[2], help) || help.empty()) {
    std::fprintf(stderr, "make_program_texts: no help texts in %s\n", argv[2]);
    return 1;
  }
  for (const Block& b : help)
    if (std::atoi(b.head.c_str()) <= 0) {
      std::fprintf(stderr, "make_program_texts: '@%s' names no message id\n", b.head.c_str());
      return 1;
    }
  std::vector<std::string> texts;
  for (const Block& b : tips) texts.push_back(b.text);
  if (qv::WriteTipFile(argv[3], texts) != qv::kMsgOk || !WriteHelpFile(argv[4], help)) {
    std::fprintf(stderr, "make_program_texts: cannot write %s or %s\n", argv[3], argv[4]);
    return 1;
  }
  return 0;
}
