// Output files that appear whole or not at all, and never replace what is not ours.
#ifndef HOST_FILES_H
#define HOST_FILES_H

#include <cstdio>
#include <functional>
#include <string>

namespace fhost {

// "-": the output is standard output, an input standard input (where the caller allows it).
bool isStandardOutput(const std::string &path);
bool isStandardInput(const std::string &path);

// Whether path may be written: it does not exist, or it (or what its symbolic link points to)
// is a regular file. A device, FIFO, socket or folder is refused with error naming it.
bool checkOutputTarget(const std::string &path, std::string &error);

// The same for an image or a strip, and "-" is refused while standard output is a terminal,
// where the bytes would only garble the screen.
bool checkBinaryOutputTarget(const std::string &path, std::string &error);

// Whether a and b name the same file, whatever their spelling and through symbolic links.
bool sameFile(const std::string &a, const std::string &b);

// Runs write on a temporary file of this process's own, created exclusively beside the target,
// then renames it over the target: a symbolic link is written through, an existing file keeps
// its permission bits. When write fails (returns false), or flushing, closing or renaming does,
// the temporary file is removed, nothing changes at path, and error is "path: reason" with the
// system's reason where there is one. "-" writes to standard output.
bool writeFileAtomically(const std::string &path, const std::function<bool(std::FILE *)> &write, std::string &error);

bool writeTextFile(const std::string &path, const std::string &text, std::string &error);

// Whether path is a regular file to read, else false with "path: not a regular file" or
// "path: no such " and kind ("file", "strip file").
bool isInputFile(const std::string &path, const char *kind, std::string &error);

// The whole of a small input file: a regular file of at most maxBytes (what names its kind in
// the error, "larger than a scene can be (1 MiB)"), else false with "path: reason".
bool readSmallFile(const std::string &path, size_t maxBytes, const char *what, std::string &text, std::string &error);

// Files and folders this process made and removes when a signal ends it early. Cleanup runs on
// SIGINT, SIGTERM and SIGHUP and then lets the signal end the process (status 128+N); it is also
// run directly by runCleanup before a forced exit.
void installSignalCleanup();
int trackTemporary(const std::string &path);  // a slot for untrack; -1 when every slot is taken
void untrackTemporary(int slot);
void runCleanup();

}  // namespace fhost

#endif
