// The batch mode: the operations of the menus over many files from a terminal, with no display.
//   lumatrove --apply "greyscale,blur" -o OUTDIR FILE...
//   lumatrove --apply "brightness=40,balance=10:-5:0,layer=over.bmp" --in-place FILE...
#pragma once

// True when the command line asks for the batch mode (--apply or --help) rather than the desktop.
bool IsBatchCommandLine(int argc, char** argv);
// Runs the batch and returns the exit status: 0 when every file succeeded, 1 when any failed,
// 2 for a command line it cannot run.
int RunBatch(int argc, char** argv);
