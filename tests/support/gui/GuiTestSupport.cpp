#include "GuiTestSupport.h"

#include "ExpectedLog.h"
#include "app/ChildFrame.h"
#include "app/MainFrame.h"
#include "app/PakrunApp.h"
#include "app/PortSetting.h"
#include "doc/PakrunDoc.h"
#include "doc/PakrunView.h"
#include "serial/AppSettings.h"
#include "shell/CommandIds.h"
#include "shell/RunLock.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <deque>
#include <memory>

namespace pakrun::test {

namespace {

enum class EModalKind { Box, Dialog, Any };

/// One queued answer: a button to press on a message box, or a function for a modal widget.
struct Answer {
    EModalKind eKind = EModalKind::Box;
    QString strButton;
    std::function<void()> fnBefore;
    std::function<void(QWidget*)> fnModal;
};

std::deque<Answer> s_answers;
QList<SeenBox> s_seen;

bool Matches(const Answer& answer, QWidget* pModal)
{
    const bool bBox = qobject_cast<QMessageBox*>(pModal) != nullptr;
    switch (answer.eKind) {
    case EModalKind::Box:
        return bBox;
    case EModalKind::Dialog:
        return !bBox;
    case EModalKind::Any:
        break;
    }
    return true;
}

void PressButton(QMessageBox* pBox, const QString& strButton)
{
    s_seen.append(SeenBox{pBox->windowTitle(), pBox->text(), pBox->icon(), pBox->informativeText()});
    QAbstractButton* pTarget = strButton.isEmpty() ? pBox->defaultButton() : nullptr;
    for (QAbstractButton* pButton : pBox->buttons()) {
        if (!strButton.isEmpty() && pButton->text() == strButton)
            pTarget = pButton;
    }
    if (!pTarget && strButton.isEmpty() && !pBox->buttons().isEmpty())
        pTarget = pBox->buttons().first();
    if (!pTarget) {
        pBox->close();
        QFAIL(qPrintable(QStringLiteral("the box \"%1\" has no button \"%2\"").arg(pBox->text(), strButton)));
    }
    pTarget->click();
}

void AnswerPending()
{
    QWidget* pModal = QApplication::activeModalWidget();
    if (!pModal || !pModal->isVisible() || s_answers.empty() || !Matches(s_answers.front(), pModal))
        return;
    const Answer answer = s_answers.front();
    s_answers.pop_front();
    if (answer.fnBefore)
        answer.fnBefore();
    if (answer.eKind == EModalKind::Box)
        PressButton(qobject_cast<QMessageBox*>(pModal), answer.strButton);
    else
        answer.fnModal(pModal);
}

/// Looks for a modal widget to answer whenever a window shows or hides (a closed box may
/// uncover a dialog), from the next pass of the event loop: the modal's own once it runs.
class CModalWatch : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* pObject, QEvent* pEvent) override
    {
        const bool bShownOrHidden = pEvent->type() == QEvent::Show || pEvent->type() == QEvent::Hide;
        if (bShownOrHidden && !s_answers.empty() && pObject->isWidgetType() && static_cast<QWidget*>(pObject)->isWindow())
            LookSoon();
        return false;
    }

public:
    void LookSoon() { QTimer::singleShot(0, this, &AnswerPending); }
};

void Queue(Answer answer)
{
    static CModalWatch* s_pWatch = nullptr;
    if (!s_pWatch) {
        s_pWatch = new CModalWatch(qApp);
        qApp->installEventFilter(s_pWatch);
    }
    s_answers.push_back(std::move(answer));
    // A modal widget may be up already.
    s_pWatch->LookSoon();
}

QTemporaryDir& TemplateDir()
{
    static QTemporaryDir dir;
    return dir;
}

} // namespace

CMainFrame* StartShell(const QString& strAppDir)
{
    CPakrunApp* pApp = CPakrunApp::GetApp();
    pApp->SetAppDirectory(strAppDir);
    if (!pApp->InitInstance(QStringList()))
        return nullptr;
    CMainFrame* pFrame = pApp->GetMainWnd();
    // The minimal platform places no window, and its screen is 240x320: the frame takes a
    // desktop's size as a maximized window would (a new geometry makes it normal; it is
    // marked maximized again).
    if (QGuiApplication::platformName() == QLatin1String("minimal") && pFrame->isMaximized()) {
        pFrame->setGeometry(0, 0, 1024, 768);
        pFrame->setWindowState(pFrame->windowState() | Qt::WindowMaximized);
    }
    pFrame->activateWindow();
    if (!QTest::qWaitForWindowActive(pFrame, 30000) || !WaitForIdle())
        return nullptr;
    return pFrame;
}

