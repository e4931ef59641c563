#pragma once

// The framework programs' command-line file cipher:
//   <program> -blowfish encrypt|decrypt <password> <infile> <outfile>
// Messages go to standard output, the usage to standard error.

// Prints the usage lines of the program's tool modes.
void Usage(const char* program);
// Encrypts or decrypts (gzip inside) the whole input file into a new output file.
void BlowFish(int argc, char** argv);
