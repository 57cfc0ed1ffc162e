#pragma once

// A closed standard stream must stay closed to writes: left closed, the
// next file the run opens would take its number, and results meant for the
// terminal would be written into that file. Call first thing.
void keepClosedStandardStreamsClosed();

// Flushes standard output; on a failed write (a closed stream, a full
// disk) says so on standard error and gives the exit status 1, else
// `status` unchanged.
int statusAfterStandardOutput (int status);