void StopShell()
{
    s_answers.clear();
    s_seen.clear();
    if (QWidget* pModal = QApplication::activeModalWidget())
        pModal->close();
    CPakrunApp* pApp = CPakrunApp::GetApp();
    pApp->ExitInstance();
    pApp->SetAppDirectory(QString());
    // The next test starts with port 1, whatever this one chose.
    OpenAppSettings().remove(QString::fromLatin1(kCommPortKey));
}

CMainFrame* RestartMainFrame(const QByteArray& baTemplate)
{
    StopShell();
    WriteBytes(QDir(TemplateDir().path()).filePath(QStringLiteral("Pakrun.txt")), baTemplate);
    return StartShell(TemplateDir().path());
}

namespace {

/// Counts the events delivered to any object but one (the watcher's own timer).
class CEventCounter : public QObject {
public:
    explicit CEventCounter(const QObject* pIgnored) : m_pIgnored(pIgnored) { qApp->installEventFilter(this); }
    int Count() const { return m_nCount; }

protected:
    bool eventFilter(QObject* pObject, QEvent* pEvent) override
    {
        // On Windows a zero timer (the pass's own too) is an event posted to the event
        // dispatcher; the timer event it brings reaches the timer's object, counted there.
        if (pObject != m_pIgnored && pEvent->type() != QEvent::ZeroTimerEvent)
            ++m_nCount;
        return false;
    }

private:
    const QObject* m_pIgnored;
    int m_nCount = 0;
};

} // namespace

bool WaitForIdle()
{
    // At rest: a whole pass of the event loop delivered no event (no posted call, no timer
    // due, nothing from the window system). A zero timer marks each pass without waiting.
    QEventLoop loop;
    QTimer pass;
    CEventCounter counter(&pass);
    int nSeen = -1;
    bool bIdle = false;
    QObject::connect(&pass, &QTimer::timeout, &loop, [&] {
        if (counter.Count() == nSeen) {
            bIdle = true;
            loop.quit();
        }
        nSeen = counter.Count();
    });
    pass.start(0);
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    loop.exec();
    return bIdle;
}

bool WaitFor(const std::function<bool()>& fnDone, int nTimeoutMs)
{
    // A real event loop, not processEvents: deferred deletions are carried out too.
    if (fnDone())
        return true;
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (fnDone())
            loop.quit();
    });
    poll.start(5);
    QTimer::singleShot(nTimeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return fnDone();
}

void SpinEventLoop(int nMs)
{
    WaitFor([] { return false; }, nMs);
}

bool WaitForRunEnd()
{
    return WaitFor([] { return !CRunLock::IsRunning(); }, 60000);
}

bool WaitForActiveWindow(QWidget* pWindow)
{
    return WaitFor([pWindow] { return QApplication::activeWindow() == pWindow->window(); });
}

void DoWhen(QObject* pContext, std::function<bool()> fnReady, std::function<void()> fnAct)
{
    constexpr int kPollMs = 10;
    constexpr int kGiveUpMs = 60000;
    auto* pTimer = new QTimer(pContext);
    auto nTries = std::make_shared<int>(0);
    QObject::connect(pTimer, &QTimer::timeout, pTimer, [=] {
        if (fnReady()) {
            pTimer->stop();
            pTimer->deleteLater();
            fnAct();
        } else if (++*nTries > kGiveUpMs / kPollMs) {
            qWarning("DoWhen: the condition did not come within %d ms", kGiveUpMs);
            pTimer->stop();
            pTimer->deleteLater();
        }
    });
    pTimer->start(kPollMs);
}

void AnswerNextBox(const QString& strButton, std::function<void()> fnBefore)
{
    Answer answer;
    answer.strButton = strButton;
    answer.fnBefore = std::move(fnBefore);
    Queue(std::move(answer));
}

void AnswerNextDialog(std::function<void(QWidget*)> fnAnswer)
{
    Answer answer;
    answer.eKind = EModalKind::Dialog;
    answer.fnModal = std::move(fnAnswer);
    Queue(std::move(answer));
}

