#pragma once
// Runs a content tool as a user would, through the shell, for the tests of
// its command line.
#include <string>

struct ToolRun {
    int exitCode = -1;   // -1 when the tool did not start or did not exit normally
    std::string output;  // standard output and standard error together
};

// Runs `command` (the tool's path and its arguments, quoted as the shell
// wants them) with standard error joined to standard output.
ToolRun RunTool(const std::string& command);
