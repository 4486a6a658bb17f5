// The Pakrun program: an MDI editor that runs test scripts on a serial line.

#include "app/PakrunApp.h"

int main(int argc, char** argv)
{
    pakrun::CPakrunApp app(argc, argv);
    if (!app.InitInstance(app.arguments().mid(1))) {
        app.ExitInstance();
        return 1;
    }
    const int nResult = app.exec();
    app.ExitInstance();
    return nResult;
}