void AnswerNextModal(std::function<void(QWidget*)> fnAnswer)
{
    Answer answer;
    answer.eKind = EModalKind::Any;
    answer.fnModal = std::move(fnAnswer);
    Queue(std::move(answer));
}

bool AllAnswered()
{
    return s_answers.empty();
}

QList<SeenBox> TakeSeenBoxes()
{
    QList<SeenBox> seen;
    seen.swap(s_seen);
    return seen;
}

QPushButton* FindButton(QWidget* pParent, const QString& strText)
{
    for (QPushButton* pButton : pParent->findChildren<QPushButton*>()) {
        if (pButton->text() == strText)
            return pButton;
    }
    return nullptr;
}

void Trigger(int nID)
{
    // A user sees the states as the last change left them, and clicks only what is enabled.
    QVERIFY2(IsCommandEnabled(nID), qPrintable(QStringLiteral("command %1 is not enabled").arg(nID)));
    CMainFrame::GetMainFrame()->GetAction(nID)->trigger();
}

bool IsCommandEnabled(int nID)
{
    // An update that an input has scheduled comes before any click (the frame carries it out
    // on the press); none is made here.
    CMainFrame* pFrame = CMainFrame::GetMainFrame();
    pFrame->ApplyPendingUpdate();
    QAction* pAction = pFrame->GetAction(nID);
    return pAction && pAction->isEnabled();
}

bool IsMenuBarEnabled()
{
    const QList<QAction*> actions = CMainFrame::GetMainFrame()->menuBar()->actions();
    for (const QAction* pAction : actions) {
        if (!pAction->isEnabled())
            return false;
    }
    return !actions.isEmpty();
}

QStringList MenuItems(const QMenu* pMenu)
{
    QStringList items;
    for (const QAction* pAction : pMenu->actions()) {
        if (!pAction->isVisible())
            continue;
        items.append(pAction->isSeparator() ? QStringLiteral("-") : pAction->text());
    }
    return items;
}

QStringList MenuBarTitles()
{
    QStringList titles;
    for (const QAction* pAction : CMainFrame::GetMainFrame()->menuBar()->actions())
        titles.append(pAction->text());
    return titles;
}

QMenu* MenuBarPopup(const QString& strTitle)
{
    for (QAction* pAction : CMainFrame::GetMainFrame()->menuBar()->actions()) {
        if (pAction->text() == strTitle)
            return pAction->menu();
    }
    return nullptr;
}

QStringList AllMenuTexts()
{
    QStringList texts = MenuBarTitles();
    for (const QString& strTitle : MenuBarTitles()) {
        QMenu* pMenu = MenuBarPopup(strTitle);
        emit pMenu->aboutToShow();
        texts += MenuItems(pMenu);
    }
    return texts;
}

QList<CChildFrame*> ChildFrames()
{
    return CMainFrame::GetMainFrame()->GetChildFrames();
}

CChildFrame* ActiveChildFrame()
{
    return CMainFrame::GetMainFrame()->MDIGetActive();
}

CPakrunView* ActiveView()
{
    CChildFrame* pFrame = ActiveChildFrame();
    return pFrame ? pFrame->GetActiveView() : nullptr;
}

CPakrunView* NewWindowWithText(const QString& strText)
{
    Trigger(ID_FILE_NEW);
    CPakrunView* pView = ActiveView();
    if (pView)
        pView->GetDocument()->SetText(strText);
    return pView;
}

QString ViewText(CPakrunView* pView)
{
    return pView->GetDocument()->GetText();
}

QString MaskTimeStamps(const QString& strLog)
{
    return QString::fromStdString(test::MaskTimeStamps(strLog.toStdString()));
}

bool HasJapanese(const QString& str)
{
    static const QRegularExpression kJapanese(QStringLiteral("[\\x{3000}-\\x{30FF}\\x{4E00}-\\x{9FFF}\\x{FF00}-\\x{FFEF}]"));
    return str.contains(kJapanese);
}

bool WriteBytes(const QString& strPath, const QByteArray& baBytes)
{
    QDir().mkpath(QFileInfo(strPath).absolutePath());
    QFile file(strPath);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(baBytes) == baBytes.size();
}

QByteArray ReadBytes(const QString& strPath)
{
    QFile file(strPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

} // namespace pakrun::test
