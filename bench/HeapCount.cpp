#include "bench/HeapCount.h"

#include <malloc.h>

#include <cstdlib>
#include <new>

#include <pugixml.hpp>

namespace {

// Single-threaded benchmarks: plain counters are enough.
bool GCounting = false;
long long GLive = 0;
long long GPeak = 0;

void* Allocate(std::size_t ASize) {
  void* p = std::malloc(ASize ? ASize : 1);
  if (p && GCounting) {
    GLive += static_cast<long long>(malloc_usable_size(p));
    if (GLive > GPeak) GPeak = GLive;
  }
  return p;
}

void Release(void* AData) {
  if (AData && GCounting) GLive -= static_cast<long long>(malloc_usable_size(AData));
  std::free(AData);
}

}  // namespace

void* operator new(std::size_t ASize) {
  if (void* p = Allocate(ASize)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t ASize) {
  if (void* p = Allocate(ASize)) return p;
  throw std::bad_alloc();
}
void operator delete(void* AData) noexcept { Release(AData); }
void operator delete[](void* AData) noexcept { Release(AData); }
void operator delete(void* AData, std::size_t) noexcept { Release(AData); }
void operator delete[](void* AData, std::size_t) noexcept { Release(AData); }

namespace bench {

THeapWatch::THeapWatch() {
  GLive = GPeak = 0;
  GCounting = true;
  pugi::set_memory_management_functions(Allocate, Release);
}

THeapWatch::~THeapWatch() {
  GCounting = false;
  pugi::set_memory_management_functions(std::malloc, std::free);
}

std::size_t THeapWatch::Peak() const { return static_cast<std::size_t>(GPeak); }

void* CountedMalloc(std::size_t ASize) { return Allocate(ASize); }

void* CountedRealloc(void* AData, std::size_t ASize) {
  const long long before = AData ? static_cast<long long>(malloc_usable_size(AData)) : 0;
  void* p = std::realloc(AData, ASize ? ASize : 1);
  if (p && GCounting) {
    GLive += static_cast<long long>(malloc_usable_size(p)) - before;
    if (GLive > GPeak) GPeak = GLive;
  }
  return p;
}

void CountedFree(void* AData) { Release(AData); }

}  // namespace bench
