/*
 * Makes the standard streams dependable at both ends of a run: closed ones are occupied at the
 * start, and output is flushed before the exit status is settled.
 */
#include "StandardStreams.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <unistd.h>

void keepClosedStandardStreamsClosed()
{
    // open takes the lowest free number, so going upwards from 0 puts each replacement on the
    // stream just found closed.
    for (const auto stream : { STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO })
        // Opened for reading only, the stream's number refuses every write as a closed one does.
        if (fcntl (stream, F_GETFD) < 0 && errno == EBADF && open ("/dev/null", O_RDONLY) != stream)
            _exit (1);
}

int statusAfterStandardOutput (int status)
{
    std::cout.flush();
    errno = 0;
    const auto flushed = std::fflush (stdout) == 0;
    if (flushed && ! std::ferror (stdout) && std::cout.good())
        return status;
    const auto reason = errno != 0 ? std::strerror (errno) : "the write failed";
    std::cerr << "velmora-cli: the results could not be written to standard output (" << reason << ")\n";
    return 1;
}
