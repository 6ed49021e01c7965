#include <windows.h>

#include "base/platform/WideText.h"
#include "output/NoReplaceCopy.h"

namespace pixaro {

bool CopyFileNoReplace(const std::string& source, const std::string& target) {
    const BOOL failIfExists = TRUE;
    return CopyFileW(WideText(source).c_str(), WideText(target).c_str(), failIfExists) != 0;
}

}  // namespace pixaro
