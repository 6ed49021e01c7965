#pragma once

#include <stdexcept>
#include <string>

namespace pixaro {

// The one error type of the program. It ends the handler it is raised in and is
// shown by the default error dialog. The message is UTF-8, German, ready to show.
class Error : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace pixaro
