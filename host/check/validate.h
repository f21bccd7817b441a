// fhost validate: checks a plug-in library against the contract from the outside, as a host
// that trusts nothing would.
#ifndef HOST_VALIDATE_H
#define HOST_VALIDATE_H

#include "host/check/progress.h"

#include <cstdio>
#include <string>

namespace fhost {

// Runs every check on the library at path in this process and prints one line per problem
// ("LIB: entry N: check: detail") to out, keeping record up to date for the parent process. A
// crash or a call that does not return is caught where it can be, reported with the check and
// call that were running, and ends the process with status 1. Returns the number of problems.
int validateLibrary(const std::string &path, std::FILE *out, ChildProgress &record);

}  // namespace fhost

#endif
