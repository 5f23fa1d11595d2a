#pragma once
// The system's own words for a Win32 error code, for messages that name a
// file and why it could not be written or moved.
#include <string>

// UTF-8, without the line break and full stop that the system ends it with;
// "error N" when the system has no words for it.
std::string SystemErrorText(unsigned long error);
