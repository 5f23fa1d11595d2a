// game_bench MODE [--option N ...], run under Wine in a folder that holds
// data/ and a settings.ini. See scripts/bench.
#include "bench/common/FigureLog.h"
#include "bench/game/BenchSupport.h"
#include "bench/game/Benches.h"
#include "testsupport/ImportTable.h"
#include "testsupport/MessageBoxRecorder.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

// dlltool's name for the delay-load descriptor of d3dx9_43.dll, after the
// library's file name (shell/CMakeLists.txt).
extern "C" const ImgDelayDescr __DELAY_IMPORT_DESCRIPTOR_libd3dx9_43_delayed_a;

int main(int argc, char** argv)
{
    // The import probes reach D3DX's delay-load table through it.
    ImportTable::UseDelayLoadDescriptor(&__DELAY_IMPORT_DESCRIPTOR_libd3dx9_43_delayed_a);
    // D3DX is delay-loaded here as in the program, whose WinMain loads it
    // before anything else: so does the bench, so that every figure (the bare
    // devices' too) is taken with the same libraries loaded as in the program.
    if (!LoadLibraryA("d3dx9_43.dll")) {
        std::fprintf(stderr, "game_bench: d3dx9_43.dll cannot be loaded\n");
        return 1;
    }
    struct Mode {
        const char* name;
        int (*run)(int, char**);
    };
    static const Mode kModes[] = {
        {"frame", RunFrameBench},     {"calls", RunDeviceCallBench},
        {"startup", RunStartUpBench}, {"startup-sample", RunStartUpSample},
        {"mesh", RunMeshLoadBench},   {"memory", RunMemoryBench},
        {"scripts", RunScriptBench},  {"reset", RunDeviceResetBench},
        {"reload", RunReloadBench},   {"reload-leak", RunReloadLeakBench},
        {"scene", RunSceneBench},     {"display", RunDisplayKeysBench},
    };
    // Every message box is closed as soon as it appears and printed as a
    // note: a bench never waits for a user.
    const MessageBoxRecorder closer([](const RecordedMessageBox& box) {
        PrintNote("message box \"" + box.caption + "\": " + box.text);
    });
    if (argc >= 2)
        for (const Mode& mode : kModes)
            if (std::strcmp(argv[1], mode.name) == 0) {
                const int code = mode.run(argc, argv);
                // Tells scripts/bench that the figures above are complete.
                if (code == 0)
                    std::printf("END\t%s\n", mode.name);
                return code;
            }
    std::fprintf(
        stderr,
        "usage: game_bench frame|calls|startup|mesh|memory|scripts|reset|reload|reload-leak|scene|"
        "display "
        "[--option N ...]\n");
    return 2;
}
