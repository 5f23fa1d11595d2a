#pragma once
// Live reload of the content, when the settings turn it on (reload = true).
// Every content file that the scene in use names is watched (ContentWatch.h);
// a file that has changed and become stable is loaded again by the start-up
// loaders, and what depends on it is rebuilt whole beside what is in use: a
// mesh with its buffers, a material with its programs, constant tables and
// texture, an overlay texture, the two sprite programs, the scene. Every
// material that names a changed file is rebuilt with it, whatever becomes
// of the others. Only once the new object is complete does it take the old
// one's place; the old one is then released.
//
// A new version that cannot be loaded, or that any check of start-up
// refuses, keeps the old content on screen and shows the message that
// start-up shows for it, once for that version of the file at fault and only
// once it has stayed unchanged for a second (ContentWatch::kReportMs). The
// files that the refused version names are watched too, also after the scene
// is loaded again, so that providing or mending one is enough; a file that
// nothing names any more is no longer looked at. After every reload the
// shader registers that programs write as they load hold what a fresh start
// on the files in use leaves there. Everything runs on the frame loop's
// thread, between frames.

// Starts watching the scene's files when the settings ask for live reload,
// after forgetting any watch before; otherwise no file is looked at after
// start-up. StartUpGraphics calls it once the scene has loaded, and
// ShutDownGraphics calls StopWatchingContent, which forgets the watched files.
void StartWatchingContent();
void StopWatchingContent();
bool IsWatchingContent();

// Once per idle pass, before RenderFrame: a few looks at the watched files
// (a share of them, so that a frame in which nothing changed costs little)
// and the reload of every file that is ready, so that the frame after it
// draws the new content. Does nothing when not watching or while the device
// is lost. Allocates only when it reloads.
void ReloadChangedContent();

// Rebuilds now what depends on the watched file `path`, as a change seen by
// the watch does, without waiting for the file to be stable: its version is
// then the one tried, and a message of a refused one is shown at once. False
// when something was refused (the old content kept) or nothing depends on
// the file. For the benchmarks and tests that do not wait for the clock.
bool ReloadContentFile(const char* path);

// Whether the watch looks at `path`: a file that the content in use, or a
// refused version of it, names. For the tests.
bool IsContentFileWatched(const char* path);
