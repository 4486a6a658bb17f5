// The shell tests drive the real main window on the offscreen platform, inside one
// CPakrunApp, with the Japanese texts.

#include "GuiTestMain.h"
#include "ShellTests.h"

int main(int argc, char** argv)
{
    using namespace pakrun::test;
    return RunGuiTests(argc, argv, "ja", {RunRoutingTests, RunMainFrameTests, RunDocumentTests, RunProgramTests, RunDailyWorkTests});
}
