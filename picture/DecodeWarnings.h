#pragma once

#include <string>
#include <vector>

namespace pixaro {

// Damage a decoder paints over instead of refusing the file: data that ends early leaves
// rows grey, black or undrawn; corrupt data shows as smeared blocks. The viewer shows such a
// picture without a word; a caller that wants to hear of it listens on its thread.
struct DecodeWarning {
    enum class Kind { EndsEarly, Corrupt };
    Kind kind;
    std::string text;  // English, from the decoder or its library
    bool operator==(const DecodeWarning&) const = default;
};

// Collects the warnings that decoders meet on the creating thread while it lives, each
// once. Decoders report to the innermost listener; without one a report costs nothing.
class DecodeWarningListener {
  public:
    DecodeWarningListener();
    ~DecodeWarningListener();
    DecodeWarningListener(const DecodeWarningListener&) = delete;
    DecodeWarningListener& operator=(const DecodeWarningListener&) = delete;

    const std::vector<DecodeWarning>& Warnings() const { return warnings_; }

  private:
    friend void ReportDecodeWarning(DecodeWarning warning);
    std::vector<DecodeWarning> warnings_;
    DecodeWarningListener* outer_;
};

void ReportDecodeWarning(DecodeWarning warning);

// Whether a report would be heard: a decoder asks before it spends time on the text.
bool ListeningForDecodeWarnings();

}  // namespace pixaro
