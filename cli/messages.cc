#include "cli/messages.h"

#include <string>

#include "base/functions.h"
#include "base/text.h"

namespace vort64 {

std::wstring UsageText() {
  // Every form of the command line, one line each, in the order of the
  // table; the first lines stay as scripts and people have always read them.
  std::wstring text = L"Usage:\n";
  for (const CommandForm& form : kCommandForms) {
    text += L"\tVort64.exe /password \"%Password%\"";
    if (!form.word.empty()) text += L" /" + std::wstring(form.word);
    text += std::wstring(form.operands) + L"\n";
  }
  text +=
      L"\t/password-file FILE in place of /password \"%Password%\" takes the first line of FILE\n"
      L"\t/suspend-bitlocker at the end of a function that writes settings suspends BitLocker for one restart\n"
      L"\tVort64.exe --version\n"
      L"\t/json before all other arguments answers with one JSON document on standard output\n";
  return text;
}

void ShowUsage(MessageSink& sink) { sink.Add(SayLine(WideToUtf8(UsageText()))); }

}  // namespace vort64
