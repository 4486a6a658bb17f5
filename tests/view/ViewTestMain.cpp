// The view tests drive the real main window on the offscreen platform, inside one
// CPakrunApp, with the Japanese texts.

#include "GuiTestMain.h"
#include "ViewTests.h"

int main(int argc, char** argv)
{
    using namespace pakrun::test;
    return RunGuiTests(argc, argv, "ja", {RunCp932FileTests, RunScriptViewTests, RunRunTests, RunPortDlgTests, RunLogFolderTests, RunTrafficPaneTests});
}
