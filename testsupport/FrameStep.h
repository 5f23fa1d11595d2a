#pragma once
// The frame loop's idle pass at a fixed step, for tests and benchmarks that
// drive frames without the program's own loop: the scene moved by a
// sixtieth of a second, the live reload's share of looks (nothing unless
// StartWatchingContent watches) and one whole frame drawn. Needs the scene
// loaded (StartUpGraphics returned true).

constexpr float kFrameStepSeconds = 1.0f / 60.0f;

// Whether the thread's waiting messages are handled before each frame, as
// the frame loop does; without, whatever a frame counts is the program's alone.
enum class Messages { Pump, Leave };

// `count` frames: PumpMessages when asked, RecordFrameTime and
// UpdateScene(kFrameStepSeconds),
// ReloadChangedContent, RenderFrame.
void StepFrames(int count = 1, Messages messages = Messages::Pump);
