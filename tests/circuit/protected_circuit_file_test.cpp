// Protected circuit files: the circuit text behind the "CRP" header and the key block is
// read with the right password (any case), refused with 13509 without it in an
// interactive load, and read without asking into a hidden load, which marks the
// document protected. Cut, foreign and random files are refused with their message ids.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "circuit/cir_doc.h"
#include "circuit/circuit_file.h"
#include "circuit/load_circuit.h"
#include "circuit/protected_circuit_file.h"
#include "core/document_list.h"
#include "core/file_base.h"
#include "core/keyed_file.h"
#include "core/state_registry.h"
#include "tests/support/file_bytes.h"
#include "tests/support/recording_ui.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// The tests count the two grid texts to see that the decoded text was also parsed to its end.
const char* const kCircuit =
    "[Main]\r\nFileType=CIR\r\nVersion=8.01\r\n\r\n"
    "[Grid Text]\r\nText=\".param gain=10\"\r\nGrid=10,10\r\nHeight=14\r\n\r\n"
    "[Grid Text]\r\nText=\"second text\"\r\nGrid=20,12\r\nHeight=14\r\n";

// The prompt is a static function without an instance, so its script lives in static members.
// These outlast a test, and SetUp therefore puts them back to their starting values.
struct PromptScript {
  static inline bool answer = true;
  static inline std::string typed;
  static inline int calls = 0;
  static bool Prompt(std::string& password) {
    ++calls;
    password = typed;
    return answer;
  }
};

class ProtectedCircuitFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAllState();
    PromptScript::answer = true;
    PromptScript::typed.clear();
    PromptScript::calls = 0;
    SetCircuitPasswordPrompt(PromptScript::Prompt);
  }
  // Deleting a document has to take it off the list, or this loop would not end. Tests leave the
  // documents they load to this step, which comes before the state is reset.
  void TearDown() override {
    while (g_documentList.head) delete g_documentList.head;
    SetCircuitPasswordPrompt(nullptr);
    ResetAllState();
  }
  // The running number gives each call its own file, so cases within one test do not overwrite
  // each other.
  fs::path Write(const std::string& bytes) {
    const fs::path path = home.path() / ("protected" + std::to_string(++count_) + ".cir");
    test::WriteBytes(path, bytes);
    return path;
  }
  CCirDoc* Load(const fs::path& path, unsigned flags, MessageId& error) {
    return LoadCircuitFile(path.string(), kDocKindSchematic, flags, error);
  }

  test::TempHome home;
  test::RecordingUi ui;
  int count_ = 0;
};

TEST_F(ProtectedCircuitFileTest, EveryByteOfTheTextComesBack) {
  std::string text;
  // Makes 785 bytes, three full rounds of 256 and 17 more. As 7 is odd, i * 7 passes through every
  // byte value in each round, zero included.
  for (int i = 0; i < 3 * 256 + 17; ++i) text += static_cast<char>((i * 7) & 0xFF);
  const std::string image = ProtectCircuitText(text, "Key");
  // The text keeps its length, one stored byte for each byte of text, behind a prefix of fixed
  // size.
  EXPECT_EQ(image.size(), kProtectedBodyOffset + text.size());
  EXPECT_EQ(image.find(".param"), std::string::npos);
  KeyedFile file;
  // Reading replaces the image in the file with the decoded text, so the image must be taken again
  // before the second read.
  file.TakeText(image);
  ASSERT_EQ(ReadProtectedCircuitFile(file, "kEY"), kMsgOk);
  EXPECT_FALSE(file.protectedFlag);
  // The length is passed explicitly because the very first byte is zero and would end a C string.
  EXPECT_EQ(std::string(file.sourceText, file.sourceLength), text);
  // A wrong password still decodes, but flags the file.
  file.TakeText(image);
  ASSERT_EQ(ReadProtectedCircuitFile(file, "Kez"), kMsgOk);
  EXPECT_TRUE(file.protectedFlag);
  EXPECT_EQ(std::string(file.sourceText, file.sourceLength), text);
}

