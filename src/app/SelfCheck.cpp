/*
 * Runs a check with no one at the screen after InitInstance. It finds the template the same way
 * File>New does, triggers the File>New action, and compares the active child window's editor text
 * with the template. Before the comparison the template is decoded from CP932 and CR LF is folded
 * to LF. Each failure writes one reason line to stderr and gives exit status 1.
 */
#include "app/SelfCheck.h"

#include "app/ChildFrame.h"
#include "shell/CommandIds.h"
#include "app/MainFrame.h"
#include "app/PakrunApp.h"
#include "app/TemplateText.h"
#include "text/Cp932Codec.h"
#include "doc/PakrunView.h"

#include <QAction>

#include <cstdio>

namespace pakrun {

namespace {

int Fail(const QString& strReason)
{
    std::fprintf(stderr, "pakrun: self-check failed: %s\n", strReason.toLocal8Bit().constData());
    return 1;
}

} // namespace

int RunSelfCheck(CPakrunApp& app)
{
    const QString strPath = FindTemplateFile(app.GetAppDirectory(), CPakrunApp::ChosenLanguage());
    std::string strTemplate;
    if (!ReadTemplateLines(strPath, strTemplate))
        return Fail(QStringLiteral("no template at %1").arg(strPath));
    if (strTemplate.empty())
        return Fail(QStringLiteral("the template %1 is empty").arg(strPath));

    CMainFrame* pFrame = app.GetMainWnd();
    pFrame->ApplyPendingUpdate();
    QAction* pNew = pFrame->GetAction(ID_FILE_NEW);
    // A missing or disabled New action fails the check before anything is triggered.
    if (!pNew || !pNew->isEnabled())
        return Fail(QStringLiteral("File>New is not available"));
    pNew->trigger();
    CChildFrame* pChild = pFrame->MDIGetActive();
    if (!pChild)
        return Fail(QStringLiteral("File>New opened no window"));

    // The editor holds the lines joined by '\n'.
    QString strExpected = FromCp932(QByteArray::fromStdString(strTemplate));
    strExpected.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (pChild->GetActiveView()->toPlainText() != strExpected)
        return Fail(QStringLiteral("window %1 does not hold the template %2").arg(pChild->windowTitle(), strPath));

    std::printf("template: %s\nFile>New: %s holds it (%d lines)\n", strPath.toLocal8Bit().constData(),
                pChild->windowTitle().toLocal8Bit().constData(), static_cast<int>(strExpected.count(u'\n')));
    return 0;
}

} // namespace pakrun
