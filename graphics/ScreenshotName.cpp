/*
 * Builds a screenshot's path from a local time and an attempt number, cut to fit the caller's
 * buffer.
 */
#include "graphics/ScreenshotName.h"

#include <algorithm>
#include <cstdio>

const char* const kScreenshotFolder = "screenshots";

size_t ScreenshotPath(char* path, size_t size, const LocalTime& time, uint32_t attempt)
{
    if (size == 0)
        return 0;
    char suffix[16] = "";
    if (attempt > 1)
        std::snprintf(suffix, sizeof suffix, "-%u", attempt);
    const int written =
        std::snprintf(path, size, "%s/MyGame-%04u%02u%02u-%02u%02u%02u%s.png", kScreenshotFolder,
                      unsigned{time.year}, unsigned{time.month}, unsigned{time.day},
                      unsigned{time.hour}, unsigned{time.minute}, unsigned{time.second}, suffix);
    if (written < 0) {
        path[0] = '\0';
        return 0;
    }
    // snprintf returns the uncut length: a 38-character path in a buffer of 20 gives min(38, 19) =
    // 19.
    return std::min(static_cast<size_t>(written), size - 1);
}
