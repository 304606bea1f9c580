#pragma once
// Live and peak heap bytes of the process, counted by the replaced global
// operator new and delete (bench/HeapCount.cpp) and by the allocation
// functions handed to pugixml, while a THeapWatch is alive.

#include <cstddef>

namespace bench {

// The allocation functions of the count, for C libraries that take their own
// (expat's memory suite): malloc, realloc and free, counted while a watch is alive.
void* CountedMalloc(std::size_t ASize);
void* CountedRealloc(void* AData, std::size_t ASize);
void CountedFree(void* AData);

class THeapWatch {
 public:
  // Starts counting from zero and routes pugixml's allocations through the count.
  THeapWatch();
  // Stops counting and gives pugixml its default allocator back.
  ~THeapWatch();
  THeapWatch(const THeapWatch&) = delete;
  THeapWatch& operator=(const THeapWatch&) = delete;

  // The most bytes that were live at once since the watch started.
  std::size_t Peak() const;
};

}  // namespace bench
