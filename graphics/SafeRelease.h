#pragma once

// Releases a reference-counted device object once and forgets it; does
// nothing for a pointer that is already null, so a second release is harmless.
template <typename T>
void SafeRelease(T*& object)
{
    if (object) {
        object->Release();
        object = nullptr;
    }
}
