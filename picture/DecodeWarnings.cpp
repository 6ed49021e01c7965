#include "picture/DecodeWarnings.h"

#include <algorithm>

namespace pixaro {

namespace {

thread_local DecodeWarningListener* Listening = nullptr;

// A file with a broken stream repeats the same warning for every block it meets.
constexpr std::size_t MaxWarnings = 8;

}  // namespace

DecodeWarningListener::DecodeWarningListener() : outer_(Listening) { Listening = this; }

DecodeWarningListener::~DecodeWarningListener() { Listening = outer_; }

bool ListeningForDecodeWarnings() { return Listening != nullptr; }

void ReportDecodeWarning(DecodeWarning warning) {
    if (!Listening) return;
    std::vector<DecodeWarning>& warnings = Listening->warnings_;
    if (warnings.size() >= MaxWarnings ||
        std::find(warnings.begin(), warnings.end(), warning) != warnings.end())
        return;
    warnings.push_back(std::move(warning));
}

}  // namespace pixaro
