#pragma once
// pakrun-cli --list-ports.

namespace pakrun::cli {

/// Prints one detected port a line: path, description, USB ids ("vvvv:pppp"), manufacturer,
/// separated by tabs ("-" for what is unknown). Returns the exit code.
int PrintPortList();

} // namespace pakrun::cli
