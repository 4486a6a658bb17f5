#pragma once
// The test classes of the view tests; each runs inside the one application of the program.

namespace pakrun::test {

int RunCp932FileTests(int argc, char** argv);
int RunScriptViewTests(int argc, char** argv);
int RunRunTests(int argc, char** argv);
int RunPortDlgTests(int argc, char** argv);
int RunLogFolderTests(int argc, char** argv);
int RunTrafficPaneTests(int argc, char** argv);

} // namespace pakrun::test
