#pragma once
// Names and method-table slots of IDirect3DDevice9's methods.
#define DEVICE_METHOD_COUNT 119

// "Present" for the slot of Present; "?" for a slot outside the table.
const char* DeviceMethodName(int slot);
// The slot of the method with this name, or -1.
int DeviceMethodSlot(const char* name);
