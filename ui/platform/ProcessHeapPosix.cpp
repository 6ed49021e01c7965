/*
 * Caps glibc's malloc at one arena, which all threads then share.
 */
#include "ui/ProcessHeap.h"

#include <malloc.h>

namespace pixaro {

void ShareOneHeapAmongThreads() { mallopt(M_ARENA_MAX, 1); }

}  // namespace pixaro
