#include "dlg/CommDlg.h"

#include "serial/AppSettings.h"
#include "shell/JapaneseFonts.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace pakrun {

namespace {
// The dialog's width in pixels at the font's size; the progress lines are elided to it.
constexpr int kProgressWidth = 220;
}

CCommDlg::CCommDlg(QWidget* pParent)
    : QDialog(pParent, Qt::Dialog | Qt::FramelessWindowHint),
      m_pCancel(new QPushButton(tr("キャンセル"), this)), m_pLine(new QLabel(this)),
      m_pReceived(new QLabel(this))
{
    setObjectName(QStringLiteral("CommDlg"));
    setFont(ProportionalJapaneseFont(12));
    setWindowTitle(QString::fromLatin1(kAppName));
    auto* pTitle = new QLabel(QString::fromLatin1(kAppName), this);
    auto* pBusy = new QLabel(tr("通信中 …"), this);
    for (QLabel* pLabel : {pTitle, pBusy})
        pLabel->setAlignment(Qt::AlignCenter);
    QFont small = ProportionalJapaneseFont(9);
    for (QLabel* pLabel : {m_pLine, m_pReceived}) {
        pLabel->setFont(small);
        pLabel->setFixedWidth(kProgressWidth);
        pLabel->setMinimumHeight(pLabel->fontMetrics().height());
        pLabel->setTextFormat(Qt::PlainText);
    }
    m_pLine->setObjectName(QStringLiteral("ProgressLine"));
    m_pReceived->setObjectName(QStringLiteral("ProgressReceived"));
    m_pCancel->setMinimumWidth(110);
    // Enter must not end a run by accident: no button is the default.
    m_pCancel->setAutoDefault(false);
    m_pCancel->setDefault(false);

    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(14, 14, 14, 14);
    pLayout->addWidget(pTitle);
    pLayout->addWidget(pBusy);
    pLayout->addSpacing(6);
    pLayout->addWidget(m_pLine);
    pLayout->addWidget(m_pReceived);
    pLayout->addSpacing(6);
    pLayout->addWidget(m_pCancel, 0, Qt::AlignHCenter);
    setStyleSheet(QStringLiteral("#CommDlg { border: 2px outset palette(mid); }"));
    connect(m_pCancel, &QPushButton::clicked, this, &CCommDlg::CancelRequested);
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

void CCommDlg::SetProgress(int nLine, const QString& strLine, int nReceived)
{
    const QString strLineText = tr("%1 行目: %2").arg(nLine + 1).arg(strLine);
    const QString strElided = m_pLine->fontMetrics().elidedText(strLineText, Qt::ElideRight, kProgressWidth);
    if (m_pLine->text() != strElided)
        m_pLine->setText(strElided);
    const QString strReceived = nReceived < 0 ? QString() : tr("受信 %1 バイト").arg(nReceived);
    if (m_pReceived->text() != strReceived)
        m_pReceived->setText(strReceived);
}

QString CCommDlg::GetProgressText() const
{
    return m_pLine->text() + QLatin1Char('\n') + m_pReceived->text();
}

} // namespace pakrun
