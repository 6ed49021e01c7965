#pragma once

#include <QCursor>
#include <QGuiApplication>

namespace pixaro {

// Shows the busy cursor over the whole screen while it lives and puts the previous cursor
// back on every way out, also when an error passes through.
class BusyCursor {
  public:
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace pixaro
