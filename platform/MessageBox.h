// MessageBox: the one place the utilities tell a person about a failure that
// has no caller to return it to. On this system there is no desktop to show a
// box on, so the message becomes one line on standard error: the text itself,
// with no caption, so the line reads the same as the box would.
#pragma once

namespace platform {

// Writes `text` and a newline to standard error in one write, so the line is
// not split by other writers. A null text prints an empty line.
void ShowMessage(const char* text);

}  // namespace platform
