// Output shared by the command-line parser and the value parsers.
#ifndef VORT64_CLI_MESSAGES_H_
#define VORT64_CLI_MESSAGES_H_

#include <string>
#include <string_view>

#include "base/messages.h"

namespace vort64 {

// The usage text: a line for each form of the command line, then the
// switches that go with any of them.
std::wstring UsageText();

// The usage text: every function, a line each, for standard output;
// withheld while quiet.
void ShowUsage(MessageSink& sink);

}  // namespace vort64

#endif  // VORT64_CLI_MESSAGES_H_
