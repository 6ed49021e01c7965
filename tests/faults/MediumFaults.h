#pragma once

// Faults of the medium under a path, made by the shared library pixaro_medium_faults: linked
// into a test, it stands between the whole process and the C library's file calls; loaded
// into another program with LD_PRELOAD, it takes its rules from PIXARO_FAULTS at start.
//
// Rules, separated by ';' or new lines, each "CALLS PATH FAULT [at=OFFSET]":
//   CALLS   a comma list of lookup (stat, statx, access, opendir), open, read, write, close,
//           fsync, rename, or all of them as "all"
//   PATH    the file or folder the rule is for, all below a folder included; calls on a
//           descriptor match the file it was opened as, a rename either of its two names
//   FAULT   an errno name (EIO, ENOSPC, ENOENT, EROFS, EDQUOT, EACCES, ENODEV), which the call
//           fails with, or "vanish": the folder PATH and all in it are removed at that
//           moment, once, and the call then goes on as it would have
//   at=N    for read and write: the fault begins at byte N of the file; a transfer that
//           reaches it stops short there, as the system cuts one at a bad block or a full
//           disk, and the next one fails
extern "C" {
// Replaces the rules in force; null or empty for none. A rule that cannot be read ends the
// process with a message, so that a test never runs without the fault it asked for.
void pixaro_faults_set(const char* rules);
// How many times a rule has struck since the rules were last set.
int pixaro_faults_struck();
}

namespace pixaro::test {

// The rules in force for as long as it lives.
class MediumFaults {
  public:
    explicit MediumFaults(const char* rules) { pixaro_faults_set(rules); }
    ~MediumFaults() { pixaro_faults_set(nullptr); }
    MediumFaults(const MediumFaults&) = delete;
    MediumFaults& operator=(const MediumFaults&) = delete;
    int Struck() const { return pixaro_faults_struck(); }
};

}  // namespace pixaro::test
