// Get and set from the command line to the simulated firmware and back:
// what the user sees, the exit code, and what the machine holds afterwards.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/e2e/machine_fixture.h"

namespace vort64::e2e {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using Bytes = std::vector<uint8_t>;

constexpr size_t kDate = 391;  // day, month, year - 2000
constexpr size_t kTime = 394;  // second, minute, hour
constexpr size_t kBootMode = 311;
constexpr size_t kBootOrder = 312;

class GetSetTest : public MachineTest {};

TEST_F(GetSetTest, SetOfOneByteSettingShowsItBeforeAndAfter) {
  CreateMachine();
  const ProcessResult r = Vort64({"/password", "", "/set", "boot mode=1"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out,
            "BIOS WMI Version = 2.90\n"
            "Password = \nFunctionName = set\nItem = boot mode\nValue = 1\n\n"
            "Get BIOS options success.\n"
            "Offset : 311\nSize : 1\nend : 312\nboot mode: 0\n"
            "Set BIOS options Success.\n"
            "Get BIOS options success.\n"
            "Comparison result : The same. \n"
            "Offset : 311\nSize : 1\nend : 312\nboot mode: 1\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(FileBytes("options.bin", kBootMode, 1), Bytes{1});
  EXPECT_EQ(Calls().size(), 3u);
}

TEST_F(GetSetTest, OneByteSetLeavesTheClockAloneFromInterface255On) {
  for (const std::string version : {"2.40", "2.54", "2.56", "2.72", "2.73", "2.75", "2.79", "2.80", "2.90"}) {
    SCOPED_TRACE(version);
    CreateMachine({"--wmi", version});
    const Bytes clock = FileBytes("options.bin", kDate, 6);
    const ProcessResult r = Vort64({"/password", "", "/set", "boot mode=1"});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_THAT(r.out, HasSubstr("Comparison result : The same. \n"));
    EXPECT_EQ(FileBytes("options.bin", kBootMode, 1), Bytes{1});
    const bool keepsClock = version >= "2.55";
    EXPECT_EQ(FileBytes("last-sent.bin", kDate, 6), keepsClock ? Bytes(6, 238) : clock);
    EXPECT_EQ(FileBytes("options.bin", kDate, 6), clock);
  }
}

TEST_F(GetSetTest, UnsupportedSettingIsNotWritten) {
  CreateMachine();
  const Bytes before = Options();
  const ProcessResult r = Vort64({"/password", "", "/set", "wigig=1"});
  EXPECT_EQ(r.exitCode, 103);
  EXPECT_THAT(r.out, HasSubstr("wigig: 255\nSkip Set BIOS options because not support\n"));
  EXPECT_EQ(Options(), before);
  EXPECT_EQ(Calls().size(), 1u);
}

TEST_F(GetSetTest, GetShowsTheSettingAndChangesNothing) {
  CreateMachine();
  const Bytes before = Options();
  const ProcessResult r = Vort64({"/password", "", "/get", "boot priority order"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_THAT(r.out, HasSubstr("Get BIOS options success.\nOffset : 312\nSize : 16\nend : 328\n"
                               "boot priority order: 19, 1, 7, 10, 255, 255"));
  EXPECT_EQ(Options(), before);
}

TEST_F(GetSetTest, MultiByteValuesLandInTheirLayouts) {
  CreateMachine({"--asset-tag", "OLD"});
  const Bytes clock = FileBytes("options.bin", kDate, 6);
  const struct {
    const char* item;
    size_t offset;
    Bytes expected;
    const char* shown;
  } cases[] = {
      {"time=10:20:30", kTime, {30, 20, 10}, "time: 10:20:30\n"},
      {"date=2025/3/4", kDate, {4, 3, 25}, "date: 3 / 4 / 25\n"},
      {"boot priority order=1,2,3",
       kBootOrder,
       {1, 2, 3, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255},
       ": 1, 2, 3, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255\n"},
      {"customized mac address=00-1A-2B-3C-4D-5E",
       72,
       {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E},
       "customized mac address: 0-26-43-60-77-94\n"},
      {"asset tag number=ABC123", 1201, {'A', 'B', 'C', '1', '2', '3', 0, 0}, "asset tag number: ABC123"},
      {"ownership tag number=Owner7", 1223, {'O', 'w', 'n', 'e', 'r', '7', 0}, "ownership tag number: Owner7"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    const ProcessResult r = Vort64({"/password", "", "/set", c.item});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_THAT(r.out, HasSubstr("Comparison result : The same. \n"));
    EXPECT_THAT(r.out, HasSubstr(c.shown));
    EXPECT_EQ(FileBytes("options.bin", c.offset, c.expected.size()), c.expected);
  }
  // The time and date writes left the other half of the clock to the firmware.
  EXPECT_EQ(FileBytes("options.bin", kDate, 6), (Bytes{4, 3, 25, 30, 20, 10}));
  // A tag write sends the clock as read, not 238.
  EXPECT_EQ(FileBytes("last-sent.bin", kDate, 6), (Bytes{4, 3, 25, 30, 20, 10}));
  EXPECT_NE(clock, FileBytes("options.bin", kDate, 6));
}

TEST_F(GetSetTest, ClockHalvesThatAreNotSetAreSentAs238) {
  CreateMachine();
  ASSERT_EQ(Vort64({"/password", "", "/set", "time=10:20:30"}).exitCode, 0);
  EXPECT_EQ(FileBytes("last-sent.bin", kDate, 6), (Bytes{238, 238, 238, 30, 20, 10}));
  ASSERT_EQ(Vort64({"/password", "", "/set", "date=2024/2/29"}).exitCode, 0);
  EXPECT_EQ(FileBytes("last-sent.bin", kDate, 6), (Bytes{29, 2, 24, 238, 238, 238}));
  EXPECT_EQ(FileBytes("options.bin", kDate, 6), (Bytes{29, 2, 24, 30, 20, 10}));
}

// A refused value never reaches the firmware.
TEST_F(GetSetTest, RefusedValuesExit101WithoutFirmwareCalls) {
  CreateMachine();
  const Bytes before = Options();
  for (const char* item : {"time=24:00:00", "date=2024/4/31", "boot priority order=3,300", "asset tag number=A-1",
                           "customized mac address=00-1A", "no such setting=1", "boot mode = 1"}) {
    SCOPED_TRACE(item);
    const ProcessResult r = Vort64({"/password", "", "/set", item});
    EXPECT_EQ(r.exitCode, 101);
    EXPECT_NE(r.err, "");
  }
  EXPECT_EQ(Options(), before);
  EXPECT_TRUE(Calls().empty());
}

// Supervisor password changes, in the long form of 2.73 and later.
TEST_F(GetSetTest, SupervisorPasswordIsSetChangedAndCleared) {
  CreateMachine();
  ProcessResult r = Vort64({"/password", "", "/set", "set supervisor password=abc"});
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_EQ(ReadMachineFile("supervisor-password"), (Bytes{'a', 'b', 'c'}));

  // The old password in the block must match the firmware's.
  for (const char* old : {"current password=xyz,set supervisor password=new",
                          "current password= ,set supervisor password=new", "set supervisor password=new"}) {
    SCOPED_TRACE(old);
    r = Vort64({"/password", "abc", "/set", old});
    EXPECT_EQ(r.exitCode, 103);
    EXPECT_THAT(r.out, HasSubstr("Error: Incorrect password.\n"));
    EXPECT_EQ(ReadMachineFile("supervisor-password"), (Bytes{'a', 'b', 'c'}));
  }

  r = Vort64({"/password", "abc", "/set", "current password=abc,set supervisor password=new"});
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_EQ(ReadMachineFile("supervisor-password"), (Bytes{'n', 'e', 'w'}));

  r = Vort64({"/password", "abc", "/get", "boot mode"});
  EXPECT_EQ(r.exitCode, 103);
  EXPECT_THAT(r.out, HasSubstr("Error: Incorrect password.\n"));

  r = Vort64({"/password", "new", "/set", "current password=new,set supervisor password="});
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_FALSE(std::filesystem::exists(machine_ / "supervisor-password"));
}

TEST_F(GetSetTest, UserPasswordChangeNeedsItsOldPassword) {
  CreateMachine({"--supervisor-password", "sup", "--user-password", "usr"});
  const struct {
    const char* item;
    int exitCode;
    const char* stored;
  } steps[] = {
      {"current password=bad,set user password=next", 103, "usr"},
      {"current password= ,set user password=next", 103, "usr"},
      {"current password=usr,set user password=next", 0, "next"},
      {"current password=next,set user password=", 0, nullptr},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.item);
    const ProcessResult r = Vort64({"/password", "sup", "/set", step.item});
    EXPECT_EQ(r.exitCode, step.exitCode) << r.out;
    if (step.stored) {
      const std::string stored(step.stored);
      EXPECT_EQ(ReadMachineFile("user-password"), Bytes(stored.begin(), stored.end()));
    } else {
      EXPECT_FALSE(std::filesystem::exists(machine_ / "user-password"));
    }
  }
}

// The firmware locks after three wrong passwords in a row; runs since the
// notebook started never send a third. A run that may not send one makes no
// call and says why; a start of the notebook lets the right password in.
TEST_F(GetSetTest, WrongPasswordsNeverRunIntoTheRetryLimit) {
  CreateMachine({"--supervisor-password", "pw"});
  for (int i = 0; i < 2; ++i) {
    const ProcessResult r = Vort64({"/password", "bad", "/get", "boot mode"});
    EXPECT_EQ(r.exitCode, 103);
    EXPECT_THAT(r.out, HasSubstr("Error: Incorrect password.\n"));
    EXPECT_EQ(r.err, "");
  }
  for (const char* password : {"bad", "pw"}) {
    const ProcessResult r = Vort64({"/password", password, "/get", "boot mode"});
    EXPECT_EQ(r.exitCode, 103);
    EXPECT_EQ(r.err,
              "Error: two passwords were refused since the notebook started: correct the password file or restart "
              "the notebook.\n");
    EXPECT_THAT(r.out, Not(HasSubstr("Error: ")));
  }
  EXPECT_EQ(Calls().size(), 2u);
  EXPECT_EQ(ReadMachineFile("password-retries"), (Bytes{'2'}));
  RestartMachine();
  EXPECT_EQ(Vort64({"/password", "pw", "/get", "boot mode"}).exitCode, 0);
  EXPECT_EQ(Calls().size(), 3u);

  // A firmware locked by something else answers 7 to the run's one call.
  WriteMachineFile("password-retries", "3");
  const ProcessResult locked = Vort64({"/password", "bad", "/get", "boot mode"});
  EXPECT_EQ(locked.exitCode, 103);
  EXPECT_THAT(locked.out, HasSubstr("Error: Password retry count exceeded.\n"));
}

TEST_F(GetSetTest, BlankOldPasswordMeansNoneSetYet) {
  // Below 2.79 the blank is sent with length 1, from 2.79 on with length 0.
  for (const auto& [version, length] : {std::pair{"2.75", 1}, {"2.90", 0}}) {
    SCOPED_TRACE(version);
    CreateMachine({"--wmi", version});
    const ProcessResult r = Vort64({"/password", "", "/set", "current password= ,set supervisor password=abc"});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_THAT(r.out, HasSubstr("Current password is empty\n"));
    EXPECT_EQ(FileBytes("last-sent.bin", 199, 2), (Bytes{static_cast<uint8_t>(length), ' '}));
    EXPECT_EQ(ReadMachineFile("supervisor-password"), (Bytes{'a', 'b', 'c'}));
  }
}

TEST_F(GetSetTest, ShortFormPasswordsOfOlderInterfaces) {
  // Below 2.55 the new and the current password are taken in upper case,
  // and below 2.50 the firmware is sent keyboard scan codes.
  CreateMachine({"--wmi", "2.40"});
  ProcessResult r = Vort64({"/password", "", "/set", "set supervisor password=abc"});
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_THAT(r.out, HasSubstr("g_new_supervisor_password : ********\n"));
  EXPECT_EQ(ReadMachineFile("supervisor-password"), (Bytes{'A', 'B', 'C'}));
  r = Vort64({"/password", "abc", "/get", "boot mode"});
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_EQ(Calls().back(), "GetBiosOptions 3 1e302e000000000000000000");

  CreateMachine({"--wmi", "2.56", "--supervisor-password", "pw"});
  r = Vort64({"/password", "pw", "/set", "set user password=user1"});
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_EQ(ReadMachineFile("user-password"), (Bytes{'u', 's', 'e', 'r', '1'}));
  EXPECT_EQ(FileBytes("last-sent.bin", 217, 8), (Bytes{5, 0, 'u', 's', 'e', 'r', '1', '0'}));
}

// The output goes to deployment logs: no password character shows, neither
// as text nor as its decimal byte in the debug dumps, which keep their layout
// with "*" for each character. Set, then changed by the form that carries the
// old password.
TEST_F(GetSetTest, NoPasswordCharacterShowsInTheOutput) {
  const struct {
    const char* item;
    std::vector<std::string> secrets;
    size_t stars;  // "*" in the OPAL dump: one per character of the old and the new password
  } cases[] = {
      {"set hdd0(opal) password=Opal1", {"Opal1"}, 5},
      {"current password=Opal1,set hdd0(opal) password=Opal2", {"Opal1", "Opal2"}, 10},
      {"current password=Opal2,set hdd0(opal) password=", {"Opal2"}, 5},
      {"set hdd3(opal) password=Opal1", {"Opal1"}, 5},
      {"current password=Opal1,set hdd3(opal) password=Qkey9", {"Opal1", "Qkey9"}, 10},
      {"set hdd1 password=Disk1", {"Disk1"}, 0},
      {"current password=Disk1,set hdd1 password=Disk2", {"Disk1", "Disk2"}, 0},
      {"current password=Disk2,set hdd1/hdd1(opal) password=Disk3", {"Disk2", "Disk3"}, 0},
      {"current password=Sup1,set supervisor password=Sup2", {"Sup1", "Sup2"}, 0},
  };
  CreateMachine({"--supervisor-password", "Sup1"});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    const ProcessResult r = Vort64({"/password", "Sup1", "/set", c.item});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    // The numbers of the dump, between its first and last line.
    std::vector<std::string> dumped;
    const size_t dump = r.out.find("Debug AssignData: \n");
    if (dump != std::string::npos) {
      std::string number;
      for (size_t i = dump + 19; i < r.out.find("Debug End \n", dump); ++i) {
        if (r.out[i] == ',' || r.out[i] == '\n') {
          if (!number.empty()) dumped.push_back(number);
          number.clear();
        } else {
          number += r.out[i];
        }
      }
      EXPECT_EQ(dumped.size(), 66u);  // the whole field, as before
    }
    EXPECT_EQ(std::count(dumped.begin(), dumped.end(), "*"), static_cast<long>(c.stars));
    for (const std::string& secret : c.secrets) {
      for (const std::string& stream : {r.out, r.err}) {
        EXPECT_THAT(stream, Not(HasSubstr(secret)));
        std::string decimals;  // "79,112,97,108,49", with or without a line break inside
        for (char ch : secret) decimals += std::to_string(static_cast<int>(ch)) + ",";
        std::string flat = stream;
        std::erase(flat, '\n');
        EXPECT_THAT(flat, Not(HasSubstr(decimals.substr(0, decimals.size() - 1))));
      }
      for (char ch : secret) {
        EXPECT_EQ(std::count(dumped.begin(), dumped.end(), std::to_string(static_cast<int>(ch))), 0) << ch;
      }
    }
  }
  // The passwords did reach the machine: the supervisor password is Sup2 now.
  EXPECT_EQ(ReadMachineFile("supervisor-password"), (Bytes{'S', 'u', 'p', '2'}));
}

// A twin of 2.50 to 2.54 keeps and compares its supervisor and user
// passwords in upper case, as that firmware does: one made with a mixed-case
// password opens with it typed in any case. From 2.55 on case counts.
TEST_F(GetSetTest, TwinsBelow255KeepPasswordsInUpperCase) {
  const struct {
    const char* version;
    const char* typed;
    int exitCode;
  } cases[] = {
      {"2.50", "S3cret!", 0},  {"2.54", "S3cret!", 0}, {"2.54", "s3CRET!", 0},
      {"2.54", "S3cret", 103}, {"2.55", "S3cret!", 0}, {"2.55", "S3CRET!", 103},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.version) + " " + c.typed);
    CreateMachine({"--wmi", c.version, "--supervisor-password", "S3cret!", "--user-password", "Us3r"});
    const bool upper = std::string(c.version) < "2.55";
    EXPECT_EQ(ReadMachineFile("supervisor-password"),
              upper ? Bytes({'S', '3', 'C', 'R', 'E', 'T', '!'}) : Bytes({'S', '3', 'c', 'r', 'e', 't', '!'}));
    EXPECT_EQ(ReadMachineFile("user-password"), upper ? Bytes({'U', 'S', '3', 'R'}) : Bytes({'U', 's', '3', 'r'}));
    const ProcessResult r = Vort64({"/password", c.typed, "/get", "boot mode"});
    EXPECT_EQ(r.exitCode, c.exitCode) << r.out << r.err;
  }

  // A password set on such a twin is kept in upper case and opens it.
  CreateMachine({"--wmi", "2.52", "--supervisor-password", "S3cret!"});
  ASSERT_EQ(Vort64({"/password", "S3cret!", "/set", "set supervisor password=NewPw1"}).exitCode, 0);
  EXPECT_EQ(ReadMachineFile("supervisor-password"), Bytes({'N', 'E', 'W', 'P', 'W', '1'}));
  EXPECT_EQ(Vort64({"/password", "NewPw1", "/get", "boot mode"}).exitCode, 0);
}

TEST_F(GetSetTest, DoNotChangeKeepsThePassword) {
  CreateMachine({"--supervisor-password", "pw"});
  for (const char* item : {"set supervisor password", "set hdd0 password", "set hdd1(opal) password"}) {
    SCOPED_TRACE(item);
    const ProcessResult r = Vort64({"/password", "pw", "/set", std::string(item) + "=DoNotChange"});
    EXPECT_EQ(r.exitCode, 103);
  }
  for (const auto& call : Calls()) EXPECT_THAT(call, Not(HasSubstr("SetBiosOptions")));
  EXPECT_EQ(ReadMachineFile("supervisor-password"), (Bytes{'p', 'w'}));
}

TEST_F(GetSetTest, HardDiskPasswordsAreFlaggedForTheFirmware) {
  CreateMachine();
  ProcessResult r = Vort64({"/password", "", "/set", "set hdd1 password=disk1"});
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_THAT(r.out, HasSubstr("PasswordLen : 5\nCurrentPasswordLen : 0\n"));
  EXPECT_EQ(FileBytes("last-sent.bin", 235, 1), Bytes{8});

  r = Vort64({"/password", "", "/set", "set hdd0(opal) password=opal0"});
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_THAT(r.out, HasSubstr("Debug AssignData[235]: 4\n"));
  EXPECT_THAT(r.out, HasSubstr("Debug End \n"));
  EXPECT_EQ(FileBytes("last-sent.bin", 235, 1), Bytes{4});
  EXPECT_EQ(FileBytes("last-sent.bin", 793 + 33, 6), (Bytes{5, 'o', 'p', 'a', 'l', '0'}));

  // A blank is a valid character on the command line but not in a disk password.
  const size_t calls = Calls().size();
  r = Vort64({"/password", "", "/set", "set hdd2 password=has blank"});
  EXPECT_EQ(r.exitCode, 103);
  EXPECT_EQ(r.err, "Invalid Character\n\n");
  EXPECT_EQ(Calls().size(), calls + 1);  // read, never written
}

TEST_F(GetSetTest, DefaultsAreReadWrittenAndLoaded) {
  CreateMachine();
  ProcessResult r = Vort64({"/password", "", "/get-default", "boot mode"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_THAT(r.out, HasSubstr("Get BIOS default options Success.\n"));

  r = Vort64({"/password", "", "/set-default", "boot mode=1"});
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_THAT(r.out, HasSubstr("Set BIOS default options success.\n"));
  EXPECT_EQ(FileBytes("defaults.bin", kBootMode, 1), Bytes{1});
  EXPECT_EQ(FileBytes("options.bin", kBootMode, 1), Bytes{0});

  r = Vort64({"/password", "", "/load-factory-default"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_THAT(r.out, HasSubstr("Load BIOS Default Success.\n"));
  EXPECT_EQ(FileBytes("options.bin", kBootMode, 1), Bytes{1});
}

// The defaults methods are sent the password given on every version, as the
// options methods are: a locked machine answers them on older interfaces too.
TEST_F(GetSetTest, DefaultsMethodsAreSentThePasswordOnEveryVersion) {
  for (const char* version : {"2.40", "2.54", "2.55", "2.90"}) {
    SCOPED_TRACE(version);
    CreateMachine({"--wmi", version, "--supervisor-password", "PW1"});
    ProcessResult r = Vort64({"/password", "PW1", "/get-default", "boot mode"});
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_THAT(r.out, HasSubstr("Get BIOS default options Success.\n"));
    r = Vort64({"/password", "PW1", "/set-default", "boot mode=1"});
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_EQ(FileBytes("defaults.bin", kBootMode, 1), Bytes{1});
    r = Vort64({"/password", "PW1", "/load-factory-default"});
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_EQ(FileBytes("options.bin", kBootMode, 1), Bytes{1});
    EXPECT_TRUE(Calls().back().starts_with("LoadBIOSDefault 3 ")) << Calls().back();
    // A wrong password is still refused.
    r = Vort64({"/password", "PW2", "/load-factory-default"});
    EXPECT_EQ(r.exitCode, 103);
    EXPECT_THAT(r.out, HasSubstr("Error: Incorrect password.\n"));
  }
}

TEST_F(GetSetTest, UserDefaultsNeedASupervisorPasswordAndAStoredSet) {
  CreateMachine();
  ProcessResult r = Vort64({"/password", "", "/load-user-default"});
  EXPECT_EQ(r.exitCode, 103);
  EXPECT_THAT(r.out, HasSubstr("Error: No supervisor password yet.\n"));

  CreateMachine({"--supervisor-password", "pw"});
  r = Vort64({"/password", "pw", "/load-user-default"});
  EXPECT_EQ(r.exitCode, 103);
  EXPECT_THAT(r.out, HasSubstr("Error: No user default found.\n"));

  ASSERT_EQ(Vort64({"/password", "pw", "/set", "boot mode=1"}).exitCode, 0);
  ASSERT_EQ(Vort64({"/password", "pw", "/set", "save settings to user setup defaults=1"}).exitCode, 0);
  ASSERT_EQ(Vort64({"/password", "pw", "/set", "boot mode=0"}).exitCode, 0);
  r = Vort64({"/password", "pw", "/load-user-default"});
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_THAT(r.out, HasSubstr("Load User Default Success.\n"));
  EXPECT_EQ(FileBytes("options.bin", kBootMode, 1), Bytes{1});
}

// The password array as each interface version sends it.
TEST_F(GetSetTest, PasswordArrayFollowsTheInterfaceVersion) {
  const struct {
    const char* version;
    const char* call;
  } cases[] = {
      {"2.40", "GetBiosOptions 3 1e3002000000000000000000"},  // scan codes of "AB1"
      {"2.52", "GetBiosOptions 3 414231000000000000000000"},  // upper case below 2.55
      {"2.55", "GetBiosOptions 3 616231000000000000000000"},
      {"2.56", "GetBiosOptions 3 61623100000000000000000000000000"},
      {"2.90", "GetBiosOptions 3 61623100000000000000000000000000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    CreateMachine({"--wmi", c.version, "--supervisor-password", "ab1"});
    Vort64({"/password", "ab1", "/get", "boot mode"});
    ASSERT_FALSE(Calls().empty());
    EXPECT_EQ(Calls().back(), c.call);
  }
  CreateMachine({"--wmi", "2.40"});
  Vort64({"/password", "", "/get", "boot mode"});
  EXPECT_EQ(Calls().back(), "GetBiosOptions 0 000000000000000000000000");
}

// Every return code of every method, forced through the faults file.
TEST_F(GetSetTest, EachReturnCodeOfEachMethodIsReported) {
  constexpr char kNotSupport[] = "Error: Not support.\n";
  constexpr char kPassword[] = "Error: Incorrect password.\n";
  constexpr char kInvalid[] = "Error: Invalid Parameter.\n";
  constexpr char kIncorrectParameters[] = "Error: Incorrect parameters.\n";
  constexpr char kRetry[] = "Error: Password retry count exceeded.\n";
  constexpr char kData[] = "Incompatible Data Structure. BIOS Setup Data is unexpected.\n";
  constexpr char kDfci[] = "Control method not support, DFCI is controlling.\n";
  // The message for codes 0, 1, 2, 3, 4, 5, 7, 8, 209, 210, a code the
  // firmware does not document (9) and a call that does not execute; an
  // empty message means the method says nothing. Codes 0 and 8 exit 0. This
  // is the one table of what each method says for each code; each runs on a
  // fresh machine.
  const std::vector<std::string> codes = {"0", "1", "2", "3", "4", "5", "7", "8", "209", "210", "9", "fail"};
  constexpr char kUnknown[] = "Error: Unknown return code:9";
  const struct {
    const char* method;
    std::vector<std::string> args;
    std::vector<std::string> messages;
  } methods[] = {
      {"GetBiosOptions",
       {"/password", "", "/get", "boot mode"},
       {"Get BIOS options success.\n", kNotSupport, kPassword, kInvalid, "Error: Unknown return code:4",
        "Error: Unknown return code:5", kRetry,
        "Get BIOS options success and reboot required to make function works.\n", kData, kDfci, kUnknown,
        "Error: WMI method execution failed. "}},
      {"SetBiosOptions",
       {"/password", "", "/set", "boot mode=1"},
       {"Set BIOS options Success.\n", kNotSupport, kPassword, kInvalid, "", "", kRetry,
        "Set BIOS options success and reboot required to make function works.\n", kData, kDfci, "",
        "Error: WMI method execution failed."}},
      {"GetBiosDefaultOptions",
       {"/password", "", "/get-default", "boot mode"},
       {"Get BIOS default options Success.\n", kNotSupport, kPassword, kInvalid, "Error: Unknown return code:4",
        "Error: Unknown return code:5", kRetry, "Error: Unknown return code:8", "Error: Unknown return code:209",
        "Error: Unknown return code:210", kUnknown, "Error: WMI method execution failed."}},
      {"SetBiosDefaultOptions",
       {"/password", "", "/set-default", "boot mode=1"},
       {"Set BIOS default options success.\n", kNotSupport, kPassword, kInvalid, "Error: Unknown return code:4",
        "Error: Unknown return code:5", kRetry,
        "Set BIOS default options success and reboot required to make function works.\n", kData, kDfci, kUnknown,
        "Error: WMI method execution failed.\n"}},
      {"LoadBIOSDefault",
       {"/password", "", "/load-factory-default"},
       {"Load BIOS Default Success.\n", kNotSupport, kPassword, kIncorrectParameters, "Error: Unknown return code:4",
        "Error: Unknown return code:5", kRetry,
        "Load BIOS Default success and reboot required to make function works.\n", "Error: Unknown return code:209",
        "Error: Unknown return code:210", kUnknown, "Error: WMI method execution failed.\n"}},
      {"LoadUserDefault",
       {"/password", "", "/load-user-default"},
       {"Load User Default Success.\n", kNotSupport, kPassword, kIncorrectParameters, "Error: No user default found.\n",
        "Error: No supervisor password yet.\n", kRetry,
        "Load User Default success and reboot required to make function works.\n", "Error: Unknown return code:209",
        "Error: Unknown return code:210", kUnknown, "Error: WMI method execution failed.\n"}},
  };
  for (const auto& m : methods) {
    for (size_t i = 0; i < codes.size(); ++i) {
      SCOPED_TRACE(std::string(m.method) + " " + codes[i]);
      CreateMachine();
      WriteMachineFile("faults", std::string(m.method) + " " + codes[i] + "\n");
      const ProcessResult r = Vort64(m.args);
      ASSERT_EQ(m.messages.size(), codes.size());
      EXPECT_EQ(r.exitCode, codes[i] == "0" || codes[i] == "8" ? 0 : 103) << r.out;
      if (!m.messages[i].empty()) {
        EXPECT_THAT(r.out, HasSubstr(m.messages[i]));
      } else {
        // Nothing follows the value shown before the write.
        EXPECT_THAT(r.out, ::testing::EndsWith("boot mode: 0\n"));
      }
    }
  }
}

TEST_F(GetSetTest, FailedConnectionReportsEveryCallAsNotExecuted) {
  CreateMachine();
  WriteMachineFile("faults", "session fail\n");
  const ProcessResult r = Vort64({"/password", "", "/get", "boot mode"});
  EXPECT_EQ(r.exitCode, 103);
  EXPECT_THAT(r.out, HasSubstr("Error: WMI method execution failed. "));
  EXPECT_TRUE(Calls().empty());

  WriteMachineFile("faults", "");
  WriteMachineFile("options.bin", "short");
  EXPECT_EQ(Vort64({"/password", "", "/get", "boot mode"}).exitCode, 103);
}

}  // namespace
}  // namespace vort64::e2e

namespace vort64::e2e {
namespace {

// A drive password never shows, in any output of any layout: the combined
// drive fields of 2.73 to 2.78 hold the password's bytes after its length,
// and are shown as the other passwords are, without a value.
TEST_F(GetSetTest, ADrivePasswordNeverShows) {
  const std::string disk1 = "68, 105, 115, 107, 49";  // "Disk1"
  for (const char* version : {"2.73", "2.75", "2.78"}) {
    SCOPED_TRACE(version);
    CreateMachine({"--wmi", version});
    const ProcessResult set = Vort64({"/password", "", "/set", "hdd0 password=Disk1"});
    EXPECT_EQ(set.exitCode, 0) << set.out << set.err;
    EXPECT_THAT(set.out, HasSubstr("set hdd0/hdd0(opal) password: \n"));
    const ProcessResult shown = Vort64({"/password", "", "/show-settings"});
    const ProcessResult json = Vort64({"/json", "/password", "", "/show-settings"});
    for (const ProcessResult* r : {&set, &shown, &json}) {
      EXPECT_THAT(r->out + r->err, ::testing::Not(HasSubstr(disk1)));
      EXPECT_THAT(r->out + r->err, ::testing::Not(HasSubstr("Disk1")));
    }
    EXPECT_THAT(shown.out, HasSubstr("set hdd0/hdd0(opal) password: (password, not shown)\n"));
  }
}

}  // namespace
}  // namespace vort64::e2e
