/*
 * Runs a command through a pipe and collects its output and exit code.
 */
#include "tests/native/support/ToolRun.h"

#include <sys/wait.h>

#include <cstdio>

ToolRun RunTool(const std::string& command)
{
    ToolRun run;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return run;
    char buffer[4096];
    size_t count;
    // Reading to the end before pclose keeps a talkative tool from blocking on a full pipe.
    while ((count = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        run.output.append(buffer, count);
    const int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}
