#pragma once
// The names of the screenshots that F12 writes: one folder in the working
// directory and a name from the local time, with a number for a second
// picture in the same second. Portable: the time comes in as numbers.
#include <cstddef>
#include <cstdint>

struct LocalTime {
    uint16_t year = 0;
    uint16_t month = 0;
    uint16_t day = 0;
    uint16_t hour = 0;
    uint16_t minute = 0;
    uint16_t second = 0;
};

extern const char* const kScreenshotFolder;  // "screenshots"

// "screenshots/MyGame-YYYYMMDD-HHMMSS.png" for attempt 1, with "-2", "-3" ...
// before ".png" for the later attempts of a name that is taken. Cut at
// `size` - 1 characters and always ended; returns the length written.
size_t ScreenshotPath(char* path, size_t size, const LocalTime& time, uint32_t attempt);
