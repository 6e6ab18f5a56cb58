// How a program starts: the platform prepares the process, then runs the
// program's entry on it.
#pragma once

#include "platform.h"

namespace platform {

using Entry = int (*)(Platform&);

// Makes the directory that holds the program the working directory, so
// relative file names resolve beside the program wherever it was started
// from; builds the SDL platform, whose default application title is the
// program's file name; runs entry and returns its exit status.
int start(int argc, char** argv, Entry entry);

}  // namespace platform
