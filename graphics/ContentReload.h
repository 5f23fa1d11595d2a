#pragma once
// Live reload of the content, when the settings turn it on (reload = true).
// Every content file that start-up read is watched (ContentWatch.h); a file
// that has changed and become stable is loaded again by the start-up loaders,
// and what depends on it is rebuilt whole beside what is in use: a mesh with
// its buffers, a material with its programs, constant tables and texture,
// an overlay texture, the two sprite programs. Only once the new object is
// complete does it take the old one's place; the old one is then released.
// A new version that cannot be loaded, or that any check of start-up refuses,
// shows the message that start-up shows for it, once for that version and
// only once it has stayed unchanged for a second (ContentWatch::kReportMs),
// and the old content stays on screen; the files that the refused version
// names are watched too, so that providing or mending one is enough. After
// every reload the shader registers that programs write as they load hold
// what a fresh start on the files in use leaves there. Everything runs on
// the frame loop's thread, between frames.
#include <cstddef>

// After a successful StartUpGraphics: starts watching the scene's files when
// the settings ask for live reload. Otherwise it does nothing, and no file is
// looked at after start-up.
void StartWatchingContent();
// Forgets the watched files; ShutDownGraphics calls it.
void StopWatchingContent();
bool IsWatchingContent();
// How many files the watch holds.
size_t WatchedFileCount();

// Once per idle pass, before RenderFrame: a few looks at the watched files
// (a share of them, so that a frame in which nothing changed costs little)
// and the reload of every file that is ready, so that the frame after it
// draws the new content. Does nothing when not watching or while the device
// is lost. Allocates only when it reloads.
void ReloadChangedContent();

// Rebuilds now what depends on the watched file `path` (as the scene or a
// material names it), as a change seen by the watch does, without waiting for
// the file to be stable. False when something was refused (its message
// shown at once, the old content kept) or nothing depends on the file. For
// the benchmarks and tests that do not wait for the clock.
bool ReloadContentFile(const char* path);