TEST_F(ProtectedCircuitFileTest, TheRightPasswordInAnyCaseOpensTheCircuit) {
  PromptScript::typed = "sEcReT";
  MessageId error = 0;
  CCirDoc* doc = Load(Write(ProtectCircuitText(kCircuit, "Secret")), 0, error);
  ASSERT_NE(doc, nullptr) << error;
  // One question is enough; a matching password is not asked for again.
  EXPECT_EQ(PromptScript::calls, 1);
  EXPECT_FALSE(doc->protectedCircuit);
  ASSERT_EQ(doc->circuit.gridTexts.size(), 2u);
  EXPECT_EQ(doc->circuit.gridTexts.back().text, "second text");
}

TEST_F(ProtectedCircuitFileTest, AWrongOrNoPasswordIsRefusedInAnInteractiveLoad) {
  const fs::path path = Write(ProtectCircuitText(kCircuit, "Secret"));
  // A password with one letter too many, the right password but a cancelled prompt, an empty
  // password, and no prompt installed at all. In the second row the cancel counts, not what was
  // typed.
  struct Case {
    bool answer;
    const char* typed;
    bool prompt;
  } cases[] = {{true, "Secrets", true}, {false, "Secret", true}, {true, "", true}, {true, "", false}};
  for (const Case& c : cases) {
    PromptScript::answer = c.answer;
    PromptScript::typed = c.typed;
    SetCircuitPasswordPrompt(c.prompt ? PromptScript::Prompt : nullptr);
    // Cleared for each case, so the last message cannot be left over from the one before.
    ui.messages.clear();
    MessageId error = 0;
    EXPECT_EQ(Load(path, 0, error), nullptr) << c.typed;
    ASSERT_FALSE(ui.messages.empty()) << c.typed;
    EXPECT_EQ(ui.messages.back().messageId, kMsgIncorrectPassword);
    EXPECT_NE(ui.messages.back().text.find("Incorrect password. Access denied."), std::string::npos)
        << ui.messages.back().text;
    // A refused load must not leave a document behind in the list.
    EXPECT_EQ(g_documentList.head, nullptr);
  }
}

TEST_F(ProtectedCircuitFileTest, AHiddenLoadReadsWithoutAskingAndMarksTheDocument) {
  MessageId error = 0;
  CCirDoc* doc = Load(Write(ProtectCircuitText(kCircuit, "Secret")), kLoadHidden | kLoadSilent, error);
  ASSERT_NE(doc, nullptr) << error;
  // SetUp did install a prompt, so zero calls shows that the load flags kept it from being used.
  EXPECT_EQ(PromptScript::calls, 0);
  EXPECT_TRUE(doc->protectedCircuit);
  EXPECT_EQ(doc->circuit.gridTexts.size(), 2u);
}

TEST_F(ProtectedCircuitFileTest, CutForeignAndRandomFilesAreRefused) {
  const std::string image = ProtectCircuitText(kCircuit, "Secret");
  std::string foreign = image;
  foreign[9] = 'X';  // another program's product name
  std::string noPassword = image;
  // Byte 24 is the first one after the header; it is taken from an image made with an empty
  // password.
  noPassword[24] = ProtectCircuitText("", "")[24];  // a key block that holds no password
  // The fixed seed produces the same noise in every run, so a failure can be repeated.
  std::mt19937 random(17);
  std::string noise = image.substr(0, 24);
  for (int i = 0; i < 2000; ++i) noise += static_cast<char>(random() & 0xFF);
  struct Case {
    const char* name;
    std::string bytes;
    MessageId expected;
  } cases[] = {{"header only", image.substr(0, 24), kMsgBadFileFormat},
               {"cut key block", image.substr(0, 200), kMsgBadFileFormat},
               {"cut body", image.substr(0, kProtectedBodyOffset + 10), kMsgBadFileFormat},
               {"foreign header", foreign, kMsgBadFileFormat},
               {"no password", noPassword, kMsgBadFileFormat},
               {"random body", noise, kMsgBadFileFormat}};
  // The right password is ready, so a refusal below is due to the file's contents and not to a
  // wrong answer.
  PromptScript::typed = "Secret";
  for (const Case& c : cases) {
    MessageId error = 0;
    EXPECT_EQ(Load(Write(c.bytes), kLoadSilent, error), nullptr) << c.name;
    // In a silent load the reason is checked through the error argument, not through the recorded
    // messages.
    EXPECT_EQ(error, c.expected) << c.name;
  }
}

}  // namespace
}  // namespace qv
