#include "sim/rehearsal.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace vort64::sim {
namespace {

using Json = nlohmann::json;

// A check's "/json" answer: its exit code, outcome, Items ({name, words})
// and counts; a cause for one that failed.
std::string CheckAnswer(int exitCode, const std::string& outcome, const Json& settings, const Json& counts,
                        const std::string& cause = "") {
  Json doc = {{"function", "check-custom-settings"},
              {"exitCode", exitCode},
              {"outcome", outcome},
              {"settings", settings},
              {"counts", counts}};
  if (!cause.empty()) doc["error"] = {{"code", nullptr}, {"message", cause}};
  return doc.dump(2);
}

Json Counts(size_t settings, size_t same, size_t differs, size_t notSupported, size_t invalid) {
  return {{"settings", settings},
          {"same", same},
          {"differs", differs},
          {"notSupported", notSupported},
          {"invalid", invalid}};
}

// An import's "/json" answer: its verdict (null: Result.txt does not hold
// one) and each Item's result word.
std::string ImportAnswer(int exitCode, const Json& verdict, const Json& settings, const std::string& cause = "") {
  Json doc = {{"function", "import-custom-settings"},
              {"exitCode", exitCode},
              {"outcome", exitCode == 0 ? "done" : "settings failed"},
              {"verdict", verdict},
              {"settings", settings}};
  if (!cause.empty()) doc["error"] = {{"code", nullptr}, {"message", cause}};
  return doc.dump();
}

Json Item(const char* name, const char* words) { return {{"name", name}, {"state", "same"}, {"words", words}}; }
Json Result(const char* name, const char* result) { return {{"name", name}, {"result", result}}; }

TEST(RehearsalTest, TheLayoutsFirstVersionsNewestFirst) {
  const std::vector<TwinVersion> versions = LayoutFirstVersions();
  ASSERT_EQ(versions.size(), 18u);
  EXPECT_EQ(VersionText(versions.front()), "2.90");
  EXPECT_EQ(VersionText(versions[1]), "2.89");
  EXPECT_EQ(VersionText(versions.back()), "2.0");
}

// A check is read from its answer: the counts and the Items once it
// compared the file with the machine; the cause of one that failed; its
// standard error only when it gave no answer.
TEST(RehearsalTest, ACheckIsReadFromItsAnswer) {
  const Json items = Json::array({Item("boot mode", "same"), Item("wifi", "unknown setting (nearest: wi-fi)")});
  const CheckRun counted = ReadCheckRun(1, CheckAnswer(1, "drift", items, Counts(2, 1, 0, 0, 1)), "");
  EXPECT_TRUE(counted.counted);
  EXPECT_EQ(counted.settings, 2u);
  EXPECT_EQ(counted.same, 1u);
  EXPECT_EQ(counted.invalid, 1u);
  EXPECT_EQ(counted.lines,
            (std::vector<CheckRun::Line>{{"boot mode", "same"}, {"wifi", "unknown setting (nearest: wi-fi)"}}));
  EXPECT_TRUE(counted.errors.empty());
  EXPECT_EQ(counted.refused, StepRefusal::kNone);

  const struct {
    const char* label;
    std::string out;
    std::string err;
    std::vector<std::string> errors;
    StepRefusal refused;
  } kCases[] = {
      {"the read failed",
       CheckAnswer(103, "firmware refused", Json::array(), Counts(0, 0, 0, 0, 0), "the firmware refused the call"),
       "Error: the firmware refused the call.\n",
       {"the firmware refused the call"},
       StepRefusal::kNone},
      {"the baseline refused",
       CheckAnswer(103, "baseline refused", Json::array(), Counts(0, 0, 0, 0, 0), "the Item ... strand"),
       "",
       {"the Item ... strand"},
       StepRefusal::kBaselineRefused},
      {"no password sent",
       CheckAnswer(103, "lockout avoided", Json::array(), Counts(0, 0, 0, 0, 0), "two passwords were refused"),
       "",
       {"two passwords were refused"},
       StepRefusal::kLockoutAvoided},
      {"no answer: its standard error", "", "Error: x\n", {"Error: x"}, StepRefusal::kNone},
      {"a cut answer: its standard error", "{\"exitCode\": 1, \"set", "Error: x\r\n", {"Error: x"}, StepRefusal::kNone},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.label);
    const CheckRun check = ReadCheckRun(103, c.out, c.err);
    EXPECT_FALSE(check.counted);
    EXPECT_TRUE(check.lines.empty());
    EXPECT_EQ(check.errors, c.errors);
    EXPECT_EQ(check.refused, c.refused);
  }
}

