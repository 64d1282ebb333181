// The process-wide registry of prepared FFT sizes. It has no lock: it is filled at load and emptied at
// unload, and only looked at in between.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "dspmath/FftSpec.h"

inline constexpr int32_t FftErrorRegistryFull = -999;
inline constexpr int32_t FftErrorInvalidSpec = -998;
inline constexpr int32_t FftErrorNoMemory = -997;
inline constexpr int32_t FftErrorNotRegistered = -996;

struct FftKey {
  uint32_t size;
  int32_t variant;  // tells two specs of one size apart and means nothing else
};

// Registered for as long as the module is loaded.
inline constexpr FftKey kDefaultFftKey{1024, 1};

// A copy of a spec: it outlives the registration, but not the spec's memory.
struct FftHandle : FftSpec {};

inline constexpr size_t kFftHandleBytes = 48;

// Called with (kFftHandleBytes, 0, context, context). What it returns is never released here.
using FftAllocator = void* (*)(size_t bytes, int32_t flags, void* context, void* contextAgain);

// Builds a spec in memory, which holds GetFftSpecSize(size) bytes and must outlive the registration and every
// handle. A key that is registered already gives 0 and leaves the memory unused. There are ten slots.
int32_t RegisterFftSpec(std::span<std::byte> memory, uint32_t size, int32_t variant);

// Gives 0, also for an unknown key.
int32_t UnregisterFftSpec(uint32_t size, int32_t variant);

constexpr int32_t GetFftHandleSize() { return kFftHandleBytes; }

// Makes a handle in memory (kFftHandleBytes of any alignment) or, if that is empty, in what the allocator
// returns. On failure the handle is null.
int32_t GetFftHandle(FftHandle*& handle, std::span<std::byte> memory, FftAllocator allocator, void* context,
                     const FftKey& key);

// Register and withdraw kDefaultFftKey. A static object of this module calls them at load and at unload.
void InitFftSpecMemory();
void ReleaseFftSpecMemory();
