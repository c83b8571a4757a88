// SaveCommand: `tapstride save ...`, to look at and edit the saved progress from a shell.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace ts {

// `tapstride save list|get KEY|set KEY VALUE [--type int|float|string]|clear` on the store
// file "save.db" inside dataDir. `args` are the words after "save". Prints to `out`, errors to
// `err`; returns the process exit code: 0 ok, 1 for a missing key on get or a store that
// cannot be used, 2 for bad usage or a bad value.
//
// list prints `key<TAB>type<TAB>value` per entry, sorted by key, with '\\', tab, newline and
// carriage return in keys and values escaped as \\ \t \n \r so that each entry stays one line.
// get prints the bare value; on a key that is not saved it names up to three saved keys a few
// edits away ("did you mean ..."). set without --type takes VALUE as an int when it is all
// integer, as a float when it is all float (finite), else as a string; `--` ends the options.
// The data folder (--data-dir, before or after the action) is taken out of the words by the
// command line before this is called.
int runSaveCommand(const std::vector<std::string>& args, const std::string& dataDir, std::ostream& out,
                   std::ostream& err);

} // namespace ts
