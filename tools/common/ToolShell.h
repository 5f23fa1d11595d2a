#pragma once
// What the content tools' command lines have in common: one error line,
// "tool: error: message" on standard error; one exit code for every failure,
// wrong arguments included; and a table of subcommands, each with its lines
// of the help, so that --help works on the tool and on every command.
#include <string>
#include <vector>

// The exit code of every failure, wrong arguments included.
constexpr int kToolFailed = 1;

// Writes "tool: error: message" to standard error. Returns kToolFailed.
int ToolError(const char* tool, const std::string& message);

// Writes "tool: warning: message" to standard error.
void ToolWarning(const char* tool, const std::string& message);

// Whether any of the arguments is --help or -h.
bool AsksForHelp(const std::vector<std::string>& args);

struct ToolCommand {
    const char* name;
    // Runs the command on the arguments after its name; returns the exit code.
    int (*run)(const std::vector<std::string>& args);
    // The command's lines of the help, each indented by two spaces:
    // "  meshbuild cube OUT.mesh\n", then any lines on it indented further.
    const char* usage;
};

struct ToolShell {
    const char* name;
    const char* summary;  // the help's first lines, before "usage:"
    std::vector<ToolCommand> commands;
    const char* notes;  // the help's last lines, after the commands
};

// The whole help: the summary, every command's lines, and the notes.
std::string ToolHelp(const ToolShell& shell);

// Runs the command that argv[1] names with the arguments after it. --help
// (or -h) as the first argument writes the whole help to standard output;
// --help among a command's arguments writes that command's lines. No
// arguments write the help to standard error as an error. The arguments are
// in UTF-8 on every system, on Windows from the wide command line
// (Utf8Arguments). Returns the exit code.
int RunToolShell(const ToolShell& shell, int argc, char** argv);

// The arguments after the program's name, in UTF-8. On Windows they are taken
// from the wide command line, as argv there holds them in the ANSI code page,
// and a console that the tool writes to shows UTF-8 until the tool ends.
std::vector<std::string> Utf8Arguments(int argc, char** argv);

// The command that makes one shipped file, as it runs when typed in the
// game's folder: the tool as the package holds it (tools\meshbuild.exe on
// Windows, the tool's name elsewhere), then `command`, then the file in
// data, then `options` (which may be empty).
std::string ShippedCommandLine(const char* tool, const std::string& command,
                               const std::string& file, const std::string& options);
