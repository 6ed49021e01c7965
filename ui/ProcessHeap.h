#pragma once

namespace pixaro {

// Lets every thread allocate from one heap. The threads that draw pictures ahead and at
// start-up would otherwise each get a heap of their own, whose freed memory the window's thread
// never reuses: what the process kept then depended on which thread happened to decode what.
// Called first thing, before any thread starts. Each system has its own source file in
// ui/platform/.
void ShareOneHeapAmongThreads();

}  // namespace pixaro
