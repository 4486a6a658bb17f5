#pragma once
// The test classes of the shell; each runs with the one application of the test program.

#include <QObject>

namespace pakrun::test {

int RunRoutingTests(int argc, char** argv);
int RunMainFrameTests(int argc, char** argv);
int RunDocumentTests(int argc, char** argv);
int RunProgramTests(int argc, char** argv);
int RunDailyWorkTests(int argc, char** argv);

} // namespace pakrun::test
