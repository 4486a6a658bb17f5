/*
 * A frameless progress dialog for a running script, showing the current line, the bytes received,
 * the time left and the time elapsed, with a hidden pane for the log. The Show methods store the
 * run's state and call Refresh. Refresh throttles redrawing of the labels to once per 50 ms
 * through a single-shot timer that ends in ShowState, while a 200 ms tick keeps the clocks moving
 * between lines. The cancel button, Esc and the close box do not close the window: the first two
 * emit CancelRequested, and the close event is ignored.
 */
#include "dlg/CommDlg.h"

#include "serial/AppSettings.h"
#include "shell/JapaneseFonts.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace pakrun {

namespace {
// The dialog's width in pixels at the font's size; the progress lines are elided to it.
constexpr int kProgressWidth = 220;
// Often enough for tenths of a second to count down smoothly; the times need no more.
constexpr int kTickMs = 200;
// The most often the labels follow a run's lines: faster than anyone reads them, and a run of
// quick lines never waits for the window's text layout.
constexpr int kRefreshMs = 50;
constexpr QSize kDetailsSize(480, 180);

/// "M:SS", or "H:MM:SS" from an hour on.
QString ClockText(qint64 nSeconds)
{
    const qint64 nHours = nSeconds / 3600;
    // Minutes wrap at the hour and seconds are zero-padded: 75 gives "1:15".
    const QString strMinSec = QStringLiteral("%1:%2").arg(nSeconds / 60 % 60).arg(nSeconds % 60, 2, 10, QLatin1Char('0'));
    if (nHours == 0)
        return strMinSec;
    // Past the hour the minutes are padded too: 3725 gives "2:05", padded to "02:05", then
    // "1:02:05".
    return QStringLiteral("%1:%2").arg(nHours).arg(strMinSec.rightJustified(5, QLatin1Char('0')));
}
} // namespace

CCommDlg::CCommDlg(QWidget* pParent)
    : QDialog(pParent, Qt::Dialog | Qt::FramelessWindowHint),
      m_pCancel(new QPushButton(tr("キャンセル"), this)), m_pDetailsButton(new QPushButton(tr("詳細"), this)),
      m_pLine(new QLabel(this)), m_pReceived(new QLabel(this)), m_pTimeLeft(new QLabel(this)),
      m_pElapsed(new QLabel(this)), m_pDetails(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("CommDlg"));
    setFont(ProportionalJapaneseFont(12));
    setWindowTitle(QString::fromLatin1(kAppName));
    auto* pTitle = new QLabel(QString::fromLatin1(kAppName), this);
    auto* pBusy = new QLabel(tr("通信中 …"), this);
    for (QLabel* pLabel : {pTitle, pBusy})
        pLabel->setAlignment(Qt::AlignCenter);
    QFont small = ProportionalJapaneseFont(9);
    for (QLabel* pLabel : {m_pLine, m_pReceived, m_pTimeLeft, m_pElapsed}) {
        pLabel->setFont(small);
        pLabel->setFixedWidth(kProgressWidth);
        pLabel->setMinimumHeight(pLabel->fontMetrics().height());
        pLabel->setTextFormat(Qt::PlainText);
    }
    m_pLine->setObjectName(QStringLiteral("ProgressLine"));
    m_pReceived->setObjectName(QStringLiteral("ProgressReceived"));
    m_pTimeLeft->setObjectName(QStringLiteral("ProgressTimeLeft"));
    m_pElapsed->setObjectName(QStringLiteral("ProgressElapsed"));
    m_pCancel->setMinimumWidth(110);
    m_pDetailsButton->setObjectName(QStringLiteral("DetailsButton"));
    m_pDetailsButton->setFont(small);
    m_pDetailsButton->setCheckable(true);
    // Enter must not end a run by accident: no button is the default.
    for (QPushButton* pButton : {m_pCancel, m_pDetailsButton}) {
        pButton->setAutoDefault(false);
        pButton->setDefault(false);
    }
    m_pDetails->setObjectName(QStringLiteral("Details"));
    m_pDetails->setReadOnly(true);
    m_pDetails->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The pane keeps only the last kDetailLines lines and drops the oldest as the log grows.
    m_pDetails->setMaximumBlockCount(kDetailLines);
    m_pDetails->setFont(FixedJapaneseFont(9));
    m_pDetails->setFixedSize(kDetailsSize);
    m_pDetails->setFocusPolicy(Qt::ClickFocus);
    m_pDetails->hide();

    auto* pButtons = new QHBoxLayout;
    pButtons->addStretch();
    pButtons->addWidget(m_pCancel);
    pButtons->addWidget(m_pDetailsButton);
    pButtons->addStretch();
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(14, 14, 14, 14);
    // The dialog follows the size of its content, so showing the details pane enlarges it and
    // hiding the pane shrinks it back.
    pLayout->setSizeConstraint(QLayout::SetFixedSize);
    pLayout->addWidget(pTitle);
    pLayout->addWidget(pBusy);
    pLayout->addSpacing(6);
    for (QLabel* pLabel : {m_pLine, m_pReceived, m_pTimeLeft, m_pElapsed})
        pLayout->addWidget(pLabel, 0, Qt::AlignHCenter);
    pLayout->addSpacing(6);
    pLayout->addLayout(pButtons);
    pLayout->addWidget(m_pDetails);
    setStyleSheet(QStringLiteral("#CommDlg { border: 2px outset palette(mid); }"));
    connect(m_pCancel, &QPushButton::clicked, this, &CCommDlg::CancelRequested);
    connect(m_pDetailsButton, &QPushButton::toggled, this, &CCommDlg::ShowDetails);

    m_run.start();
    m_tick.setInterval(kTickMs);
    connect(&m_tick, &QTimer::timeout, this, &CCommDlg::UpdateTimes);
    m_tick.start();
    m_refreshDue.setSingleShot(true);
    connect(&m_refreshDue, &QTimer::timeout, this, &CCommDlg::ShowState);
    UpdateTimes();
}

