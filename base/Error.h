#pragma once

#include <cstdint>
#include <new>
#include <stdexcept>
#include <string>

namespace pixaro {

// Why a picture was refused. The user sees only the message; the reason lets callers and
// tests tell refusals apart where the message is one fixed text for many of them.
enum class Fault : std::uint8_t {
    Unspecified,             // not a picture's fault: printers, geometry
    CannotOpen,              // absent, not a regular file, or unreadable
    UnknownType,             // the extension names no picture type
    TooLarge,                // more pixels than a picture or an embedded bitmap may have
    OutOfMemory,             // the pixel memory could not be had
    NotThisType,             // the signature of the type is missing
    Truncated,               // the file ends before what its headers declare
    BadHeader,               // a header field no writer produces
    UnsupportedDepth,        // bits per pixel
    UnsupportedCompression,  // a compression scheme, or one paired with the wrong layout
    BadMasks,                // colour bit fields empty, split or overlapping
    BadRunLengths,           // run-length codes out of step with the picture
    Damaged,                 // a decoding library's refusal, or a damaged metafile
};

// The one error type of the program. It ends the handler it is raised in and is
// shown by the default error dialog. The message is UTF-8, German, ready to show.
class Error : public std::runtime_error {
  public:
    explicit Error(const std::string& message, Fault reason = Fault::Unspecified)
        : std::runtime_error(message), reason_(reason) {}
    Fault Reason() const { return reason_; }

  private:
    Fault reason_;
};

// The text the user reads for an error: our own messages as they are, running out of memory
// in German like them.
inline std::string ErrorText(const std::exception& error) {
    if (dynamic_cast<const std::bad_alloc*>(&error)) return "Zu wenig Arbeitsspeicher";
    return error.what();
}

// The default error dialog's form of a message: a full stop appended when the last character
// sorts after "." (every byte of a UTF-8 sequence does).
inline std::string WithFullStop(std::string message) {
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') message += '.';
    return message;
}

}  // namespace pixaro
