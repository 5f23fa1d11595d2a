#pragma once
// The program-side benchmarks, one a mode of game_bench. Each runs in the
// current directory, which holds data/ and a settings.ini, prints its figures
// (bench/common/FigureLog.h) and returns the process exit code.
int RunFrameBench(int argc, char** argv);
int RunDeviceCallBench(int argc, char** argv);
int RunStartUpBench(int argc, char** argv);
int RunStartUpSample(int argc, char** argv);
int RunMeshLoadBench(int argc, char** argv);
int RunMemoryBench(int argc, char** argv);
int RunScriptBench(int argc, char** argv);
int RunDeviceResetBench(int argc, char** argv);
int RunReloadBench(int argc, char** argv);
int RunReloadLeakBench(int argc, char** argv);
int RunSceneBench(int argc, char** argv);
int RunDisplayKeysBench(int argc, char** argv);
