// Every line of the usage and every refusal of the command line, fed through
// the one reading of the arguments (ReadCommandLine) and the judgement that
// works from it (ParseRequest): the exit code the run ends with and each
// message, to the byte, on its stream.
#include "cli/command_line.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/functions.h"
#include "base/text_rules.h"
#include "cli/messages.h"
#include "cli/parser.h"
#include "cli/test_support.h"

namespace vort64 {
namespace {

using cli_test::Harness;
using cli_test::kUsage;
using Asks = CommandLine::Asks;

constexpr int kAccepted = 0;  // the run goes on to the firmware
constexpr int kRefused = 101;

const std::string kEcho = "Password = ********\nFunctionName = ";

// What one command line comes to on interface 2.90.
struct Outcome {
  CommandLine line;
  int exitCode;
  ParsedRequest request;
  std::string out;
  std::string err;
};

Outcome Judge(std::vector<std::wstring> args) {
  args.insert(args.begin(), L"vort64.exe");
  Harness run(90);
  const SettingCatalog catalog = cli_test::CurrentCatalog();
  Outcome o{ReadCommandLine(args), kRefused, {}, "", ""};
  if (ParseRequest(run.ctx, catalog, o.line, o.request)) o.exitCode = kAccepted;
  o.out = run.out.str();
  o.err = run.err.str();
  return o;
}

// A password file for the usage's "/password-file" line, and a name where
// there is none.
class CommandLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("vort64-command-line-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    std::ofstream(dir_ / "pw", std::ios::binary) << "pw\n";
    std::filesystem::permissions(dir_ / "pw", std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::filesystem::path dir_;
};

// Each line of the usage, typed with its place-holders filled in, is a
// command line the program takes: the function it names, no refusal.
TEST_F(CommandLineTest, EveryLineOfTheUsageIsTaken) {
  const std::wstring file = (dir_ / "pw").wstring();
  const struct {
    std::string line;  // as the usage shows it
    std::vector<std::wstring> args;
    Function function;
    std::string out;
    std::string err = "";
    bool selfTest = false;
  } cases[] = {
      {"\tVort64.exe /password \"%Password%\" /set   \"%ItemName%=%Value1%,%Value2%,..\"",
       {L"/password", L"pw", L"/set", L"gpt partition record=2024,5,17,13,45"},
       Function::kSet,
       "minute == 45\nhour == 13\nmonth == 5\nday == 17\nyear == 24\n" + kEcho +
           "set\nItem = gpt partition record\nValue = 0\n\n"},
      {"\tVort64.exe /password \"%Password%\" /get   \"%ItemName%\"",
       {L"/password", L"pw", L"/get", L"boot mode"},
       Function::kGet,
       kEcho + "get\nItem = boot mode\n\n"},
      {"\tVort64.exe /password \"%Password%\" /show-settings",
       {L"/password", L"pw", L"/show-settings"},
       Function::kShowSettings,
       ""},
      {"\tVort64.exe /password \"%Password%\" /set   \"current password=%Old%,%ItemName%=%New%\"",
       {L"/password", L"pw", L"/set", L"current password=old,set user password=new1"},
       Function::kSet,
       "g_new_user_password : ********\n" + kEcho +
           "set\nItem = set user password\nValue = 0\nItem = flag for setting\nValue = 2\n\n"},
      {"\tVort64.exe /password \"%Password%\" /clear \"tpm\"",
       {L"/password", L"pw", L"/clear", L"tpm"},
       Function::kSet,
       kEcho + "clear\nItem = tpm\nValue = 1\n\n"},
      {"\tVort64.exe /password \"%Password%\" /get-default \"%ItemName%\"",
       {L"/password", L"pw", L"/get-default", L"boot mode"},
       Function::kGetDefault,
       ""},
      {"\tVort64.exe /password \"%Password%\" /set-default \"%ItemName%=%Value%\"",
       {L"/password", L"pw", L"/set-default", L"boot mode=0"},
       Function::kSetDefault,
       kEcho + "set-default\nItem = boot mode\nValue = 0\n\n"},
      {"\tVort64.exe /password \"%Password%\" /load-factory-default",
       {L"/password", L"pw", L"/load-factory-default"},
       Function::kLoadFactoryDefault,
       ""},
      {"\tVort64.exe /password \"%Password%\" /load-user-default",
       {L"/password", L"pw", L"/load-user-default"},
       Function::kLoadUserDefault,
       ""},
      {"\tVort64.exe /password \"%Password%\" /export-raw-settings FILE.bin",
       {L"/password", L"pw", L"/export-raw-settings", L"saved.bin"},
       Function::kExportRawSettings,
       kEcho + "export-raw-settings\nItem = saved.bin\n\n"},
      {"\tVort64.exe /password \"%Password%\" /import-raw-settings FILE.bin",
       {L"/password", L"pw", L"/import-raw-settings", L"saved.bin"},
       Function::kImportRawSettings,
       kEcho + "import-raw-settings\nItem = saved.bin\n\n"},
      {"\tVort64.exe /password \"%Password%\" /export-custom-settings FILE.xml",
       {L"/password", L"pw", L"/export-custom-settings", L"saved.xml"},
       Function::kExportCustomSettings,
       kEcho + "export-custom-settings\nItem = saved.xml\n\n"},
      {"\tVort64.exe /password \"%Password%\" /import-custom-settings FILE.xml [/result-file PATH]",
       {L"/password", L"pw", L"/import-custom-settings", L"saved.xml", L"/result-file", L"out.txt"},
       Function::kImportCustomSettings,
       kEcho + "import-custom-settings\nItem = saved.xml\n\n"},
      {"\tVort64.exe /password \"%Password%\" /check-custom-settings FILE.xml",
       {L"/password", L"pw", L"/check-custom-settings", L"saved.xml"},
       Function::kCheckCustomSettings,
       kEcho + "check-custom-settings\nItem = saved.xml\n\n"},
      {"\tVort64.exe /password \"%Password%\" /get autotest",
       {L"/password", L"pw", L"/get", L"autotest"},
       Function::kGet,
       kEcho + "get\nItem = autotest\n\n",
       "Invalid Item auto test\n\nautotest\ntrue auto test\n\n",
       true},
      {"\tVort64.exe /password \"%Password%\" /rotate-password",
       {L"/password", L"pw", L"/rotate-password"},
       Function::kRotatePassword,
       ""},
      {"\tVort64.exe /password \"%Password%\"", {L"/password", L"pw"}, Function::kPassword, ""},
      {"\t/password-file FILE in place of /password \"%Password%\" takes the first line of FILE",
       {L"/password-file", file, L"/get", L"boot mode"},
       Function::kGet,
       kEcho + "get\nItem = boot mode\n\n"},
      {"\t/suspend-bitlocker at the end of a function that writes settings suspends BitLocker for one restart",
       {L"/password", L"pw", L"/set", L"boot mode=1", L"/suspend-bitlocker"},
       Function::kSet,
       kEcho + "set\nItem = boot mode\nValue = 1\n\n"},
      {"\tVort64.exe --version", {L"--version"}, Function::kNone, ""},
      {"\t/json before all other arguments answers with one JSON document on standard output",
       {L"/json", L"/password", L"pw", L"/load-user-default"},
       Function::kLoadUserDefault,
       ""},
  };
  std::string usage = "Usage:\n";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    usage += c.line + "\n";
    const Outcome o = Judge(c.args);
    EXPECT_EQ(o.exitCode, kAccepted);
    EXPECT_EQ(o.request.function, c.function);
    EXPECT_EQ(o.request.selfTest, c.selfTest);
    EXPECT_EQ(o.out, c.out);
    EXPECT_EQ(o.err, c.err);
  }
  // The lines above are the usage, all of it, in its order.
  EXPECT_EQ(usage, kUsage);

  // What the switches beside a function were read as.
  EXPECT_EQ(Judge({L"/password", L"pw", L"/import-custom-settings", L"saved.xml", L"/result-file", L"out.txt"})
                .request.resultFileName,
            "out.txt");
  EXPECT_TRUE(Judge({L"/password", L"pw", L"/set", L"boot mode=1", L"/suspend-bitlocker"}).request.suspendBitLocker);
  EXPECT_EQ(FixedText(Judge({L"/password-file", file, L"/get", L"boot mode"}).request.currentPassword), "pw");
  EXPECT_EQ(Judge({L"--version"}).line.asks, Asks::kVersion);
  EXPECT_TRUE(Judge({L"/json", L"/password", L"pw", L"/load-user-default"}).line.json);
}

// Each way the command line is refused, in the order the checks run: the
// messages on their streams (the usage on standard output, after the
// message on standard error) and exit code 101.
TEST_F(CommandLineTest, EveryRefusalWithItsMessagesAndExitCode) {
  const std::wstring missing = (dir_ / "missing").wstring();
  const std::string missingName = (dir_ / "missing").string();
  const std::string resultFileOnlyImport =
      "/result-file is taken by /import-custom-settings only: no other function writes a result file.\n\n";
  const struct {
    const char* label;
    std::vector<std::wstring> args;
    std::string out;
    std::string err;
    Asks asks = Asks::kFunction;
  } cases[] = {
      // The usage alone.
      {"no argument", {}, kUsage, ""},
      {"/? first", {L"/?"}, kUsage, "", Asks::kUsage},
      {"/h first, whatever follows", {L"/h", L"pw", L"/get", L"boot mode"}, kUsage, "", Asks::kUsage},
      {"-h before the firmware", {L"-h"}, kUsage, "", Asks::kUsageBeforeFirmware},
      {"--help before the firmware", {L"--help", L"x"}, kUsage, "", Asks::kUsageBeforeFirmware},
      {"/help before the firmware", {L"/help"}, kUsage, "", Asks::kUsageBeforeFirmware},
      {"-? before the firmware", {L"-?"}, kUsage, "", Asks::kUsageBeforeFirmware},
      {"three arguments: the switch only as typed", {L"/PASSWORD", L"pw"}, kUsage, ""},
      {"four arguments: no such function", {L"/password", L"pw", L"/frobnicate"}, kUsage, ""},
      {"four arguments: a load-default in another case", {L"/password", L"pw", L"/LOAD-FACTORY-DEFAULT"}, kUsage, ""},
      {"four arguments: a function that takes an item", {L"/password", L"pw", L"/get"}, kUsage, ""},
      {"an argument longer than 259 characters", {L"/password", L"pw", L"/get", std::wstring(260, L'a')}, kUsage, ""},
      {"the current-password form without its comma",
       {L"/password", L"pw", L"/set", L"current password=old set user password=new1"},
       kUsage,
       ""},
      // Part of a message, then the usage.
      {"too many arguments",
       {L"/password", L"pw", L"/set", L"boot mode=1", L"extra"},
       kUsage,
       "Too many arguments\n\n"},
      {"four arguments: no password switch", {L"/secret", L"pw", L"/show-settings"}, kUsage, "Invalid Function Name\n"},
      {"five arguments: no such function",
       {L"/password", L"pw", L"/frobnicate", L"boot mode"},
       kUsage,
       "Invalid Function Name\n\n"},
      {"/clear of another setting",
       {L"/password", L"pw", L"/clear", L"boot mode"},
       kUsage,
       "Invalid Function Name\n\n"},
      {"a setting not in the catalog",
       {L"/password", L"pw", L"/get", L"boot mode "},
       kUsage,
       "Invalid Item auto test\n\nboot mode \nInvalid Item\n\nboot mode : unknown setting (nearest: boot mode)\n\n"},
      {"a value given to /get", {L"/password", L"pw", L"/get", L"boot mode=1"}, kUsage, "Invalid argument\n\n"},
      {"a value given to a file operation",
       {L"/password", L"pw", L"/export-custom-settings", L"a.xml=1"},
       kUsage,
       "Invalid argument\n\n"},
      {"no value for a plain setting",
       {L"/password", L"pw", L"/set", L"boot mode="},
       kUsage,
       "Failed to capture value\n\n"},
      {"a time that does not read",
       {L"/password", L"pw", L"/set", L"time=24:00:00"},
       kUsage,
       "Invalid value of time\n"},
      {"a new password refused",
       {L"/password", L"pw", L"/set", L"user password=ab\tc"},
       std::string(kUsage) + "ParsePassword failed\n",
       "Password has invalid characters.\n\n"},
      {"not an .xml file",
       {L"/password", L"pw", L"/import-custom-settings", L"in.txt"},
       kEcho + "import-custom-settings\nItem = in.txt\n\n File : in.txt not .xml file \n\n",
       ""},
      {"not a .bin file",
       {L"/password", L"pw", L"/export-raw-settings", L"backup"},
       kEcho + "export-raw-settings\nItem = backup\n\n File : backup not .bin file \n\n",
       ""},
      // The current password.
      {"a password longer than the version takes",
       {L"/password", L"12345678901234567"},
       kUsage,
       "The length of password is too long.\n"},
      {"a password with a control character", {L"/password", L"a\tb"}, kUsage, "Password has invalid characters.\n\n"},
      {"the password switch misspelt where any first character is taken",
       {L"-password", L"pw", L"/show-settings"},
       kUsage,
       "Invalid argument\n\n"},
      {"a rotation to an empty password",
       {L"/password", L"", L"/rotate-password"},
       kUsage,
       "Rotation: the first password is empty, so there is no password to rotate to.\n\n"},
      // The switches beside a function, before anything else of the command line.
      {"/result-file after another function",
       {L"/password", L"pw", L"/set", L"boot mode=1", L"/result-file", L"r.txt"},
       kUsage,
       resultFileOnlyImport},
      {"/result-file twice",
       {L"/password", L"pw", L"/import-custom-settings", L"b.xml", L"/result-file", L"r.txt", L"/result-file", L"s"},
       kUsage,
       "/result-file is given twice.\n\n"},
      {"/result-file elsewhere",
       {L"/password", L"pw", L"/import-custom-settings", L"b.xml", L"x", L"/result-file", L"r.txt"},
       kUsage,
       "/result-file stands right after the custom-settings file: /import-custom-settings FILE.xml /result-file "
       "PATH.\n\n"},
      {"/result-file without a name",
       {L"/password", L"pw", L"/import-custom-settings", L"b.xml", L"/result-file"},
       kUsage,
       "/result-file needs the name of a file.\n\n"},
      {"/result-file with a name too long",
       {L"/password", L"pw", L"/import-custom-settings", L"b.xml", L"/result-file", std::wstring(260, L'r')},
       kUsage,
       "/result-file: the file name is longer than 259 characters.\n\n"},
      {"/suspend-bitlocker with a function that writes nothing",
       {L"/password", L"pw", L"/get", L"boot mode", L"/suspend-bitlocker"},
       kUsage,
       "/suspend-bitlocker goes with a function that writes settings: /set, /clear, /set-default, "
       "/load-factory-default, /load-user-default, /import-raw-settings, /import-custom-settings.\n\n"},
      {"/suspend-bitlocker twice",
       {L"/password", L"pw", L"/set", L"boot mode=1", L"/suspend-bitlocker", L"/SUSPEND-BITLOCKER"},
       kUsage,
       "/suspend-bitlocker is given twice.\n\n"},
      // The password file comes first of all.
      {"a password file that is not there, before a misplaced /result-file",
       {L"/password-file", missing, L"/set", L"boot mode=1", L"/result-file", L"r.txt"},
       kUsage,
       "Password file " + missingName + ": there is no such file.\n\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const Outcome o = Judge(c.args);
    EXPECT_EQ(o.exitCode, kRefused);
    EXPECT_EQ(o.line.asks, c.asks);
    EXPECT_EQ(o.out, c.out);
    EXPECT_EQ(o.err, c.err);
  }
}

// The reading keeps what the later checks and the answer need: the form the
// function word names (also where the rest is refused), the word as typed
// for the echo, the item argument, and the password's source without the
// password of a file.
TEST(ReadCommandLineTest, KeepsTheFormTheWordNamesAndThePositionsAsTyped) {
  const auto read = [](std::vector<std::wstring> args) {
    args.insert(args.begin(), L"vort64.exe");
    return ReadCommandLine(args);
  };
  const CommandLine get = read({L"/json", L"/password", L"pw", L"/GET", L"no such thing"});
  EXPECT_TRUE(get.json);
  EXPECT_EQ(get.count, 5u);
  ASSERT_NE(get.form, nullptr);
  EXPECT_EQ(get.form->function, Function::kGet);
  EXPECT_EQ(get.functionSwitch, L"/GET");
  EXPECT_EQ(get.functionWord, L"get");
  EXPECT_EQ(get.itemArgument, L"no such thing");
  EXPECT_EQ(get.password, L"pw");
  EXPECT_FALSE(get.passwordFromFile);

  const CommandLine clear = read({L"/password", L"pw", L"/clear", L"tpm"});
  ASSERT_NE(clear.form, nullptr);
  EXPECT_EQ(AnswerWord(*clear.form), "clear");
  EXPECT_EQ(read({L"/password", L"pw", L"/frobnicate", L"x"}).form, nullptr);
  EXPECT_EQ(read({L"/password", L"pw"}).form, FirstFormOf(Function::kPassword));
  EXPECT_EQ(read({L"anything"}).form, nullptr);

  // A sixth "/ignore_precheck" or "/i" is dropped; "/result-file PATH" and
  // "/suspend-bitlocker" are taken out before the count.
  EXPECT_EQ(read({L"/password", L"pw", L"/set", L"boot mode=1", L"/I"}).count, 5u);
  const CommandLine both = read({L"/password", L"pw", L"/import-custom-settings", L"b.xml", L"/result-file", L"r.txt",
                                 L"/suspend-bitlocker", L"/ignore_precheck"});
  EXPECT_EQ(both.count, 5u);
  EXPECT_EQ(both.resultFile, "r.txt");
  EXPECT_TRUE(both.suspendBitLocker);
  EXPECT_FALSE(both.refusal.has_value());

  // A refusal of the switches is kept, not said.
  const CommandLine twice = read({L"/password", L"pw", L"/set", L"x=1", L"/suspend-bitlocker", L"/suspend-bitlocker"});
  ASSERT_TRUE(twice.refusal.has_value());
  EXPECT_EQ(twice.refusal->front(), ComplainLine("/suspend-bitlocker is given twice.\n\n"));

  const CommandLine file = read({L"/PASSWORD-FILE", L"secret.txt", L"/show-settings"});
  EXPECT_TRUE(file.passwordFromFile);
  EXPECT_EQ(file.password, L"secret.txt");
}

}  // namespace
}  // namespace vort64