void CCommDlg::ShowAndFocus()
{
    show();
    raise();
    activateWindow();
    m_pCancel->setFocus();
}

void CCommDlg::reject()
{
    // Esc asks for the cancel; the window itself goes when the run lets it go.
    emit CancelRequested();
}

void CCommDlg::closeEvent(QCloseEvent* pEvent)
{
    pEvent->ignore();
}

void CCommDlg::ShowLine(int nLine, const QString& strLine)
{
    // nLine counts from 0 and is shown from 1. A new line drops the earlier deadline and byte
    // counts, so a line without a wait shows no times.
    m_strLineText = tr("%1 行目: %2").arg(nLine + 1).arg(strLine);
    m_strLineShown = m_strLineText;
    m_deadlineMs.reset();
    m_nExpected = -1;
    m_nReceived = -1;
    Refresh();
}

void CCommDlg::ShowPass(unsigned int nPass, unsigned int nCount)
{
    // The pass prefix goes on the stored line text, so repeated calls do not stack prefixes, and
    // the next ShowLine shows the line without one.
    m_strLineShown = tr("%1/%2 回目 %3").arg(nPass).arg(nCount).arg(m_strLineText);
    Refresh();
}

void CCommDlg::ShowWait(std::chrono::milliseconds length)
{
    // The deadline is kept on the dialog's own run clock, so UpdateTimes counts it down from the
    // same origin as the elapsed time.
    m_deadlineMs = m_run.elapsed() + length.count();
    m_nReceived = 0;
    Refresh();
}

void CCommDlg::ShowReceive(int nExpected, std::chrono::milliseconds timeout)
{
    m_nExpected = nExpected;
    m_nReceived = 0;
    // A timeout of zero keeps the deadline as it stands, which after ShowLine is none.
    if (timeout.count() > 0)
        m_deadlineMs = m_run.elapsed() + timeout.count();
    Refresh();
}

void CCommDlg::SetReceived(int nReceived)
{
    // No refresh is requested here, so the new count shows at the next tick or the next state
    // refresh.
    m_nReceived = nReceived;
}

void CCommDlg::AppendLog(const QString& strLines)
{
    m_pDetails->appendPlainText(strLines);
}

void CCommDlg::ShowDetails(bool bShow)
{
    m_pDetails->setVisible(bShow);
    // The pane opens scrolled to its latest line.
    if (bShow)
        m_pDetails->verticalScrollBar()->setValue(m_pDetails->verticalScrollBar()->maximum());
}

void CCommDlg::Refresh()
{
    // A refresh already pending will show this state too, so its timer is not restarted.
    if (m_refreshDue.isActive())
        return;
    // Before the first showing the delay is 0; if the labels were shown 20 ms ago, the timer waits
    // the remaining 30 ms.
    const qint64 nSinceMs = m_shown.isValid() ? m_shown.elapsed() : kRefreshMs;
    m_refreshDue.start(static_cast<int>(std::max<qint64>(0, kRefreshMs - nSinceMs)));
}

void CCommDlg::ShowState()
{
    m_shown.start();
    SetLabelText(m_pLine, m_pLine->fontMetrics().elidedText(m_strLineShown, Qt::ElideRight, kProgressWidth));
    UpdateTimes();
}

void CCommDlg::UpdateTimes()
{
    const qint64 nNowMs = m_run.elapsed();
    SetLabelText(m_pElapsed, tr("経過 %1").arg(ClockText(nNowMs / 1000)));
    QString strLeft;
    if (m_deadlineMs) {
        const qint64 nLeftMs = std::max<qint64>(0, *m_deadlineMs - nNowMs);
        // Rounded up, so that "0" means the time is over.
        if (nLeftMs < 60000) {
            // Tenths are rounded up: 1234 ms gives 13 tenths, shown as "1.3". A single millisecond
            // still gives "0.1", and only a passed deadline gives "0.0".
            const qint64 nTenths = (nLeftMs + 99) / 100;
            strLeft = tr("残り %1 秒").arg(QStringLiteral("%1.%2").arg(nTenths / 10).arg(nTenths % 10));
        } else {
            // From one minute on, whole seconds are rounded up: 61500 ms gives 62, shown as
            // "1:02".
            strLeft = tr("残り %1").arg(ClockText((nLeftMs + 999) / 1000));
        }
    }
    SetLabelText(m_pTimeLeft, strLeft);
    QString strReceived;
    // -1 means no wait or receive is in progress, so the label is emptied. An unknown expected
    // count shows the received bytes alone.
    if (m_nReceived >= 0)
        strReceived = m_nExpected >= 0 ? tr("%1 / %2 バイト").arg(m_nReceived).arg(m_nExpected)
                                       : tr("受信 %1 バイト").arg(m_nReceived);
    SetLabelText(m_pReceived, strReceived);
}

void CCommDlg::SetLabelText(QLabel* pLabel, const QString& strText)
{
    // Unchanged text is not set again, so each 200 ms tick touches only the labels that changed.
    if (pLabel->text() != strText)
        pLabel->setText(strText);
}

QString CCommDlg::GetProgressText() const
{
    QStringList lines;
    for (const QLabel* pLabel : {m_pLine, m_pReceived, m_pTimeLeft, m_pElapsed})
        lines << pLabel->text();
    return lines.join(QLatin1Char('\n'));
}

QString CCommDlg::GetDetailsText() const
{
    return m_pDetails->toPlainText();
}

} // namespace pakrun
