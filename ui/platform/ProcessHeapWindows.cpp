#include "ui/ProcessHeap.h"

namespace pixaro {

// The process heap is shared by every thread already.
void ShareOneHeapAmongThreads() {}

}  // namespace pixaro
