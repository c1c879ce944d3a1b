// What a function found on its way: the operations fill it as they go
// (Operations::record), and the edge renders it: the verdict line that ends
// the text of the check, the import and the rotation, and the JSON document
// of "/json", built from it and from the block the function leaves, never
// from printed text.
#ifndef VORT64_OPS_RUN_RECORD_H_
#define VORT64_OPS_RUN_RECORD_H_

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ops/outcome.h"
#include "ops/result_files.h"
#include "ops/settings_plan.h"

namespace vort64 {

// What a rotation found and did (RunRecord::rotation). Outside RunRecord, so
// that an optional of it can be made while RunRecord is being defined.
struct RotationRecord {
  enum class Change {
    kInForce,       // the first line was in force already: nothing was changed
    kChanged,       // changed from the line accepted to the first line
    kSetWhereNone,  // the first line set where the notebook had none
    kSetFirst,      // the first line set (whether one was set could not be read)
  };
  Change change = Change::kInForce;
  size_t fromLine = 1;          // the password file's line accepted (1: the first)
  bool rebootRequired = false;  // the firmware answered 8: in force from the next start
  bool readBackSet = false;     // the status byte read back says a supervisor password is set
};

struct RunRecord {
  // /set and /set-default: the block as read before the value was placed,
  // and as read back after the write (empty when no read-back was made or
  // it failed).
  std::vector<uint8_t> before;
  std::vector<uint8_t> after;

  // The check: each Item, by the name of the setting it reached, as it
  // stands against the block read.
  struct Checked {
    std::wstring name;
    CheckedSetting checked;
  };
  std::vector<Checked> checked;
  // The check's counts, once it compared the file with the block it read.
  struct CheckCounts {
    size_t settings = 0, same = 0, differ = 0, unsupported = 0, invalid = 0;
  };
  std::optional<CheckCounts> checkCounts;

  // The import: each Item's outcome, the overall verdict, and the
  // Result.txt the block went to (once it was opened).
  struct Imported {
    std::wstring name;
    OperationResult outcome;
    bool noSuchName = false;  // no interface version has a setting of the name: a typo
  };
  std::vector<Imported> imported;
  std::optional<ImportVerdict> verdict;
  std::filesystem::path resultFile;
  // The import's result file was written: `verdict` is what it says.
  bool resultFileWritten = false;

  // The rotation: what it found and did, once it read the block.
  using Rotation = RotationRecord;
  std::optional<Rotation> rotation;

  // The self-test: how each item ended.
  enum class ItemEnd { kPassed, kSkipped, kFailed };
  struct TestedItem {
    std::wstring name;
    ItemEnd end;
  };
  std::vector<TestedItem> tested;
};

}  // namespace vort64

#endif  // VORT64_OPS_RUN_RECORD_H_