TEST(RehearsalTest, AnImportIsReadFromItsAnswer) {
  const ImportRun import =
      ReadImportRun(0,
                    ImportAnswer(0, "Pass and reboot required to make function works",
                                 {Result("boot mode", "Pass and reboot required to make function works"),
                                  Result("a: b", "Invalid Parameter")}),
                    "");
  EXPECT_EQ(import.verdict, "Pass and reboot required to make function works");
  ASSERT_EQ(import.lines.size(), 2u);
  EXPECT_EQ(import.lines[0].name, "boot mode");
  EXPECT_EQ(import.lines[0].word, "Pass and reboot required to make function works");
  EXPECT_EQ(import.lines[1].name, "a: b");
  EXPECT_EQ(import.lines[1].word, "Invalid Parameter");

  const ImportRun none = ReadImportRun(
      103, ImportAnswer(103, nullptr, Json::array(), "b.xml could not be loaded: nothing was imported."), "");
  EXPECT_EQ(none.verdict, "");
  EXPECT_TRUE(none.lines.empty());
  EXPECT_EQ(none.errors, std::vector<std::string>{"b.xml could not be loaded: nothing was imported."});
}

VersionRehearsal Version(CheckRun before, ImportRun import, CheckRun after) {
  VersionRehearsal v;
  v.version = {2, 54};
  v.before = std::move(before);
  v.import = std::move(import);
  v.after = std::move(after);
  v.settings = SettingsOf(v.before, v.import, v.after);
  return v;
}

// A check that compared: each Item as {name, words}, and the counts.
CheckRun Check(int exitCode, const std::vector<std::pair<const char*, const char*>>& items, const Json& counts) {
  Json settings = Json::array();
  for (const auto& [name, words] : items) settings.push_back(Item(name, words));
  return ReadCheckRun(exitCode, CheckAnswer(exitCode, exitCode == 0 ? "done" : "drift", settings, counts), "");
}

TEST(RehearsalTest, AVersionLineAndTheSettingsThatDoNotEndTheSame) {
  const std::vector<std::pair<const char*, const char*>> items = {
      {"a: b", "0 -> 1"}, {"boot mode", "same"}, {"gna device", "Not support"}};
  const CheckRun before = Check(1, items, Counts(3, 1, 1, 1, 0));
  const ImportRun passed = ReadImportRun(
      0,
      ImportAnswer(0, "Pass",
                   {Result("a: b", "Pass"), Result("boot mode", "Pass"), Result("gna device", "Not support")}),
      "");
  const ImportRun failed = ReadImportRun(
      103,
      ImportAnswer(
          103, "Fail",
          {Result("a: b", "Incorrect password"), Result("boot mode", "Pass"), Result("gna device", "Not support")},
          "1 of 3 settings failed"),
      "");
  const struct {
    const char* label;
    VersionRehearsal version;
    std::string text;
  } kCases[] = {
      {"compliant after the import",
       Version(
           before, passed,
           Check(0, {{"a: b", "same"}, {"boot mode", "same (the firmware accepted it)"}, {"gna device", "Not support"}},
                 Counts(3, 2, 0, 1, 0))),
       "2.54  before: 1 differ  import: Pass  after: compliant\n      gna device: Not support\n"},
      {"a firmware word (a setting whose name holds \": \")",
       Version(before, failed, Check(1, items, Counts(3, 1, 1, 1, 0))),
       "2.54  before: 1 differ  import: Fail (1 Incorrect password, 1 Not support)  after: 1 differ\n"
       "      a: b: 0 -> 1; import: Incorrect password\n      gna device: Not support\n"},
      {"steps that said nothing of the Items say why",
       Version(ReadCheckRun(103,
                            CheckAnswer(103, "firmware refused", Json::array(), Counts(0, 0, 0, 0, 0),
                                        "the firmware refused the password (code 2): nothing was checked."),
                            ""),
               ReadImportRun(std::nullopt, "", ""), ReadCheckRun(101, "", "The length of password is too long.\n")),
       "2.54  before: failed (exit 103)  import: did not run  after: failed (exit 101)\n"
       "      before: the firmware refused the password (code 2): nothing was checked.\n"
       "      after: The length of password is too long.\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(VersionReport(c.version), c.text);
  }
  VersionRehearsal noTwin;
  noTwin.version = {2, 0};
  noTwin.twinError = "cannot write the machine files in t";
  EXPECT_EQ(VersionReport(noTwin), "2.0   the twin could not be made: cannot write the machine files in t\n");
  EXPECT_FALSE(noTwin.compliant());

  Rehearsal rehearsal;
  rehearsal.versions = {kCases[0].version, kCases[1].version};
  rehearsal.versions[1].version = {2, 90};
  EXPECT_FALSE(rehearsal.compliant());
  EXPECT_EQ(SummaryText(rehearsal), "compliant: 1 of 2 versions (2.54)\nnot compliant: 2.90\n");
  rehearsal.versions.pop_back();
  EXPECT_TRUE(rehearsal.compliant());
  EXPECT_EQ(SummaryText(rehearsal), "compliant: 1 of 1 versions (2.54)\n");
}

}  // namespace
}  // namespace vort64::sim
