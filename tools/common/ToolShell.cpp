/*
 * Runs a command-line tool from a table of subcommands. RunToolShell gets the arguments in UTF-8,
 * answers requests for help itself, and otherwise hands what follows the command's name to the
 * matching entry, whose return value becomes the exit code. Errors and warnings go to standard
 * error, so they stay out of what a tool prints.
 */
#include "tools/common/ToolShell.h"

#include "files/Utf8Files.h"

#include <cstdio>
#include <cstdlib>

#ifdef _WIN32
#include <windows.h>

#include <shellapi.h>
#endif

#ifdef _WIN32

namespace {

UINT consoleCodePage = 0;

// Run by atexit, which passes no arguments, so the old code page has to wait in a variable of the
// file.
void RestoreConsoleCodePage()
{
    SetConsoleOutputCP(consoleCodePage);
}

}  // namespace

std::vector<std::string> Utf8Arguments(int, char**)
{
    // Without a console (output to a file or a pipe) this changes nothing.
    consoleCodePage = GetConsoleOutputCP();
    // The handler is registered only when the page was really changed; 0 means there is no console
    // to restore.
    if (consoleCodePage != 0 && consoleCodePage != CP_UTF8 && SetConsoleOutputCP(CP_UTF8))
        std::atexit(RestoreConsoleCodePage);
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> args;
    // Entry 0 is the program's name. When the command line could not be split, wide is null and
    // the list stays empty.
    for (int i = 1; wide && i < count; ++i)
        args.push_back(Utf8FromWide(wide[i]));
    // The array and its strings are one block, so this single call frees them all.
    LocalFree(wide);
    return args;
}

#else

std::vector<std::string> Utf8Arguments(int argc, char** argv)
{
    return std::vector<std::string>(argv + 1, argv + argc);
}

#endif

int ToolError(const char* tool, const std::string& message)
{
    std::fprintf(stderr, "%s: error: %s\n", tool, message.c_str());
    return kToolFailed;
}

void ToolWarning(const char* tool, const std::string& message)
{
    std::fprintf(stderr, "%s: warning: %s\n", tool, message.c_str());
}

bool AsksForHelp(const std::vector<std::string>& args)
{
    for (const std::string& arg : args)
        if (arg == "--help" || arg == "-h")
            return true;
    return false;
}

std::string ToolHelp(const ToolShell& shell)
{
    const std::string name = shell.name;
    std::string help = std::string(shell.summary) + "\nusage:\n";
    // Usage texts are joined with nothing between them, so each must end in its own newline.
    for (const ToolCommand& command : shell.commands)
        help += command.usage;
    help += "  " + name + " --help\n  " + name +
            " COMMAND --help\n"
            "      this text, or the lines above of one command\n\n" +
            shell.notes + "\nAn error is one line on standard error, " + name +
            ": error: message, and the exit\ncode is 1, for wrong arguments too; " + name +
            " with no arguments writes this\ntext there and exits with 1. It reads only plain "
            "files on disk (a device,\na pipe or a folder is refused) and writes no output over "
            "a file that it\nreads, under any name.\n";
    return help;
}

int RunToolShell(const ToolShell& shell, int argc, char** argv)
{
    std::vector<std::string> args = Utf8Arguments(argc, argv);
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
        std::fputs(ToolHelp(shell).c_str(), args.empty() ? stderr : stdout);
        return args.empty() ? kToolFailed : 0;
    }
    const std::string name = args[0];
    args.erase(args.begin());
    for (const ToolCommand& command : shell.commands) {
        if (name != command.name)
            continue;
        // Looked for anywhere among the arguments and before the command runs, so a command
        // started from here never receives --help or -h, not even as an option's value.
        if (AsksForHelp(args)) {
            std::printf("usage:\n%s", command.usage);
            return 0;
        }
        return command.run(args);
    }
    return ToolError(shell.name, "unknown command " + name + " (see --help)");
}

// With meshbuild, cube, a.mesh and no options this gives "tools\meshbuild.exe cube data\a.mesh" on
// Windows and "meshbuild cube data/a.mesh" elsewhere. Nothing is quoted, so a name with spaces
// would read as several arguments.
std::string ShippedCommandLine(const char* tool, const std::string& command,
                               const std::string& file, const std::string& options)
{
#ifdef _WIN32
    const std::string line = std::string("tools\\") + tool + ".exe " + command + " data\\" + file;
#else
    const std::string line = std::string(tool) + " " + command + " data/" + file;
#endif
    return options.empty() ? line : line + " " + options;
}
