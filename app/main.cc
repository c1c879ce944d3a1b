// The vort64 executable: a wide entry point on Windows (with the console
// showing the UTF-8 output), UTF-8 arguments elsewhere, and the choice of
// firmware: WMI on Windows, the simulated machine otherwise.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/run.h"
#include "base/console.h"
#include "base/terminal.h"
#include "base/text.h"
#include "cli/command_line.h"

#if defined(_WIN32)
#include "app/utf8_console.h"
#endif
#if defined(VORT64_SIMULATED)
#include "sim/machine.h"
#include "sim/simulated_firmware.h"
#include "sim/system_drive.h"
#else
#include "wmi/wmi_drive_protection.h"
#include "wmi/wmi_firmware.h"
#endif

namespace {

// The firmware and the system drive's protection, from the same side of
// the seams: WMI on Windows, the simulated machine otherwise.
struct Machine {
  std::unique_ptr<vort64::Firmware> firmware;
  std::unique_ptr<vort64::DriveProtection> drive;
};

Machine MakeMachine() {
#if defined(VORT64_SIMULATED)
  const auto getenv = [](const char* name) -> std::optional<std::string> {
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    return std::string(value);
  };
  std::string error;
  const std::filesystem::path dir = vort64::sim::MachineForRun(getenv, error);
  // The run goes on: a machine that cannot be used reads as a firmware that
  // cannot be read.
  if (!error.empty()) std::cerr << error << '\n';
  return {std::make_unique<vort64::sim::SimulatedFirmware>(dir),
          std::make_unique<vort64::sim::SimulatedDriveProtection>(dir)};
#else
  return {vort64::MakeWmiFirmware(), vort64::MakeWmiDriveProtection()};
#endif
}

// What a run wrote on standard output reaches its reader, or the run fails:
// an answer that cannot be written (a full disk, a pipe nobody reads) turns
// a success into exit code 103, with the cause on standard error. A run that
// failed already keeps its code.
int Delivered(vort64::Console& console, int code) {
  console.Flush();
  if (!std::cout.fail() && std::fflush(stdout) == 0 && !std::ferror(stdout)) return code;
  std::cerr << "Error: standard output could not be written: what the run did was not shown in full.\n";
  std::cerr.flush();
  return code == 0 || code == 1 ? 103 : code;
}

// `notUtf8`: the position of the first argument that is not valid UTF-8.
int Main(std::vector<std::wstring> args, std::optional<size_t> notUtf8 = std::nullopt) {
  vort64::Console console(std::cout, std::cerr);
  // The arguments are read once; everything after works from this reading.
  const vort64::CommandLine line = vort64::ReadCommandLine(args);
  if (notUtf8) {
    return Delivered(console, vort64::RefuseArgumentNotUtf8(console, line, *notUtf8));
  }
  // The version and the usage need no machine: not even the simulated one
  // is looked for.
  if (const auto answered = vort64::AnswerWithoutFirmware(console, line)) return Delivered(console, *answered);
  const Machine machine = MakeMachine();
  vort64::SystemTerminal terminal;
  vort64::Process process{console,
                          std::cin,
                          *machine.firmware,
                          machine.drive.get(),
                          [] { std::this_thread::sleep_for(std::chrono::milliseconds(500)); },
                          &terminal};
  return Delivered(console, vort64::RunProgram(process, line));
}

}  // namespace

#if defined(_WIN32)
int wmain(int argc, wchar_t** argv) {
  vort64::SystemConsoleCodePage codePage;
  const vort64::Utf8ConsoleOutput utf8(codePage);
  return Main(std::vector<std::wstring>(argv, argv + argc));
}
#else
int main(int argc, char** argv) {
  // A pipe whose reader has gone makes a write fail rather than end the run:
  // the run finishes its work and says that its answer was lost.
  std::signal(SIGPIPE, SIG_IGN);
  std::vector<std::wstring> args;
  std::optional<size_t> notUtf8;
  for (int i = 0; i < argc; ++i) {
    if (i > 0 && !notUtf8 && !vort64::IsValidUtf8(argv[i])) notUtf8 = static_cast<size_t>(i);
    args.push_back(vort64::Utf8ToWide(argv[i]));
  }
  return Main(std::move(args), notUtf8);
}
#endif
